// The editor family's one registration routine.
#include <quillview/editor/EditWindow.h>
#include <quillview/editor/Editor.h>
#include <quillview/editor/FileEditor.h>
#include <quillview/editor/Memo.h>
#include <quillview/objects/Stream.h>
#include <quillview/objects/TypeIds.h>

namespace qv {

// Hands the stream registry a table that ties each of the family's five storable views to its type
// id. The table is static, so its records stay in place after the call returns.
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
