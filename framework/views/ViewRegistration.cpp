// Registers the seven storable classes of the view system.
#include <quillview/views/ViewRegistration.h>

#include <quillview/objects/Stream.h>
#include <quillview/objects/TypeIds.h>
#include <quillview/views/Frame.h>
#include <quillview/views/Group.h>
#include <quillview/views/ListPane.h>
#include <quillview/views/ScrollBar.h>
#include <quillview/views/ScrollingView.h>
#include <quillview/views/View.h>
#include <quillview/views/Window.h>

namespace qv {

// Ties seven view classes to their type ids and hands them to the stream registry in one table, so
// a program calls it before storing or loading such views.
void registerViews() {
  // Static storage builds the records on the first call only and keeps them alive after return.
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
