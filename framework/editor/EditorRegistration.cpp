// The editor family's one registration routine.
#include "editor/EditWindow.h"
#include "editor/Editor.h"
#include "editor/FileEditor.h"
#include "editor/Memo.h"
#include "objects/Stream.h"
#include "objects/TypeIds.h"

namespace qv {

void registerEditorTypes() {
  static StreamRegistration records[] = {
      registrationFor<Editor>(EditorTypeId),
      registrationFor<Memo>(MemoTypeId),
      registrationFor<FileEditor>(FileEditorTypeId),
      registrationFor<PositionIndicator>(PositionIndicatorTypeId),
      registrationFor<EditWindow>(EditWindowTypeId),
  };
  registerTypes(records);
}

} // namespace qv
