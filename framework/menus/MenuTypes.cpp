// The menus layer's one registration routine for its storable classes.
#include "menus/MenuView.h"
#include "menus/StatusLine.h"
#include "objects/Stream.h"

namespace qv {

void registerMenuTypes() {
  static StreamRegistration menuBar = registrationFor<MenuBar>(MenuBarTypeId);
  static StreamRegistration dropDownMenu = registrationFor<DropDownMenu>(DropDownMenuTypeId);
  static StreamRegistration statusLine = registrationFor<StatusLine>(StatusLineTypeId);
  // A program calls each unit's routine once; a second call must not register twice.
  static bool registered = false;
  if (registered) {
    return;
  }
  registered = true;
  registerType(menuBar);
  registerType(dropDownMenu);
  registerType(statusLine);
}

} // namespace qv
