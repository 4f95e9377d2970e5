// The editor family's module-wide settings: the search and save options, the
// last search and replacement texts, and the hook through which the editors ask
// the application for every dialog (find, replace, save, errors). The editors
// never build a dialog themselves; the default hook answers "cancel" to all.
#pragma once

#include <cstdint>
#include <string>

#include <quillview/stddialogs/FileNameLength.h>

namespace qv {

// Options in `editorFlags`.
constexpr uint16_t MatchCase = 0x0001;
constexpr uint16_t WholeWords = 0x0002;
constexpr uint16_t ConfirmReplace = 0x0004;
constexpr uint16_t ReplaceEvery = 0x0008;
constexpr uint16_t ReplaceMode = 0x0010;
constexpr uint16_t KeepBackup = 0x0100;

// What the editor asks `editorPrompt` for; the info argument each one carries is
// given beside it.
constexpr uint16_t OutOfMemoryPrompt = 0;  // none
constexpr uint16_t ReadErrorPrompt = 1;    // const char* file name
constexpr uint16_t WriteErrorPrompt = 2;   // const char* file name
constexpr uint16_t CreateErrorPrompt = 3;  // const char* file name
constexpr uint16_t SaveChangesPrompt = 4;  // const char* file name
constexpr uint16_t SaveUntitledPrompt = 5; // none
constexpr uint16_t SaveAsPrompt =
    6; // char[MaxFileNameLength + 1]: the name, edited in place (NUL-ended)
constexpr uint16_t FindPrompt = 7;            // FindRecord*
constexpr uint16_t NotFoundPrompt = 8;        // none
constexpr uint16_t ReplacePrompt = 9;         // ReplaceRecord*
constexpr uint16_t ConfirmReplacePrompt = 10; // Point*: the cursor in screen coordinates

// Longest find or replacement text. Paths on this host are often longer than 79
// characters: a file editor keeps up to MaxFileNameLength (what a stored name's
// length byte can carry) and refuses longer names.
constexpr int MaxFindLength = 80;

// The records the find and replace dialogs fill in. Their byte layout is the
// dialogs' data records: an input line's length byte and 80 characters, then the
// 16-bit options word of a check-box cluster, with no padding between.
struct FindRecord {
  uint8_t find[1 + MaxFindLength] = {};
  uint8_t options[2] = {};

  std::string findText() const;
  void setFindText(const std::string& text);
  uint16_t optionWord() const;
  void setOptionWord(uint16_t value);
};

struct ReplaceRecord {
  uint8_t find[1 + MaxFindLength] = {};
  uint8_t replace[1 + MaxFindLength] = {};
  uint8_t options[2] = {};

  std::string findText() const;
  std::string replaceText() const;
  void setFindText(const std::string& text);
  void setReplaceText(const std::string& text);
  uint16_t optionWord() const;
  void setOptionWord(uint16_t value);
};

static_assert(sizeof(FindRecord) == 83, "dialog record layout");
static_assert(sizeof(ReplaceRecord) == 164, "dialog record layout");

// The application's dialogs for the editor: answers a command code.
using EditorPromptFunction = uint16_t (*)(uint16_t prompt, void* info);

// Answers `CancelCmd` to every prompt.
uint16_t defaultEditorPrompt(uint16_t prompt, void* info);

extern std::string findText;    // at most MaxFindLength characters
extern std::string replaceText; // at most MaxFindLength characters
extern uint16_t editorFlags;    // ConfirmReplace | KeepBackup at start
extern EditorPromptFunction editorPrompt;

} // namespace qv
