// The editor family's one registration routine.
#include "editor/EditWindow.h"
#include "editor/Editor.h"
#include "editor/FileEditor.h"
#include "editor/Memo.h"
#include "objects/Stream.h"
#include "objects/TypeIds.h"

namespace qv {

void registerEditorTypes() {
  static bool registered = false;
  if (registered) {
    return;
  }
  registered = true;
  static StreamRegistration editor = registrationFor<Editor>(EditorTypeId);
  static StreamRegistration memo = registrationFor<Memo>(MemoTypeId);
  static StreamRegistration fileEditor = registrationFor<FileEditor>(FileEditorTypeId);
  static StreamRegistration indicator = registrationFor<PositionIndicator>(PositionIndicatorTypeId);
  static StreamRegistration editWindow = registrationFor<EditWindow>(EditWindowTypeId);
  registerType(editor);
  registerType(memo);
  registerType(fileEditor);
  registerType(indicator);
  registerType(editWindow);
}

} // namespace qv
