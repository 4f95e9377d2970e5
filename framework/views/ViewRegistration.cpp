// Registers the seven storable classes of the view system.
#include "views/ViewRegistration.h"

#include "objects/Stream.h"
#include "objects/TypeIds.h"
#include "views/Frame.h"
#include "views/Group.h"
#include "views/ListPane.h"
#include "views/ScrollBar.h"
#include "views/ScrollingView.h"
#include "views/View.h"
#include "views/Window.h"

namespace qv {

void registerViews() {
  static bool registered = false;
  if (registered) {
    return;
  }
  registered = true;
  static StreamRegistration view = registrationFor<View>(ViewTypeId);
  static StreamRegistration frame = registrationFor<Frame>(FrameTypeId);
  static StreamRegistration scrollBar = registrationFor<ScrollBar>(ScrollBarTypeId);
  static StreamRegistration scrollingView = registrationFor<ScrollingView>(ScrollingViewTypeId);
  static StreamRegistration listPane = registrationFor<ListPane>(ListPaneTypeId);
  static StreamRegistration group = registrationFor<Group>(GroupTypeId);
  static StreamRegistration window = registrationFor<Window>(WindowTypeId);
  for (StreamRegistration* r :
       {&view, &frame, &scrollBar, &scrollingView, &listPane, &group, &window}) {
    registerType(*r);
  }
}

} // namespace qv
