// The form dialog of a small records database: it edits one record of the
// collection its list window shows, saves it back on the save button and
// refuses to save a record whose key another record already has. Every refusal
// leaves the form open with the offending control current and the collection
// untouched. A form running modally ends its modal run instead of destroying
// itself; a form in the desktop destroys itself when it is done.
#pragma once

#include <quillview/dialogs/Dialog.h>

#include <cstdint>
#include <string_view>

namespace qv {

class RecordListWindow;

// The form's save button.
constexpr uint16_t SaveFormCmd = 3004;
// Broadcasts of the list window; info is the list window or a record.
constexpr uint16_t FindListFormCmd = 3050;
constexpr uint16_t FindRecordFormCmd = 3052;
constexpr uint16_t CanCloseFormsCmd = 3053;
constexpr uint16_t CloseFormsCmd = 3054;

inline constexpr std::string_view DuplicateKeyMessage =
    "Duplicate keys are not allowed in this database.  Delete duplicate record before saving "
    "this form.";
inline constexpr std::string_view FormModifiedMessage = "\x03"
                                                        "Form data has been modified. Save? ";

class DataForm : public Dialog {
public:
  // The list window whose collection the form edits; none for a form on its own.
  RecordListWindow* listWindow = nullptr;
  // The record (an item of that collection) the form was opened on or last saved as.
  void* savedRecord = nullptr;
  // The key's column width in the list window.
  uint16_t keyWidth = 0;

  DataForm(const Rect& bounds, std::string_view title);
  // The Dialog's stored form, then keyWidth; no list window, no saved record.
  explicit DataForm(Stream& s);

  // Whether the form's data differs from the saved record (from zeros when there is none).
  virtual bool changed();

  // Esc and CancelCmd drop the form at once; SaveFormCmd saves a changed form and
  // closes it when saved; the list window's broadcasts are answered.
  void onEvent(Event& e) override;
  // CloseCmd on a changed form asks whether to save it (Yes saves, No closes
  // without saving, Cancel keeps it open); then, and for every other command, the
  // Dialog decides.
  bool validate(uint16_t command) override;
  void store(Stream& s) const override;

  // Saves the form into its list window's collection; answers whether it was saved.
  bool saveForm();

private:
  // Destroys the form, or ends its modal run with `command`.
  void closeForm(uint16_t command);
};

} // namespace qv
