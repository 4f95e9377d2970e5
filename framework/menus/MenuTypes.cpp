// The menus layer's one registration routine for its storable classes.
#include <quillview/menus/DropDownMenu.h>
#include <quillview/menus/MenuBar.h>
#include <quillview/menus/MenuView.h>
#include <quillview/menus/StatusLine.h>
#include <quillview/objects/Stream.h>

namespace qv {

void registerMenuTypes() {
  static StreamRegistration records[] = {
      registrationFor<MenuBar>(MenuBarTypeId),
      registrationFor<DropDownMenu>(DropDownMenuTypeId),
      registrationFor<StatusLine>(StatusLineTypeId),
  };
  registerTypes(records);
}

} // namespace qv
