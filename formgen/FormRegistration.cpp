/*
 * Registers the form classes with the stream system, which writePartsFile does before it stores
 * anything.
 */
#include "FormRegistration.h"

#include "DataForm.h"
#include "NumberInputLine.h"
#include "RecordCollection.h"
#include "RequiredInputLine.h"
#include <quillview/objects/TypeIds.h>

#include <typeinfo>

namespace qv {

void registerFormTypes() {
  static StreamRegistration registrations[] = {
      {RecordCollectionTypeId, &typeid(RecordCollection), &RecordCollection::loadNew,
       &storeObject<RecordCollection>, nullptr},
      registrationFor<RequiredInputLine>(RequiredInputLineTypeId),
      registrationFor<NumberInputLine>(NumberInputLineTypeId),
      registrationFor<DataForm>(DataFormTypeId),
  };
  // The initialiser of a function-local static runs once, on the first call, and that is what
  // keeps a repeated call from registering the types again.
  static const bool registered = [] {
    for (StreamRegistration& r : registrations) {
      registerType(r);
    }
    return true;
  }();
  (void)registered;
}

} // namespace qv
