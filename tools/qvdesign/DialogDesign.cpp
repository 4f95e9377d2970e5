// Editing a dialog's controls, with undo and redo by stored forms.
#include "DialogDesign.h"

#include <algorithm>

#include "ResourceDocument.h"
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/CheckBoxes.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/DialogCommands.h>
#include <quillview/dialogs/History.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/ListBox.h>
#include <quillview/dialogs/RadioButtons.h>
#include <quillview/dialogs/StaticText.h>
#include <quillview/editor/Memo.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/views/Frame.h>
#include <quillview/views/ScrollBar.h>

namespace qv {

namespace {

// How many undo steps are kept: each is one stored dialog, a few hundred bytes.

Dialog* loadDialog(const std::vector<uint8_t>& form) {
  // Null comes back both when the stream gives no object and when it gives one of another class;
  // the latter is destroyed here, as nothing else holds it.
  MemoryStream stream(form);
  BaseObject* object = stream.readObject();
  auto* dialog = dynamic_cast<Dialog*>(object);
  if (dialog == nullptr && object != nullptr) {
    object->destroy();
  }
  return dialog;
}

// Whether `v` belongs to `owner`: a label or history button tied to it, or one of
// its scroll bars.
bool belongsTo(const View* v, const View* owner) {
  if (const auto* label = dynamic_cast<const Label*>(v)) {
    return label->link == owner;
  }
  if (const auto* history = dynamic_cast<const HistoryButton*>(v)) {
    return history->link == owner;
  }
  // Scroll bars are found from the other side: it is the owner that points to them. A bar it lacks
  // is null there and matches no control.
  if (const auto* pane = dynamic_cast<const ListPane*>(owner)) {
    return v == pane->hBar || v == pane->vBar;
  }
  if (const auto* editor = dynamic_cast<const Editor*>(owner)) {
    return v == editor->horizontalScrollBar || v == editor->verticalScrollBar;
  }
  return false;
}

} // namespace

void relocateDialog(Dialog& d, const Rect& r) {
  // A dialog that the user may not resize is still resized by its designer.
  const uint8_t keep = d.flags;
  d.flags |= CanResize;
  Rect bounds = r;
  d.relocate(bounds);
  // Put back before the draw below, which would otherwise show the resize corner again.
  d.flags = keep;
  if (d.frame != nullptr && d.owner != nullptr) {
    d.frame->draw(); // drawn above with the resize corner the dialog does not have
  }
}

std::string controlClass(const View& v) {
  MemoryStream stream;
  stream.writeObject(&v);
  const auto& bytes = stream.bytes();
  if (bytes.size() >= 2) {
    // A stored object begins with its type id, low byte first: bytes 05 01 give 0x0105. The whole
    // control is written to a stream just to read that id.
    const std::string_view name = className(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
    if (!name.empty()) {
      return std::string(name);
    }
  }
  return "View";
}

DialogDesign::DialogDesign(Dialog* dialog) : dialog_(dialog) {}

DialogDesign::~DialogDesign() {
  if (dialog_ != nullptr) {
    dialog_->destroy();
  }
}

// With `dialog_` null the destructor leaves the dialog alone, and `controls` and `selectedView`
// answer empty and null.
Dialog* DialogDesign::release() {
  Dialog* d = dialog_;
  dialog_ = nullptr;
  selected_ = -1;
  return d;
}

std::vector<View*> DialogDesign::controls() const {
  std::vector<View*> out;
  if (dialog_ == nullptr || dialog_->last == nullptr) {
    return out;
  }
  // Backmost first: from `last` backwards through prev is the insertion order.
  View* v = dialog_->last;
  do {
    if (v != dialog_->frame) {
      out.push_back(v);
    }
    v = v->prev != nullptr ? v->prev : nullptr;
    // The walk ends at a null `prev` or on coming round to `last` again, so it copes with an open
    // chain as well as a ring.
    if (v == nullptr) {
      break;
    }
  } while (v != dialog_->last);
  return out;
}

View* DialogDesign::selectedView() const {
  const auto list = controls();
  return selected_ >= 0 && selected_ < static_cast<int>(list.size())
             ? list[static_cast<size_t>(selected_)]
             : nullptr;
}

void DialogDesign::select(int index) {
  const int n = static_cast<int>(controls().size());
  // An index outside the list clears the selection but leaves the dialog's current view as it was.
  // A control that is not selectable can still be selected for editing; it is just not made
  // current.
  selected_ = index >= 0 && index < n ? index : -1;
  if (View* v = selectedView(); v != nullptr && (v->options & Selectable) != 0) {
    v->makeCurrent();
  }
}

void DialogDesign::selectNext(bool forwards) {
  const int n = static_cast<int>(controls().size());
  if (n == 0) {
    return;
  }
  if (selected_ < 0) {
    select(forwards ? 0 : n - 1);
  } else {
    // Adding n - 1 steps back without going negative: with four controls, back from 0 is (0 + 3) %
    // 4 = 3, and forwards from 3 is 4 % 4 = 0.
    select((selected_ + (forwards ? 1 : n - 1)) % n);
  }
}

int DialogDesign::controlAt(Point p) const {
  const auto list = controls();
  // The frontmost is the last of the list.
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    if (list[static_cast<size_t>(i)]->bounds().contains(p)) {
      return i;
    }
  }
  return -1;
}

// The border is kept free. In a dialog of 40 by 12 the inside runs from (1, 1) to (39, 11), so a
// 10 by 2 button at (29, 9) just fits and at (30, 9) does not. `dialog_` must not be null; the
// callers see to that.
bool DialogDesign::fits(const Rect& r) const {
  if (r.b.x <= r.a.x || r.b.y <= r.a.y) {
    return false;
  }
  Rect inside = dialog_->extent();
  inside.grow(-1, -1);
  return r.a.x >= inside.a.x && r.a.y >= inside.a.y && r.b.x <= inside.b.x && r.b.y <= inside.b.y;
}

std::vector<uint8_t> DialogDesign::storedForm() const {
  // A program opens the dialog at its first control in tab order, as one built in
  // code does, not at whichever control the designer has selected.
  View* selectedHere = dialog_ != nullptr ? dialog_->current : nullptr;
  View* first = nullptr;
  for (View* v : controls()) {
    if ((v->options & Selectable) != 0) {
      first = v;
      break;
    }
  }
  if (first != nullptr && first != selectedHere) {
    first->makeCurrent();
  }
  MemoryStream stream;
  stream.writeObject(dialog_);
  // The view that was current gets its place back, so that storing does not move the focus. If
  // none was current, `first` stays so.
  if (selectedHere != nullptr && selectedHere != first) {
    selectedHere->makeCurrent();
  }
  return stream.bytes();
}

void DialogDesign::begin() {
  // Called after the checks that may refuse an edit and before its first change. Any earlier, a
  // refused edit would leave an empty undo step and clear the redo stack; any later, the snapshot
  // would hold part of the edit.
  history_.record(Snapshot{storedForm(), selected_});
  modified_ = true;
}

void DialogDesign::restore(const Snapshot& s) {
  // Loaded before the old dialog is given up: a form that does not load leaves the design as it
  // was.
  Dialog* rebuilt = loadDialog(s.form);
  if (rebuilt == nullptr) {
    return;
  }
  Dialog* old = dialog_;
  // Set before `replace` runs, so a callee that asks the design for its dialog gets the rebuilt
  // one. View pointers into the old dialog must not be used after this.
  dialog_ = rebuilt;
  if (replace) {
    replace(old, rebuilt);
  } else {
    old->destroy();
  }
  select(s.selected);
}

// The present state goes along so that `redo` can return to it.
bool DialogDesign::undo() { return goTo(history_.undo(Snapshot{storedForm(), selected_})); }

bool DialogDesign::redo() { return goTo(history_.redo(Snapshot{storedForm(), selected_})); }

bool DialogDesign::goTo(const std::optional<Snapshot>& s) {
  if (!s) {
    return false;
  }
  restore(*s);
  // Stepping back to the saved state counts as modified too, since the design does not note which
  // step was saved.
  modified_ = true;
  return true;
}

bool DialogDesign::setBounds(const Rect& r) {
  View* v = selectedView();
  // Unchanged bounds are refused as well, so a move by nothing adds no undo step.
  if (v == nullptr || !fits(r) || r == v->bounds()) {
    return false;
  }
  begin();
  v->relocate(r);
  return true;
}

bool DialogDesign::moveBy(int dx, int dy) {
  View* v = selectedView();
  if (v == nullptr) {
    return false;
  }
  Rect r = v->bounds();
  r.move(dx, dy);
  // A move across the border is refused whole, not cut short at it.
  return setBounds(r);
}

bool DialogDesign::resizeBy(int dw, int dh) {
  View* v = selectedView();
  if (v == nullptr) {
    return false;
  }
  Rect r = v->bounds();
  // The top left corner stays. A width of 10 changed by -10 makes b.x equal to a.x, which `fits`
  // refuses as empty.
  r.b.x = static_cast<int16_t>(r.b.x + dw);
  r.b.y = static_cast<int16_t>(r.b.y + dh);
  return setBounds(r);
}

bool DialogDesign::change(const std::function<void(View&)>& apply) {
  View* v = selectedView();
  if (v == nullptr) {
    return false;
  }
  // One undo step per call, even if `apply` ends up changing nothing.
  begin();
  apply(*v);
  dialog_->redrawSubviews();
  return true;
}

void DialogDesign::insert(View* v) {
  // In front of every other: the end of the tab order.
  dialog_->addSubview(v);
}

bool DialogDesign::add(ControlKind kind, Point where) {
  if (dialog_ == nullptr) {
    return false;
  }
  // Taken before the insertion, because the new control becomes the selected one at the end.
  View* target = selectedView();
  auto at = [&](int w, int h) { return Rect(where.x, where.y, where.x + w, where.y + h); };
  Rect r;
  switch (kind) {
  case ControlKind::Button: r = at(10, 2); break;
  case ControlKind::StaticText: r = at(12, 1); break;
  case ControlKind::Label: r = at(10, 1); break;
  case ControlKind::InputLine: r = at(20, 1); break;
  case ControlKind::History: r = at(3, 1); break;
  case ControlKind::CheckBoxes:
  case ControlKind::RadioButtons: r = at(16, 3); break;
  case ControlKind::ListBox:
  case ControlKind::Memo: r = at(21, 5); break;
  }
  if (!fits(r)) {
    return false;
  }
  if (kind == ControlKind::Label && target == nullptr) {
    return false;
  }
  // A cast from null gives null, so one test covers both no selection and a selected control that
  // is not an input line.
  auto* link = dynamic_cast<InputLine*>(target);
  if (kind == ControlKind::History && link == nullptr) {
    return false;
  }
  begin();
  switch (kind) {
  case ControlKind::Button: insert(new Button(r, "~B~utton", OkCmd, 0)); break;
  case ControlKind::StaticText: insert(new StaticText(r, "Text")); break;
  case ControlKind::Label: insert(new Label(r, "~L~abel", target)); break;
  case ControlKind::InputLine: insert(new InputLine(r, 40)); break;
  case ControlKind::History: insert(new HistoryButton(r, link, 1)); break;
  case ControlKind::CheckBoxes:
    insert(new CheckBoxes(
        r, makeStringItem("~O~ne", makeStringItem("~T~wo", makeStringItem("T~h~ree", nullptr)))));
    break;
  case ControlKind::RadioButtons:
    insert(new RadioButtons(
        r, makeStringItem("~O~ne", makeStringItem("~T~wo", makeStringItem("T~h~ree", nullptr)))));
    break;
  case ControlKind::ListBox:
  case ControlKind::Memo: {
    // The last column goes to the bar: at (5, 2) the 21 by 5 area ends at (26, 7), the bar takes
    // column 25 and the body columns 5 to 24.
    Rect barBounds(r.b.x - 1, r.a.y, r.b.x, r.b.y);
    Rect body(r.a.x, r.a.y, r.b.x - 1, r.b.y);
    auto* bar = new ScrollBar(barBounds);
    // The bar goes in before the body, so that the body is the last control and the one selected
    // below.
    insert(bar);
    if (kind == ControlKind::ListBox) {
      insert(new ListBox(body, 1, bar));
    } else {
      insert(new Memo(body, nullptr, bar, nullptr, 1024));
    }
    break;
  }
  }
  select(static_cast<int>(controls().size()) - 1);
  return true;
}

bool DialogDesign::removeSelected() {
  View* target = selectedView();
  if (target == nullptr) {
    return false;
  }
  begin();
  std::vector<View*> doomed{target};
  // Gathered before anything is destroyed, because `belongsTo` reads the target's own bar
  // pointers.
  for (View* v : controls()) {
    if (v != target && belongsTo(v, target)) {
      doomed.push_back(v);
    }
  }
  for (View* v : doomed) {
    dialog_->removeSubview(v);
    v->destroy();
  }
  dialog_->redrawSubviews();
  const int n = static_cast<int>(controls().size());
  // The index is kept where it can be. Removing the last of three controls moves it from 2 to 1,
  // and removing the only one gives -1, no selection.
  select(std::min(selected_, n - 1));
  return true;
}

bool DialogDesign::moveInTabOrder(int delta) {
  auto list = controls();
  const int n = static_cast<int>(list.size());
  const int to = selected_ + delta;
  if (selected_ < 0 || to < 0 || to >= n || delta == 0) {
    return false;
  }
  begin();
  View* v = list[static_cast<size_t>(selected_)];
  list.erase(list.begin() + selected_);
  // After the erase, `to` is the final index: in A B C D, moving A by 2 leaves B C D and then
  // gives B C A D.
  list.insert(list.begin() + to, v);
  // Rebuild the order: each control goes in front of all, backmost first, and the
  // frame stays behind them.
  for (View* c : list) {
    dialog_->removeSubview(c);
  }
  for (View* c : list) {
    dialog_->addSubview(c);
  }
  dialog_->redrawSubviews();
  select(to);
  return true;
}

bool DialogDesign::setDialogBounds(const Rect& r) {
  // The smallest size taken, 4 by 3, leaves an inside of 2 by 1 within the border.
  if (dialog_ == nullptr || r.b.x - r.a.x < 4 || r.b.y - r.a.y < 3 || r == dialog_->bounds()) {
    return false;
  }
  begin();
  relocateDialog(*dialog_, r);
  return true;
}

bool DialogDesign::setTitle(const std::string& title) {
  if (dialog_ == nullptr || title == dialog_->title) {
    return false;
  }
  begin();
  dialog_->title = title;
  if (dialog_->frame != nullptr) {
    dialog_->frame->draw();
  }
  return true;
}

} // namespace qv

namespace qv {

bool DialogDesign::changeDialog(const std::function<void(Dialog&)>& apply) {
  if (dialog_ == nullptr) {
    return false;
  }
  begin();
  // `apply` must leave the dialog alive, as it is redrawn next.
  apply(*dialog_);
  dialog_->redrawSubviews();
  return true;
}

} // namespace qv
