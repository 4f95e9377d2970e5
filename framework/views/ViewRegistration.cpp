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
  static StreamRegistration records[] = {
      registrationFor<View>(ViewTypeId),
      registrationFor<Frame>(FrameTypeId),
      registrationFor<ScrollBar>(ScrollBarTypeId),
      registrationFor<ScrollingView>(ScrollingViewTypeId),
      registrationFor<ListPane>(ListPaneTypeId),
      registrationFor<Group>(GroupTypeId),
      registrationFor<Window>(WindowTypeId),
  };
  registerTypes(records);
}

} // namespace qv
