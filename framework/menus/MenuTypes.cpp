// The menus layer's one registration routine for its storable classes.
#include "menus/DropDownMenu.h"
#include "menus/MenuBar.h"
#include "menus/MenuView.h"
#include "menus/StatusLine.h"
#include "objects/Stream.h"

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
