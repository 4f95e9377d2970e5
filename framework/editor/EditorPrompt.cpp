// The editor family's settings and the dialog records' byte accessors.
#include <quillview/editor/EditorPrompt.h>

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

// Defines the settings that all editors share and converts the dialog records to and from strings
// and words. A text field is a length byte followed by up to MaxFindLength characters, and an
// options word is two bytes, low byte first on any host. Until an application installs its own
// hook, every prompt is answered with cancel.
constexpr uint16_t CancelAnswer = 11; // the view system's `CancelCmd`

std::string readCounted(const uint8_t* field) {
  // A length byte can say up to 255; the clamp keeps the read inside the 80-character field.
  const int length = std::min<int>(field[0], MaxFindLength);
  return std::string(reinterpret_cast<const char*>(field + 1), static_cast<size_t>(length));
}

void writeCounted(uint8_t* field, const std::string& text) {
  const size_t length = std::min<size_t>(text.size(), MaxFindLength);
  // Clearing the whole field first leaves no tail of a longer earlier text behind the new one.
  std::memset(field, 0, 1 + MaxFindLength);
  field[0] = static_cast<uint8_t>(length);
  std::copy_n(text.data(), length, field + 1);
}

uint16_t readWord(const uint8_t* bytes) {
  // Bytes 0x04, 0x01 give 0x0104, which is ConfirmReplace | KeepBackup.
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

void writeWord(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value & 0xFF);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

} // namespace

std::string FindRecord::findText() const { return readCounted(find); }
void FindRecord::setFindText(const std::string& text) { writeCounted(find, text); }
uint16_t FindRecord::optionWord() const { return readWord(options); }
void FindRecord::setOptionWord(uint16_t value) { writeWord(options, value); }

std::string ReplaceRecord::findText() const { return readCounted(find); }
std::string ReplaceRecord::replaceText() const { return readCounted(replace); }
void ReplaceRecord::setFindText(const std::string& text) { writeCounted(find, text); }
void ReplaceRecord::setReplaceText(const std::string& text) { writeCounted(replace, text); }
uint16_t ReplaceRecord::optionWord() const { return readWord(options); }
void ReplaceRecord::setOptionWord(uint16_t value) { writeWord(options, value); }

uint16_t defaultEditorPrompt(uint16_t, void*) { return CancelAnswer; }

std::string findText;
std::string replaceText;
uint16_t editorFlags = ConfirmReplace | KeepBackup;
EditorPromptFunction editorPrompt = defaultEditorPrompt;

} // namespace qv
