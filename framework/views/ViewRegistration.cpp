#include "views/ViewRegistration.h"

#include "objects/Stream.h"
#include "views/Group.h"
#include "views/View.h"

namespace qv {

void registerViews() {
  static bool registered = false;
  if (registered) {
    return;
  }
  registered = true;
  static StreamRegistration view = registrationFor<View>(ViewTypeId);
  static StreamRegistration group = registrationFor<Group>(GroupTypeId);
  registerType(view);
  registerType(group);
}

} // namespace qv
