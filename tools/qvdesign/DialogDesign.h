// The editing of one dialog: the selection, every change to its controls, and
// undo and redo. Each change is an edit: the dialog's stored form is kept before
// it, so undo and redo give back exactly the dialog as it was stored. The dialog
// may stand in a desktop while it is edited; a change that rebuilds it (undo,
// redo) hands the old and the new object to `replace`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "EditHistory.h"
#include <quillview/devices/Geometry.h>

namespace qv {

class Dialog;
class View;

// The controls the palette adds.
enum class ControlKind : uint8_t {
  Button,
  StaticText,
  Label, // tied to the selected control
  InputLine,
  History, // a history button tied to the selected input line
  CheckBoxes,
  RadioButtons,
  ListBox, // with its vertical scroll bar
  Memo,    // with its vertical scroll bar
};

class DialogDesign {
public:
  // Takes ownership of `dialog`.
  explicit DialogDesign(Dialog* dialog);
  ~DialogDesign();
  DialogDesign(const DialogDesign&) = delete;
  DialogDesign& operator=(const DialogDesign&) = delete;

  Dialog* dialog() const { return dialog_; }
  // Gives the dialog up (the caller owns it); the design is then empty.
  Dialog* release();

  // The controls in tab order: the order they were inserted, backmost first,
  // which is also the order of the dialog's data record. The frame is not one.
  std::vector<View*> controls() const;
  // The selected control's index in `controls`; -1 for none.
  int selected() const { return selected_; }
  View* selectedView() const;
  void select(int index);
  // The next (or previous) control in tab order, wrapping.
  void selectNext(bool forwards);
  // The frontmost control whose bounds hold `p` (dialog coordinates); -1 for none.
  int controlAt(Point p) const;

  // Edits of the selected control; false (and no edit) when nothing is selected
  // or the change would leave the dialog's inside or make the control empty.
  bool moveBy(int dx, int dy);
  bool resizeBy(int dw, int dh);
  bool setBounds(const Rect& r);
  // Any other change of the selected control (its properties), as one edit.
  bool change(const std::function<void(View&)>& apply);
  // Adds a control with its defaults at `where`, selects it; false when the
  // kind needs a selected control it does not have, or it would not fit.
  bool add(ControlKind kind, Point where);
  // Removes the selected control with what belongs to it: labels and history
  // buttons tied to it, its scroll bars.
  bool removeSelected();
  // Moves the selected control `delta` places in tab order.
  bool moveInTabOrder(int delta);
  // The dialog's own bounds and title.
  bool setDialogBounds(const Rect& r);
  bool setTitle(const std::string& title);
  // Any other change of the dialog itself, as one edit.
  bool changeDialog(const std::function<void(Dialog&)>& apply);

  bool canUndo() const { return history_.canUndo(); }
  bool canRedo() const { return history_.canRedo(); }
  bool undo();
  bool redo();
  // Whether any edit was made since the design began (or `markSaved`).
  bool modified() const { return modified_; }
  void markSaved() { modified_ = false; }

  // The dialog's stored record (type id and form), as a resource file holds it,
  // its focus on the first selectable control in tab order.
  std::vector<uint8_t> storedForm() const;

  // Called with the old dialog and its rebuilt replacement; the callee destroys the
  // old one. Unset: the design destroys it.
  std::function<void(Dialog* old, Dialog* replacement)> replace;

private:
  struct Snapshot {
    std::vector<uint8_t> form;
    int selected = -1;
  };
  void begin(); // keeps the state before an edit
  void restore(const Snapshot& s);
  // Restores `s` when there is one; answers whether there was.
  bool goTo(const std::optional<Snapshot>& s);
  bool fits(const Rect& r) const;
  void insert(View* v);

  Dialog* dialog_ = nullptr;
  int selected_ = -1;
  EditHistory<Snapshot> history_;
  bool modified_ = false;
};

// Moves and resizes `d`, whether or not its flags let the user resize it.
void relocateDialog(Dialog& d, const Rect& r);

// The class name of a control as the designer shows it.
std::string controlClass(const View& v);

} // namespace qv
