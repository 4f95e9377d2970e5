// The designer's windows and commands.
#include "DesignerApp.h"

#include <cstdio>

#include "CodeGenerator.h"
#include "LinePane.h"
#include "ListWindow.h"
#include "PreviewGroup.h"
#include "SelectionLine.h"
#include <quillview/app/Desktop.h>
#include <quillview/devices/host/Host.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/CheckBoxes.h>
#include <quillview/dialogs/ChoiceGroup.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/DialogCommands.h>
#include <quillview/dialogs/History.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/MessageBox.h>
#include <quillview/dialogs/RadioButtons.h>
#include <quillview/dialogs/StaticText.h>
#include <quillview/menus/DropDownMenu.h>
#include <quillview/menus/Menu.h>
#include <quillview/menus/MenuBar.h>
#include <quillview/menus/MenuView.h>
#include <quillview/menus/StatusLine.h>
#include <quillview/objects/Collection.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/objects/StringTable.h>
#include <quillview/views/Frame.h>
#include <quillview/views/ListPane.h>
#include <quillview/views/ScrollBar.h>
#include <quillview/views/Window.h>

namespace qv {

namespace {

// The control characters that Ctrl-Z and Ctrl-Y arrive as: Z is the 26th letter (0x1A), Y the 25th
// (0x19). designKey and menuKey compare typed characters with them for undo and redo.
constexpr uint8_t CtrlZ = 0x1A;
constexpr uint8_t CtrlY = 0x19;

// The mask limits the value to four digits, which fit the buffer with room for the terminator.
std::string hex16(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", v & 0xFFFF);
  return text;
}

// Percent signs would be read as the message box's parameters.
std::string plain(std::string s) {
  for (char& c : s) {
    if (c == '%') {
      c = '#';
    }
  }
  return s;
}

// Base 0 lets the user type decimal or hexadecimal: "0x10" is 16, and by the same rule "010" is
// octal 8. Text after the number is ignored, so "12abc" is 12; when no number can be read at the
// start, as in an empty field, the fallback is returned.
int number(const std::string& s, int fallback) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 0);
  return end != s.c_str() ? static_cast<int>(v) : fallback;
}

} // namespace

// Builds the bar from the inside out: a menu item takes its follower as the last argument, so the
// nesting below reads in display order and ends with nullptr.
void DesignerApp::createMenuBar() {
  Rect r = extent();
  r.b.y = static_cast<int16_t>(r.a.y + 1);
  // Encodes the kind of control in the command as an offset from DesignAddCmd. addControl
  // subtracts the same base to get the kind back, so the two must change together.
  auto add = [](const char* name, ControlKind k, MenuItem* following) {
    return makeMenuItem(name, "", 0, static_cast<uint16_t>(DesignAddCmd + static_cast<int>(k)), 0,
                        following);
  };
  Menu* file = makeMenu(makeMenuItem(
      "~S~ave", "F2", KbF2, DesignSaveCmd, 0,
      makeMenuItem("~G~enerate C++", "", 0, DesignGenerateCmd, 0,
                   makeSeparator(makeMenuItem("E~x~it", "Alt-X", KbAltX, QuitCmd, 0, nullptr)))));
  Menu* resource = makeMenu(makeMenuItem(
      "~O~pen", "Enter", 0, DesignOpenCmd, 0,
      makeMenuItem(
          "New ~d~ialog", "", 0, DesignNewDialogCmd, 0,
          makeMenuItem(
              "New ~m~enu bar", "", 0, DesignNewMenuBarCmd, 0,
              makeMenuItem(
                  "New ~s~tatus line", "", 0, DesignNewStatusLineCmd, 0,
                  makeMenuItem("New string ~l~ist", "", 0, DesignNewStringsCmd, 0,
                               makeSeparator(makeMenuItem(
                                   "~R~ename", "", 0, DesignRenameCmd, 0,
                                   makeMenuItem("D~u~plicate", "", 0, DesignDuplicateCmd, 0,
                                                makeMenuItem("D~e~lete", "", 0, DesignDeleteCmd, 0,
                                                             nullptr))))))))));
  // Memo is the upper end of the range that addControl accepts. A kind numbered above it would
  // need that limit moved as well.
  Menu* control =
      makeMenu(add("~B~utton", ControlKind::Button,
                   add("~S~tatic text", ControlKind::StaticText,
                       add("~L~abel", ControlKind::Label,
                           add("~I~nput line", ControlKind::InputLine,
                               add("~H~istory", ControlKind::History,
                                   add("~C~heck boxes", ControlKind::CheckBoxes,
                                       add("~R~adio buttons", ControlKind::RadioButtons,
                                           add("List ~b~ox", ControlKind::ListBox,
                                               add("~M~emo", ControlKind::Memo, nullptr))))))))));
  // Several items show a key but carry key code 0, so the menu itself does not bind it. Ctrl-Z,
  // Del or Ctrl-PgUp are acted on by designKey for a dialog and by menuKey for a menu; F9 is bound
  // here because it should work from elsewhere too.
  Menu* edit = makeMenu(makeMenuItem(
      "~U~ndo", "Ctrl-Z", 0, DesignUndoCmd, 0,
      makeMenuItem(
          "~R~edo", "Ctrl-Y", 0, DesignRedoCmd, 0,
          makeSeparator(makeMenuItem(
              "~P~roperties", "Enter", 0, DesignPropertiesCmd, 0,
              makeMenuItem(
                  "~D~ialog properties", "", 0, DesignDialogPropertiesCmd, 0,
                  makeMenuItem(
                      "Re~m~ove control", "Del", 0, DesignRemoveControlCmd, 0,
                      makeMenuItem("Tab ~o~rder...", "", 0, DesignShowTabOrderCmd, 0,
                                   makeMenuItem(
                                       "Tab ~e~arlier", "Ctrl-PgUp", 0, DesignTabEarlierCmd, 0,
                                       makeMenuItem("Tab ~l~ater", "Ctrl-PgDn", 0,
                                                    DesignTabLaterCmd, 0,
                                                    makeSeparator(makeMenuItem("~T~est", "F9", KbF9,
                                                                               DesignTestCmd, 0,
                                                                               nullptr))))))))))));
  theMenuBar = new MenuBar(
      r,
      makeMenu(makeSubMenu(
          "~F~ile", 0, file,
          makeSubMenu("~R~esource", 0, resource,
                      makeSubMenu("~E~dit", 0, edit, makeSubMenu("~A~dd", 0, control, nullptr))))));
}

// Takes the bottom row. One range from 0 to 0xFFFF covers the whole span of help contexts, so the
// same entries show whatever has the focus.
void DesignerApp::createStatusLine() {
  Rect r = extent();
  r.a.y = static_cast<int16_t>(r.b.y - 1);
  theStatusLine = new StatusLine(
      r, makeStatusRange(
             0, 0xFFFF,
             makeStatusEntry("~F2~ Save", KbF2, DesignSaveCmd,
                             makeStatusEntry("~F9~ Test", KbF9, DesignTestCmd,
                                             makeStatusEntry("~F10~ Menu", KbF10, MenuCmd,
                                                             makeStatusEntry("~Alt-X~ Exit", KbAltX,
                                                                             QuitCmd, nullptr)))),
             nullptr));
}

// Leaves out the top row for the menu bar and two rows at the bottom, for the selection line and
// the status line. On a 25-row screen the desktop has rows 1 to 22, the selection line row 23 and
// the status line row 24.
void DesignerApp::createDesktop() {
  Rect r = extent();
  r.a.y = static_cast<int16_t>(r.a.y + 1);
  r.b.y = static_cast<int16_t>(r.b.y - 2);
  theDesktop = new Desktop(r);
}

// The design is closed first because closeDesign takes its views off the desktop and hands the
// object back to the document, which needs both of them still in place.
void DesignerApp::destroy() {
  closeDesign();
  Application::destroy();
}

// Nothing is created when the document cannot be opened, so list_ and selectionLine_ stay as they
// were; the methods that draw them test for null.
bool DesignerApp::openFile(const std::string& path, std::string& error) {
  if (!document_.open(path, error)) {
    return false;
  }
  // The row just above the status line, which createDesktop left free.
  Rect line = extent();
  line.b.y = static_cast<int16_t>(line.b.y - 1);
  line.a.y = static_cast<int16_t>(line.b.y - 1);
  selectionLine_ = new SelectionLine(line);
  addSubview(selectionLine_);
  Rect d = theDesktop->extent();
  // The list takes the right-hand 38 columns and ends at row 12 at the latest. openResource leaves
  // the same 38 columns free when it places a menu's window.
  list_ = new ListWindow(Rect(d.b.x - 38, d.a.y, d.b.x, std::min<int>(d.b.y, 12)), "Resources");
  // Each resource by key with its kind; the one being designed is starred.
  list_->pane->text = [this](int i) {
    // A row outside the document's resources is shown as empty text instead of being looked up.
    if (i < 0 || i >= document_.count()) {
      return std::string();
    }
    std::string text = (i == designIndex_ ? "*" : "") + document_.at(i).key;
    // Pads the key so that the kinds line up in column 20, with at least one space after a long
    // key: "*Main" is filled up to 20 characters, a text of 25 becomes 26.
    text.resize(std::max<size_t>(text.size() + 1, 20), ' ');
    return text + document_.kind(i);
  };
  list_->pane->chosen = [this](int i) { openResource(i); };
  theDesktop->addSubview(list_);
  refreshList();
  updateSelectionLine();
  return true;
}

// The range is set before drawing, so that the pane works with the present number of resources
// after one was added or removed. Before a file is open there is no list and nothing happens.
void DesignerApp::refreshList() {
  if (list_ != nullptr) {
    list_->pane->setRange(document_.count());
    list_->pane->draw();
  }
}

// Builds the line from the most general case to the most special: the file's path, replaced by the
// open dialog's selection or by the open menu's line.
void DesignerApp::updateSelectionLine() {
  if (selectionLine_ == nullptr) {
    return;
  }
  std::string text = " " + document_.path();
  if (design_ != nullptr) {
    text = " " + document_.at(designIndex_).key + ": ";
    if (View* v = design_->selectedView()) {
      const Rect b = v->bounds();
      text += controlClass(*v) + " (" + std::to_string(b.a.x) + "," + std::to_string(b.a.y) +
              ")-(" + std::to_string(b.b.x) + "," + std::to_string(b.b.y) + ") tab " +
              std::to_string(design_->selected() + 1) + " of " +
              std::to_string(design_->controls().size());
      // The label knows its control by pointer, so the tab number is found by searching the
      // controls for it; the number shown counts from 1, as in the properties dialog.
      if (auto* label = dynamic_cast<Label*>(v); label != nullptr && label->link != nullptr) {
        const auto list = design_->controls();
        for (size_t i = 0; i < list.size(); ++i) {
          if (list[i] == label->link) {
            text += ", labels tab " + std::to_string(i + 1);
          }
        }
      }
    } else {
      text += "no control selected";
    }
  }
  if (menuDesign_ != nullptr) {
    const int i = menuLine();
    text = " " + document_.at(designIndex_).key + ": " +
           (i >= 0 ? "line " + std::to_string(i + 1) + " of " +
                         std::to_string(menuDesign_->lines().size())
                   : std::string("empty"));
  }
  // An edit lives in the open design until syncDesign carries it over to the document, so both
  // have to be asked.
  if (document_.modified() || (design_ != nullptr && design_->modified()) ||
      (menuDesign_ != nullptr && menuDesign_->modified())) {
    text += "  [modified]";
  }
  selectionLine_->text = text;
  selectionLine_->draw();
}

void DesignerApp::showDialog(Dialog* d) {
  // Shown where its stored form puts it: centring it here would move it for good.
  const uint16_t centring = d->options & Centered;
  // The flag is cleared just for the insertion and restored afterwards, so the dialog keeps its
  // place on the screen while its stored form still says that it is centred.
  d->options &= static_cast<uint16_t>(~Centered);
  theDesktop->addSubview(d);
  d->options |= centring;
}

// Moves the chosen object out of the document into a design and shows it. Menu bars and status
// lines get a list of lines with a preview, dialogs are shown as themselves, and other objects are
// refused with a message.
void DesignerApp::openResource(int i) {
  // Choosing the resource that is already open is ignored. Its slot holds no object at that time,
  // so it could not be opened a second time.
  if (i < 0 || i >= document_.count() || i == designIndex_) {
    return;
  }
  BaseObject* object = document_.at(i).object;
  if (dynamic_cast<MenuBar*>(object) != nullptr || dynamic_cast<StatusLine*>(object) != nullptr) {
    // The old design has to go back first: closeDesign uses designIndex_ to find its slot, and
    // that index is overwritten below.
    closeDesign();
    // The slot is emptied because the design owns the object from here on; closeDesign puts it
    // back.
    document_.at(i).object = nullptr;
    designIndex_ = i;
    menuDesign_ = std::make_unique<MenuDesign>(object);
    Rect d = theDesktop->extent();
    // The preview takes the bottom nine rows over the full width, and the list of lines the space
    // above it, next to the resource list.
    preview_ = new PreviewGroup(Rect(d.a.x, d.b.y - 9, d.b.x, d.b.y));
    theDesktop->addSubview(preview_);
    menuWindow_ = new ListWindow(Rect(d.a.x, d.a.y, d.b.x - 38, d.b.y - 9),
                                 document_.at(i).key + " (" + document_.kind(i) + ")");
    menuWindow_->pane->text = [this](int n) {
      // The lines are fetched anew for each row, so the text follows edits without a copy that
      // could become stale. The null test covers a call made while no menu is open.
      const auto all = menuDesign_ != nullptr ? menuDesign_->lines() : std::vector<MenuLine>();
      return n >= 0 && n < static_cast<int>(all.size())
                 ? menuDesign_->describe(all[static_cast<size_t>(n)])
                 : std::string();
    };
    // Moving the focus changes what the preview should show, so it is rebuilt for the newly
    // focused line.
    menuWindow_->pane->focusMoved = [this](int) { refreshMenuPreview(); };
    menuWindow_->pane->keys = [this](Event& e) { return menuKey(e); };
    theDesktop->addSubview(menuWindow_);
    menuWindow_->pane->setRange(static_cast<int>(menuDesign_->lines().size()));
    refreshMenuPreview();
    refreshList();
    updateSelectionLine();
    return;
  }
  // The type is checked before closeDesign is called, so choosing something without an editor
  // leaves the present design open.
  auto* dialog = dynamic_cast<Dialog*>(object);
  if (dialog == nullptr) {
    tell("\x03" + plain(document_.at(i).key) + " (" + plain(document_.kind(i)) +
         ") has no editor here: dialogs, menu bars and status lines are designed.");
    return;
  }
  closeDesign();
  document_.at(i).object = nullptr; // the design owns it while it is open
  designIndex_ = i;
  design_ = std::make_unique<DialogDesign>(dialog);
  // When the design swaps in another dialog, the old one is taken off the desktop and destroyed
  // here. Pointers to the old dialog or its controls are dead after that, so code should ask the
  // design again after a call that may replace it.
  design_->replace = [this](Dialog* old, Dialog* replacement) {
    theDesktop->removeSubview(old);
    old->destroy();
    showDialog(replacement);
  };
  showDialog(dialog);
  design_->select(0);
  refreshList();
  updateSelectionLine();
}

// Carries the edits of the open design into the document's record without closing it. It is called
// before saving, duplicating, closing and quitting, which all work on what the document holds.
void DesignerApp::syncDesign() {
  if (menuDesign_ != nullptr && menuDesign_->modified()) {
    DesignResource& r = document_.at(designIndex_);
    r.record = menuDesign_->storedForm();
    // The record has just been made from the design, so it is current and must not be marked as
    // needing to be written again from the object.
    r.edited = false;
    document_.markModified();
    // Marks the design as saved after its form was taken, so a further sync without new edits has
    // nothing to do. The document keeps its own modified mark until it is saved.
    menuDesign_->markSaved();
  }
  if (design_ != nullptr && design_->modified()) {
    DesignResource& r = document_.at(designIndex_);
    r.record = design_->storedForm();
    r.edited = false; // the record is the design's own stored form
    document_.markModified();
    design_->markSaved();
  }
}

// Ends whichever design is open and gives the object back to the slot it was taken from. With
// nothing open it does nothing, so callers need not check first.
void DesignerApp::closeDesign() {
  if (menuDesign_ != nullptr) {
    // Must come before release, as the stored form is taken from the design while it still has its
    // object.
    syncDesign();
    // The windows go before the design does, because their callbacks read menuDesign_.
    for (View* v : {static_cast<View*>(menuWindow_), static_cast<View*>(preview_)}) {
      theDesktop->removeSubview(v);
      v->destroy();
    }
    // menuLine, selectMenuLine and refreshMenuPreview test these pointers, so they must not keep
    // pointing at destroyed views.
    menuWindow_ = nullptr;
    preview_ = nullptr;
    document_.at(designIndex_).object = menuDesign_->release();
    menuDesign_.reset();
    designIndex_ = -1;
  }
  if (design_ == nullptr) {
    return;
  }
  syncDesign();
  Dialog* d = design_->release();
  // The dialog is taken off the desktop but, unlike the menu windows, not destroyed: it is the
  // resource's own object and returns to the document.
  if (d->owner != nullptr) {
    d->owner->removeSubview(d);
  }
  document_.at(designIndex_).object = d;
  design_.reset();
  // With -1 no row is starred in the list, and openResource accepts the same resource again.
  designIndex_ = -1;
}

// Answers whether the file was written. validate relies on this to keep the program running when a
// save fails.
bool DesignerApp::saveFile() {
  // Without this the file would be written without the open design's latest edits.
  syncDesign();
  std::string error;
  if (!document_.save("", error)) {
    // The literal is split on purpose: C and a are hex digits, so written in one piece they would
    // be taken into the \x03 escape.
    tell("\x03"
         "Cannot save: " +
         plain(error));
    return false;
  }
  refreshList();
  updateSelectionLine();
  return true;
}

// While the depth is above 0, fetchEvent leaves events to the box that is running instead of using
// them on the design. A counter is used so that one box may open another. The view is not
// destroyed here; that is left to the caller, which still reads its fields.
uint16_t DesignerApp::runDialog(View* v) {
  ++modalDepth_;
  const uint16_t result = theDesktop->execModal(v);
  --modalDepth_;
  return result;
}

// The box treats percent signs as parameters, so text from names, paths or errors should pass
// through `plain` before it comes here.
void DesignerApp::tell(const std::string& text) {
  ++modalDepth_;
  messageBox(text, InformationKind | OkButton);
  --modalDepth_;
}

// Answers the typed text, or an empty string when the dialog is cancelled. An empty entry
// confirmed with OK looks the same, and the callers treat both as giving up.
std::string DesignerApp::askText(const std::string& title, const std::string& label,
                                 const std::string& value) {
  auto* d = new Dialog(Rect(0, 0, 50, 8), title);
  d->options |= Centered;
  auto* input = new InputLine(Rect(3, 3, 47, 4), 255);
  d->addSubview(input);
  d->addSubview(new Label(Rect(2, 2, 40, 3), label, input));
  d->addSubview(new Button(Rect(14, 5, 24, 7), "O~K~", OkCmd, IsDefault));
  d->addSubview(new Button(Rect(26, 5, 36, 7), "Cancel", CancelCmd, 0));
  input->setText(value);
  input->makeCurrent();
  std::string answer;
  if (runDialog(d) == OkCmd) {
    // The text is copied out before the dialog, which owns the input line, is destroyed.
    answer = input->text;
  }
  d->destroy();
  return answer;
}

// Tries stem1, stem2 and so on until the document has no such key. The number is appended even
// when the stem ends in one, so a copy of "Dialog1" is first offered as "Dialog11".
std::string DesignerApp::freeKey(const std::string& stem) const {
  for (int n = 1;; ++n) {
    std::string key = stem + std::to_string(n);
    if (document_.find(key) < 0) {
      return key;
    }
  }
}

// Selects and drags with the left button, and answers whether the press was used. It needs an open
// dialog design, which fetchEvent checks before calling.
bool DesignerApp::designMouse(Event& e) {
  Dialog* d = design_->dialog();
  if (e.what != MousePress || (e.mouse.buttons & LeftButton) == 0 ||
      !d->coversPoint(e.mouse.where)) {
    return false;
  }
  // Only when the dialog is what the pointer sees: nothing in front of it there.
  for (View* v = theDesktop->firstSubview(); v != nullptr && v != d; v = v->nextSibling()) {
    // Walking from the front towards the dialog, a visible view that covers the point has the
    // press for itself; hidden ones do not count.
    if ((v->state & Visible) != 0 && v->coversPoint(e.mouse.where)) {
      return false;
    }
  }
  // designKey works only while the dialog is the desktop's current view, so a click also directs
  // the keyboard to the design.
  d->makeCurrent();
  const Point p = d->toLocal(e.mouse.where);
  const int i = design_->controlAt(p);
  design_->select(i);
  updateSelectionLine();
  View* v = design_->selectedView();
  // No control under the pointer means that the press concerns the dialog itself.
  if (v == nullptr) {
    dragDialog(e, p);
    return true;
  }
  const Rect start = v->bounds();
  // A press on the bottom-right cell resizes, anywhere else moves.
  const bool resizing = p.x == start.b.x - 1 && p.y == start.b.y - 1 &&
                        (start.b.x - start.a.x > 1 || start.b.y - start.a.y > 1);
  // The frame takes one cell on each side, and controls are kept within what is left.
  Rect inside = d->extent();
  inside.grow(-1, -1);
  Rect r = start;
  // The loop reads into a copy, so the press that started the drag stays unchanged in `e`.
  Event m = e;
  while (d->awaitMouse(m, MouseMotion | MouseRepeat)) {
    const Point q = d->toLocal(m.mouse.where);
    Rect moved = start;
    if (resizing) {
      // The lower right corner lies one past the last cell, hence the +1: with the pointer in
      // column 20 the control ends at 21. The lower limit keeps it at least one cell wide, and the
      // next line does the same for the height.
      moved.b.x = static_cast<int16_t>(std::clamp<int>(q.x + 1, start.a.x + 1, inside.b.x));
      moved.b.y = static_cast<int16_t>(std::clamp<int>(q.y + 1, start.a.y + 1, inside.b.y));
    } else {
      const int w = start.b.x - start.a.x;
      const int h = start.b.y - start.a.y;
      // Adds the distance moved to the starting place, so the control keeps its position relative
      // to the pointer: one starting at 5, gripped at 8 and dragged to 12, lands at 9. The limits
      // keep its full width inside the frame.
      const int x = std::clamp<int>(start.a.x + q.x - p.x, inside.a.x, inside.b.x - w);
      const int y = std::clamp<int>(start.a.y + q.y - p.y, inside.a.y, inside.b.y - h);
      moved = Rect(x, y, x + w, y + h);
    }
    // Mouse events may repeat within one cell; the control is moved and redrawn just when its
    // bounds really change.
    if (moved != r) {
      r = moved;
      v->relocate(r);
      d->redrawSubviews();
    }
  }
  // The drag is one edit: back to where it began, then the edit itself.
  if (r != start) {
    Rect back = start;
    v->relocate(back);
    design_->setBounds(r);
    d->redrawSubviews();
  }
  updateSelectionLine();
  return true;
}

// Moves or resizes the dialog itself, following the same plan as a control's drag: show the change
// while the button is held, then record it once.
void DesignerApp::dragDialog(Event& e, Point p) {
  Dialog* d = design_->dialog();
  const Rect start = d->bounds();
  const bool resizing = p.x == d->size.x - 1 && p.y == d->size.y - 1;
  if (!resizing && p.y != 0) {
    return; // the title row moves it, the bottom-right corner resizes it
  }
  const Rect limits = theDesktop->extent();
  // Distances are measured in the coordinates of the mouse event, not of the dialog. The dialog
  // moves during the drag, and local coordinates would move along with it.
  const Point from = e.mouse.where;
  Rect r = start;
  Event m = e;
  while (d->awaitMouse(m, MouseMotion | MouseRepeat)) {
    const int dx = m.mouse.where.x - from.x;
    const int dy = m.mouse.where.y - from.y;
    Rect moved = start;
    if (resizing) {
      // No smaller than what it holds: every control stays inside the frame.
      int minX = start.a.x + 4;
      // The least size is three rows and, above, four columns, which the loop below raises to fit
      // the controls.
      int minY = start.a.y + 3;
      for (View* c : design_->controls()) {
        // The 1 leaves room for the frame. With the dialog at column 10, a control at 3 that is 20
        // wide gives 10 + 3 + 20 + 1 = 34, so the control ends in column 32 and the frame stands
        // in column 33.
        minX = std::max(minX, start.a.x + c->origin.x + c->size.x + 1);
        minY = std::max(minY, start.a.y + c->origin.y + c->size.y + 1);
      }
      moved.b.x = static_cast<int16_t>(std::clamp<int>(start.b.x + dx, minX, limits.b.x));
      moved.b.y = static_cast<int16_t>(std::clamp<int>(start.b.y + dy, minY, limits.b.y));
    } else {
      const int w = start.b.x - start.a.x;
      const int h = start.b.y - start.a.y;
      // The inner max keeps the upper limit from falling below 0 when the dialog is wider than the
      // desktop, because clamp needs its limits in order; such a dialog is held at the left edge.
      const int x = std::clamp<int>(start.a.x + dx, limits.a.x, std::max<int>(limits.b.x - w, 0));
      const int y = std::clamp<int>(start.a.y + dy, limits.a.y, std::max<int>(limits.b.y - h, 0));
      moved = Rect(x, y, x + w, y + h);
    }
    if (moved != r) {
      r = moved;
      relocateDialog(*d, r);
    }
  }
  if (r != start) {
    // Back to the start first, so that setDialogBounds sees the whole drag as one change from the
    // old bounds to the new ones.
    relocateDialog(*d, start);
    design_->setDialogBounds(r);
  }
}

// Turns keys into edits of the selected control and answers whether the key was used.
bool DesignerApp::designKey(Event& e) {
  // With another window in front, such as the resource list, the arrows, Enter and Del belong to
  // that window.
  if (e.what != KeyPress || theDesktop->current != design_->dialog()) {
    return false;
  }
  // The Shift state is asked from the host, as it decides below whether an arrow key moves or
  // resizes the control.
  const bool shift = host() != nullptr && (host()->readShiftState() & ShiftDown) != 0;
  const int step = 1;
  switch (e.keyCode) {
  case KbTab: design_->selectNext(true); break;
  case KbShiftTab: design_->selectNext(false); break;
  case KbLeft: shift ? design_->resizeBy(-step, 0) : design_->moveBy(-step, 0); break;
  case KbRight: shift ? design_->resizeBy(step, 0) : design_->moveBy(step, 0); break;
  case KbUp: shift ? design_->resizeBy(0, -step) : design_->moveBy(0, -step); break;
  case KbDown: shift ? design_->resizeBy(0, step) : design_->moveBy(0, step); break;
  case KbDel: design_->removeSelected(); break;
  case KbEnter: editProperties(); break;
  case KbCtrlPgUp: design_->moveInTabOrder(-1); break;
  case KbCtrlPgDn: design_->moveInTabOrder(1); break;
  default:
    if (e.charCode() == CtrlZ) {
      design_->undo();
    } else if (e.charCode() == CtrlY) {
      design_->redo();
    } else {
      // Keys without a meaning here go on to the application, so the shortcuts of the menu and the
      // status line keep working.
      return false;
    }
  }
  // The dialog is asked for again, not remembered from before the key, since undo or redo may have
  // put another one in its place.
  if (design_ != nullptr && design_->dialog() != nullptr) {
    design_->dialog()->redrawSubviews();
  }
  updateSelectionLine();
  return true;
}

// Takes events for the design before the views get them. Otherwise the dialog on the desktop would
// act on clicks and keys as if it were running, instead of being edited.
void DesignerApp::fetchEvent(Event& e) {
  Application::fetchEvent(e);
  if (design_ == nullptr || modalDepth_ > 0) {
    return;
  }
  // A menu or any box running its own loop gets the events, not the design.
  if (theMenuBar != nullptr && (theMenuBar->state & Modal) != 0) {
    return;
  }
  // A modal view on the desktop may have been started without runDialog and so not be counted in
  // modalDepth_; its state flag shows it all the same.
  for (View* v = theDesktop->firstSubview(); v != nullptr; v = v->nextSibling()) {
    if ((v->state & Modal) != 0) {
      return;
    }
  }
  if ((e.what & MousePress) != 0 ? designMouse(e) : designKey(e)) {
    // Clearing the event keeps a press or key that the design has used from also reaching the
    // dialog's own controls.
    e.what = NoEvent;
  }
}

// Asks about unsaved changes before the program ends; other commands go straight to the base
// class.
bool DesignerApp::validate(uint16_t command) {
  if (command == QuitCmd) {
    // Brings the open design's edits into the document first, so that modified() below takes them
    // into account.
    syncDesign();
    if (document_.modified()) {
      ++modalDepth_;
      const uint16_t answer = messageBox("\x03Save the changes to the resource file?",
                                         ConfirmKind | YesButton | NoButton | CancelButton);
      --modalDepth_;
      // Quitting is refused on Cancel and also when the save after Yes fails, so the edits are not
      // lost. No lets the program end without saving.
      if (answer == CancelCmd || (answer == YesCmd && !saveFile())) {
        return false;
      }
    }
  }
  return Application::validate(command);
}

// The base class comes first; an event it has used up is no longer a command and is left alone
// here.
void DesignerApp::onEvent(Event& e) {
  Application::onEvent(e);
  if (e.what != CommandEvent) {
    return;
  }
  const uint16_t c = e.message.command;
  // The rename, duplicate, delete and open handlers take -1 to mean that there is no resource to
  // work on.
  const int focused = list_ != nullptr && document_.count() > 0 ? list_->pane->focused : -1;
  switch (c) {
  case DesignSaveCmd: saveFile(); break;
  case DesignOpenCmd: openResource(focused); break;
  case DesignNewDialogCmd: {
    auto* d = new Dialog(Rect(0, 0, 40, 12), "Dialog");
    // The new dialog is stored as centred, though showDialog shows it at its own bounds while it
    // is being designed.
    d->options |= Centered;
    newResource("Dialog", d);
    break;
  }
  case DesignNewMenuBarCmd:
    newResource("MenuBar",
                new MenuBar(Rect(0, 0, 80, 1),
                            makeMenu(makeSubMenu("~F~ile", 0,
                                                 makeMenu(makeMenuItem("E~x~it", "Alt-X", KbAltX,
                                                                       QuitCmd, 0, nullptr)),
                                                 nullptr))));
    break;
  case DesignNewStatusLineCmd:
    newResource("StatusLine", new StatusLine(Rect(0, 24, 80, 25),
                                             makeStatusRange(0, 0xFFFF,
                                                             makeStatusEntry("~Alt-X~ Exit", KbAltX,
                                                                             QuitCmd, nullptr),
                                                             nullptr)));
    break;
  case DesignNewStringsCmd: newResource("Strings", new StringTableWriter()); break;
  case DesignRenameCmd: renameResource(focused); break;
  case DesignDuplicateCmd: duplicateResource(focused); break;
  case DesignDeleteCmd: deleteResource(focused); break;
  case DesignUndoCmd: undoEdit(); break;
  case DesignRedoCmd: redoEdit(); break;
  // Enter and the menu command share this entry: for an open menu it edits the focused line,
  // otherwise the selected control.
  case DesignPropertiesCmd: menuDesign_ != nullptr ? editMenuLine() : editProperties(); break;
  case DesignDialogPropertiesCmd: editDialogProperties(); break;
  case DesignRemoveControlCmd: removeSelected(); break;
  case DesignTabEarlierCmd: moveSelected(-1); break;
  case DesignTabLaterCmd: moveSelected(1); break;
  case DesignTestCmd: testDialog(); break;
  case DesignShowTabOrderCmd: showTabOrder(); break;
  case DesignGenerateCmd: generateCode(); break;
  default:
    // Commands outside the range for adding controls are not the designer's own, so the event is
    // left unconsumed.
    if (!addControl(c)) {
      return;
    }
  }
  // Reached for the designer's own commands, so a handler need not redraw the list or the
  // selection line itself when it changes a resource.
  consumeEvent(e);
  refreshList();
  updateSelectionLine();
}

// Asks for a key, adds the object under it and opens it at once. The present design is closed
// beforehand, so its edits are in the document even if the prompt is then cancelled.
void DesignerApp::newResource(const std::string& stem, BaseObject* object) {
  closeDesign();
  const std::string key = askText("New resource", "~K~ey", freeKey(stem));
  if (key.empty() || !document_.add(key, object)) {
    if (!key.empty()) {
      tell("\x03The key is empty, taken or too long.");
    } else {
      // On cancel the object was never offered to the document, so it has to be destroyed here.
      object->destroy();
    }
    return;
  }
  refreshList();
  // Relies on a new resource being the last one in the document.
  openResource(document_.count() - 1);
}

void DesignerApp::renameResource(int i) {
  if (i < 0) {
    return;
  }
  // A copy of the key, as rename needs the old one and the slot is about to change. Cancelling or
  // leaving the key as it was does nothing and shows no message.
  const std::string old = document_.at(i).key;
  const std::string key = askText("Rename", "New ~k~ey", old);
  if (!key.empty() && key != old && !document_.rename(old, key)) {
    tell("\x03The key is empty, taken or too long.");
  }
}

void DesignerApp::duplicateResource(int i) {
  if (i < 0) {
    return;
  }
  const std::string original = document_.at(i).key;
  // Copying the open resource first brings its latest edits into the record, so that the copy has
  // them too.
  if (i == designIndex_) {
    syncDesign();
  }
  const std::string key = askText("Duplicate", "~K~ey of the copy", freeKey(original));
  if (!key.empty() && !document_.duplicate(original, key)) {
    tell("\x03The key is empty, taken or too long.");
  }
}

void DesignerApp::deleteResource(int i) {
  if (i < 0) {
    return;
  }
  // Copied beforehand, because the resource is removed by key after its index may have lost its
  // meaning.
  const std::string key = document_.at(i).key;
  ++modalDepth_;
  const uint16_t answer = messageBox("\x03"
                                     "Delete " +
                                         plain(key) + "?",
                                     ConfirmKind | YesButton | NoButton);
  --modalDepth_;
  if (answer != YesCmd) {
    return;
  }
  // An open resource is closed first, which puts its object back into the slot before the slot is
  // removed.
  if (i == designIndex_) {
    closeDesign();
  } else if (i < designIndex_) {
    // The resources after the removed one move up by one. With number 3 open, deleting number 1
    // makes the open one number 2; with none open the index is -1 and this branch is not taken.
    --designIndex_;
  }
  document_.remove(key);
}

void DesignerApp::undoEdit() {
  if (design_ != nullptr) {
    design_->undo();
  } else if (menuDesign_ != nullptr) {
    menuDesign_->undo();
    // Undo can change the number of lines, so the list gets its new range, and menuLine holds the
    // focus to a line that still exists.
    selectMenuLine(menuLine());
  }
}

void DesignerApp::redoEdit() {
  if (design_ != nullptr) {
    design_->redo();
  } else if (menuDesign_ != nullptr) {
    menuDesign_->redo();
    selectMenuLine(menuLine());
  }
}

void DesignerApp::removeSelected() {
  if (design_ != nullptr) {
    design_->removeSelected();
  } else if (menuDesign_ != nullptr && menuDesign_->remove(menuLine())) {
    selectMenuLine(menuLine());
  }
}

void DesignerApp::moveSelected(int delta) {
  if (design_ != nullptr) {
    design_->moveInTabOrder(delta);
  } else if (menuDesign_ != nullptr) {
    // The move answers the line's new index, so the focus travels with the line.
    selectMenuLine(menuDesign_->move(menuLine(), delta));
  }
}

// Answers whether the command is one for adding a control, not whether a control was added. With
// no dialog open it still answers true, and the command is used up without effect.
bool DesignerApp::addControl(uint16_t command) {
  if (command < DesignAddCmd || command > DesignAddCmd + static_cast<int>(ControlKind::Memo)) {
    return false;
  }
  if (design_ != nullptr &&
      !design_->add(static_cast<ControlKind>(command - DesignAddCmd), Point{2, 2})) {
    tell("\x03No room at the top left, or the control needs a selected control to tie to.");
  }
  return true;
}

namespace {

// A labelled input line in a properties dialog, one per row from `row`.
InputLine* field(Dialog* d, int row, const std::string& label, const std::string& value) {
  // The input line fills columns 18 to 55 and its label columns 2 to 16. The input is made first
  // because the label's constructor takes it as its link.
  auto* input = new InputLine(Rect(18, row, 56, row + 1), 255);
  d->addSubview(input);
  d->addSubview(new Label(Rect(2, row, 17, row + 1), label, input));
  // Selected whole, so that typing replaces it.
  input->setText(value);
  return input;
}

// Writes the left, top, right and bottom edges in the order parseBounds reads them, so an
// untouched field gives back the same rectangle.
std::string boundsText(const Rect& r) {
  return std::to_string(r.a.x) + " " + std::to_string(r.a.y) + " " + std::to_string(r.b.x) + " " +
         std::to_string(r.b.y);
}

bool parseBounds(const std::string& s, Rect& r) {
  int v[4];
  // Four numbers are required; with fewer, `r` is left as it was and the caller keeps the old
  // bounds.
  if (std::sscanf(s.c_str(), "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]) != 4) {
    return false;
  }
  r = Rect(v[0], v[1], v[2], v[3]);
  return true;
}

// Joins the items with a bar between them, the form setItems takes apart again.
std::string itemsText(const ChoiceGroup& g) {
  std::string s;
  for (int i = 0; i < g.itemCount(); ++i) {
    s += (i > 0 ? "|" : "") + std::string(g.itemText(i));
  }
  return s;
}

void setItems(ChoiceGroup& g, const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  // The comparison includes the end of the text, so that a closing bar still yields an item: "a|b"
  // gives a and b, "a|" gives a and an empty item, and empty text gives one empty item.
  while (start <= text.size()) {
    const size_t bar = text.find('|', start);
    items.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) {
      break;
    }
    start = bar + 1;
  }
  // The new collection is complete before the old one is destroyed, and the group takes it over as
  // its own.
  auto* strings = new StringCollection(static_cast<int16_t>(items.size()), 0);
  for (const std::string& item : items) {
    strings->insertAt(strings->count, StringCollection::makeItem(item));
  }
  if (g.strings != nullptr) {
    g.strings->destroy();
  }
  g.strings = strings;
}

// The fields of a control's properties dialog.
struct PropertyFields {
  // These point at views that belong to the properties dialog, so they must not be used once it is
  // destroyed.
  InputLine* text = nullptr;
  InputLine* bounds = nullptr;
  InputLine* options = nullptr;
  InputLine* help = nullptr;
  InputLine* command = nullptr;
  InputLine* length = nullptr;
  InputLine* items = nullptr;
  InputLine* history = nullptr;
  InputLine* link = nullptr;
  CheckBoxes* flags = nullptr;
};

// `target`'s place in tab order `list`, from 1; empty for none.
std::string tabNumber(const std::vector<View*>& list, const View* target) {
  // The search is by pointer. A control without a link passes null, matches nothing and so shows
  // an empty field.
  for (size_t n = 0; n < list.size(); ++n) {
    if (list[n] == target) {
      return std::to_string(n + 1);
    }
  }
  return std::string();
}

// Adds to `d` the fields showing control `v`'s properties, those it lacks empty.
PropertyFields addPropertyFields(Dialog* d, View& v, const std::vector<View*>& list) {
  // At most some of these casts succeed for a given control; the null ones decide below which
  // fields start out empty. The fields are created regardless, so PropertyFields has no null
  // pointers after this call.
  auto* button = dynamic_cast<Button*>(&v);
  auto* text = dynamic_cast<StaticText*>(&v);
  auto* input = dynamic_cast<InputLine*>(&v);
  auto* cluster = dynamic_cast<ChoiceGroup*>(&v);
  auto* history = dynamic_cast<HistoryButton*>(&v);
  auto* label = dynamic_cast<Label*>(&v);
  const std::string shownText = button != nullptr ? button->title
                                : text != nullptr ? text->text
                                                  : "";
  PropertyFields f;
  f.text = field(d, 2, "~T~ext", shownText);
  f.bounds = field(d, 4, "~B~ounds", boundsText(v.bounds()));
  f.options = field(d, 6, "~O~ptions", "0x" + hex16(v.options));
  f.help = field(d, 8, "~H~elp context", std::to_string(v.helpNumber));
  f.command = field(d, 10, "~C~ommand", button != nullptr ? std::to_string(button->command) : "");
  f.length = field(d, 12, "~M~ax length", input != nullptr ? std::to_string(input->maxLength) : "");
  f.items = field(d, 14, "~I~tems (a|b)", cluster != nullptr ? itemsText(*cluster) : "");
  f.history =
      field(d, 16, "Histor~y~ id", history != nullptr ? std::to_string(history->historyId) : "");
  // What a label or history button is tied to, by its place in tab order.
  f.link = field(d, 18, "Lin~k~ (tab no.)",
                 label != nullptr     ? tabNumber(list, label->link)
                 : history != nullptr ? tabNumber(list, history->link)
                                      : "");
  f.flags = new CheckBoxes(Rect(2, 19, 20, 20), makeStringItem("~D~efault", nullptr));
  // The box has a single item, so bit 0 of the value stands for Default.
  f.flags->value = button != nullptr && (button->flags & IsDefault) != 0 ? 1 : 0;
  d->addSubview(f.flags);
  return f;
}

// Gives control `v` the properties of its sort that the fields hold; `linkTarget`
// is the control the link field names, if any.
void applyProperties(View& v, const PropertyFields& f, View* linkTarget) {
  // Fields that do not belong to the control's class are ignored, whatever was typed into them.
  if (auto* button = dynamic_cast<Button*>(&v)) {
    button->title = f.text->text;
    // The present command is the fallback, so an empty or unreadable field changes nothing.
    button->command = static_cast<uint16_t>(number(f.command->text, button->command));
    // Just the default bit is replaced; the button's other flags are kept as the design had them.
    button->flags = static_cast<uint8_t>((button->flags & ~IsDefault) |
                                         ((f.flags->value & 1) != 0 ? IsDefault : 0));
    // Kept in step with the flag, so the button on the screen agrees with what is stored.
    button->amDefault = (button->flags & IsDefault) != 0;
  } else if (auto* text = dynamic_cast<StaticText*>(&v)) {
    text->text = f.text->text;
  }
  if (auto* input = dynamic_cast<InputLine*>(&v)) {
    // Held between 1 and 255: "300" gives 255 and "0" gives 1. Text already in the line is then
    // cut to the new length.
    input->maxLength =
        static_cast<uint16_t>(std::clamp(number(f.length->text, input->maxLength), 1, 255));
    if (input->text.size() > input->maxLength) {
      input->text.resize(input->maxLength);
    }
  }
  if (auto* cluster = dynamic_cast<ChoiceGroup*>(&v)) {
    setItems(*cluster, f.items->text);
  }
  if (auto* history = dynamic_cast<HistoryButton*>(&v)) {
    history->historyId = static_cast<uint16_t>(number(f.history->text, history->historyId));
    // A history button can be tied to an input line and nothing else; another target leaves the
    // old link in place.
    if (auto* line = dynamic_cast<InputLine*>(linkTarget)) {
      history->link = line;
    }
  }
  auto* label = dynamic_cast<Label*>(&v);
  // A label cannot be tied to itself. An empty or unmatched link field leaves the existing tie as
  // it is.
  if (label != nullptr && linkTarget != nullptr && linkTarget != label) {
    label->link = linkTarget;
  }
}

} // namespace

void DesignerApp::editProperties() {
  if (design_ == nullptr || design_->selectedView() == nullptr) {
    return;
  }
  View* v = design_->selectedView();
  auto* d = new Dialog(Rect(0, 0, 60, 21), "Properties: " + controlClass(*v));
  // The list is taken before the dialog runs, so the number typed into the link field refers to
  // the same order as the number shown in it.
  const auto list = design_->controls();
  d->options |= Centered;
  const PropertyFields f = addPropertyFields(d, *v, list);
  d->addSubview(new Button(Rect(36, 19, 46, 21), "O~K~", OkCmd, IsDefault));
  d->addSubview(new Button(Rect(47, 19, 57, 21), "Cancel", CancelCmd, 0));
  f.text->makeCurrent();
  if (runDialog(d) == OkCmd) {
    // An empty field reads as 0, which lies below the first tab number and so means no target.
    const int linkTab = number(f.link->text, 0);
    View* linkTarget = linkTab >= 1 && linkTab <= static_cast<int>(list.size())
                           ? list[static_cast<size_t>(linkTab - 1)]
                           : nullptr;
    Rect r;
    // Unchanged bounds are not set again. Bounds that are refused bring a message, but the other
    // properties are still applied below.
    if (parseBounds(f.bounds->text, r) && r != v->bounds() && !design_->setBounds(r)) {
      tell("\x03The bounds must lie inside the dialog's frame.");
    }
    const int opts = number(f.options->text, v->options);
    const int help = number(f.help->text, v->helpNumber);
    // The changes go through the design in one call, not directly into the control, so that the
    // design knows of them as an edit.
    design_->change([&](View& view) {
      view.options = static_cast<uint16_t>(opts);
      view.helpNumber = static_cast<uint16_t>(help);
      applyProperties(view, f, linkTarget);
    });
  }
  d->destroy();
}

// Edits the title, bounds and help context of the dialog itself; the design is asked to make the
// changes, as it is for a control.
void DesignerApp::editDialogProperties() {
  if (design_ == nullptr) {
    return;
  }
  Dialog* dialog = design_->dialog();
  auto* d = new Dialog(Rect(0, 0, 60, 10), "Dialog properties");
  d->options |= Centered;
  InputLine* titleField = field(d, 2, "~T~itle", dialog->title);
  InputLine* boundsField = field(d, 4, "~B~ounds", boundsText(dialog->bounds()));
  InputLine* helpField = field(d, 6, "~H~elp context", std::to_string(dialog->helpNumber));
  d->addSubview(new Button(Rect(36, 7, 46, 9), "O~K~", OkCmd, IsDefault));
  d->addSubview(new Button(Rect(47, 7, 57, 9), "Cancel", CancelCmd, 0));
  titleField->makeCurrent();
  if (runDialog(d) == OkCmd) {
    design_->setTitle(titleField->text);
    Rect r;
    if (parseBounds(boundsField->text, r)) {
      design_->setDialogBounds(r);
    }
    // The design is asked for its dialog again, since the calls above may have put another in
    // place of the one fetched at the start.
    const int help = number(helpField->text, design_->dialog()->helpNumber);
    // An unchanged number makes no edit, so pressing OK without touching the field leaves nothing
    // extra to undo.
    if (help != design_->dialog()->helpNumber) {
      design_->changeDialog([&](Dialog& shown) { shown.helpNumber = static_cast<uint16_t>(help); });
    }
  }
  d->destroy();
}

// Runs a copy read back from the stored form, so whatever is typed into it leaves the design
// unchanged, and then reports the closing command and the data record.
void DesignerApp::testDialog() {
  if (design_ == nullptr) {
    return;
  }
  // A copy, as a program would load it from the file.
  const std::vector<uint8_t> form = design_->storedForm();
  MemoryStream in(form);
  auto* copy = dynamic_cast<Dialog*>(in.readObject());
  if (copy == nullptr) {
    tell("\x03The dialog cannot be loaded back.");
    return;
  }
  const uint16_t ended = runDialog(copy);
  // The copy is still alive after its modal run, so its record can be sized and filled here from
  // what the user entered.
  std::vector<uint8_t> record(copy->dataLength());
  copy->exportData(record);
  std::string report = "Ended with command " + std::to_string(ended) + "; data record " +
                       std::to_string(record.size()) + " bytes:\r";
  // The fields, backmost control first, each with its bytes.
  size_t at = 0;
  // The views form a ring: starting at the backmost, prev leads forward and finally back to the
  // start, where the loop ends.
  for (View* v = copy->last; v != nullptr;) {
    const uint16_t n = v->dataLength();
    if (n > 0 && v != copy->frame) {
      report += controlClass(*v) + ":";
      // Shows up to 12 bytes of a field and never reads past the end of the record.
      for (size_t i = 0; i < n && i < 12 && at + i < record.size(); ++i) {
        // Room for exactly a space, two digits and the terminator.
        char b[4];
        std::snprintf(b, sizeof b, " %02X", record[at + i]);
        report += b;
      }
      if (n > 12) {
        report += " ...";
      }
      if (auto* line = dynamic_cast<InputLine*>(v)) {
        report += " \"" + line->text + "\"";
      }
      report += "\r";
      // Moves on by the whole field, including bytes that were not shown, so the next control
      // starts at its own data.
      at += n;
    }
    v = v->prev;
    if (v == copy->last) {
      break;
    }
  }
  copy->destroy();
  ++modalDepth_;
  // Typed text may contain percent signs, which the box would read as parameters.
  const std::string shown = plain(report);
  messageBoxInRect(Rect(5, 2, 75, 20), shown, {}, InformationKind | OkButton);
  --modalDepth_;
}

void DesignerApp::showTabOrder() {
  if (design_ == nullptr) {
    return;
  }
  const auto list = design_->controls();
  std::string text;
  // The list stops after 14 controls to suit the box's fixed height; the remainder is given as a
  // count, so 20 controls end with "... 6 more".
  for (size_t i = 0; i < list.size() && i < 14; ++i) {
    const View* v = list[i];
    text += std::to_string(i + 1) + (static_cast<int>(i) == design_->selected() ? "* " : "  ") +
            controlClass(*v);
    std::string shown;
    if (const auto* b = dynamic_cast<const Button*>(v)) {
      shown = b->title;
    } else if (const auto* t = dynamic_cast<const StaticText*>(v)) {
      shown = t->text.substr(0, 24);
    }
    // Control characters become spaces. A carriage return in a static text would otherwise break
    // the listing, which uses it to end its own lines.
    for (char& c : shown) {
      if (static_cast<unsigned char>(c) < 0x20) {
        c = ' ';
      }
    }
    if (!shown.empty()) {
      text += " \"" + shown + "\"";
    }
    // What each label, history button and scroll bar belongs to.
    const View* link = nullptr;
    if (const auto* l = dynamic_cast<const Label*>(v)) {
      link = l->link;
    } else if (const auto* h = dynamic_cast<const HistoryButton*>(v)) {
      link = h->link;
    }
    // The loop does not run without a link. A match adds the tab number of the tied control, for
    // example "-> 3".
    for (size_t k = 0; link != nullptr && k < list.size(); ++k) {
      if (list[k] == link) {
        text += " -> " + std::to_string(k + 1);
      }
    }
    text += "\r";
  }
  if (list.size() > 14) {
    text += "... " + std::to_string(list.size() - 14) + " more\r";
  }
  ++modalDepth_;
  messageBoxInRect(Rect(10, 1, 70, 20), plain(text), {}, InformationKind | OkButton);
  --modalDepth_;
}

void DesignerApp::generateCode() {
  if (design_ == nullptr) {
    tell("\x03Open a dialog first.");
    return;
  }
  const std::string key = document_.at(designIndex_).key;
  // Offers a name made from the key, so "Dialog1" suggests Dialog1.h. Cancelling or clearing the
  // name writes nothing.
  const std::string fileName = askText("Generate C++", "~F~ile", identifierFor(key) + ".h");
  if (fileName.empty()) {
    return;
  }
  // Works on the dialog as it stands in the design, so edits not yet saved to the resource file
  // are included.
  const std::string code = generateDialogCode(*design_->dialog(), key);
  std::string error;
  tell(writeTextFile(fileName, code, error) ? "\x03"
                                              "Written: " +
                                                  plain(fileName)
                                            : "\x03"
                                              "Cannot write " +
                                                  plain(error));
}

} // namespace qv

namespace qv {

// Answers -1 when no menu is open or it has no lines. Otherwise the focus is held to the last
// line, since removing lines can leave it behind the end: focus 5 with three lines left gives 2.
int DesignerApp::menuLine() const {
  if (menuDesign_ == nullptr || menuWindow_ == nullptr) {
    return -1;
  }
  const int n = static_cast<int>(menuDesign_->lines().size());
  return n == 0 ? -1 : std::min<int>(menuWindow_->pane->focused, n - 1);
}

// Brings the list and the preview up to date after an edit and moves the focus to line `i` if
// there is one; a value out of range leaves the focus where it is.
void DesignerApp::selectMenuLine(int i) {
  if (menuWindow_ == nullptr) {
    return;
  }
  const int n = static_cast<int>(menuDesign_->lines().size());
  // The new range has to be known to the pane before an item within it is focused.
  menuWindow_->pane->setRange(n);
  if (i >= 0 && i < n) {
    menuWindow_->pane->focusItem(i);
  }
  menuWindow_->pane->draw();
  refreshMenuPreview();
}

namespace {

// The path to line `selected` (none: -1): the positions of the sub-menu items
// above it in their menus, from the bar down, then its own.
std::vector<int> menuPath(const std::vector<MenuLine>& all, int selected) {
  if (selected < 0) {
    return {};
  }
  int depth = all[static_cast<size_t>(selected)].depth;
  std::vector<int> reversed;
  // Walks back through the flat list. The nearest earlier line that is one level less deep is the
  // parent, so one pass finds the whole chain. For File, Exit, Edit, Undo, Redo with Redo
  // selected, it notes position 1 for Redo, skips Undo, and notes 1 for Edit.
  for (int n = selected; n >= 0 && depth >= 0; --n) {
    const MenuLine& line = all[static_cast<size_t>(n)];
    if (line.depth == depth) {
      int position = 0;
      for (const MenuItem* p = line.menu->items; p != line.item; p = p->next) {
        ++position;
      }
      reversed.push_back(position);
      --depth;
    }
  }
  // The positions were gathered from the selected line up to the bar, so they are turned round
  // here.
  return std::vector<int>(reversed.rbegin(), reversed.rend());
}

// Makes the items along `path` current in `bar` and its drop-downs, opening each
// sub-menu on the path inside `area` of `preview`.
void openMenuPath(Group& preview, MenuBar& bar, const std::vector<int>& path, const Rect& area) {
  MenuView* parent = &bar;
  Menu* menu = bar.menu;
  for (size_t level = 0; menu != nullptr && level < path.size(); ++level) {
    MenuItem* item = menu->items;
    // Steps to the item at the wanted position; if the menu is shorter than the path expects, the
    // item is null and the opening stops.
    for (int k = 0; item != nullptr && k < path[level]; ++k) {
      item = item->next;
    }
    if (item == nullptr) {
      break;
    }
    // Marks the item in its parent, which is how the path shows up in the preview, even on the
    // level where no further box opens.
    parent->current = item;
    // The last item on the path is marked but not opened, so selecting a sub-menu's own line does
    // not show its contents.
    if (item->isSeparator() || !item->opensSubMenu() || item->subMenu == nullptr ||
        level + 1 >= path.size()) {
      break;
    }
    // itemRect is relative to the parent view, so the parent's origin is added to get coordinates
    // in the preview. From the bar, the box opens below the item.
    Rect r = parent->itemRect(item);
    r = Rect(parent->origin.x + r.a.x, parent->origin.y + r.b.y, area.b.x, area.b.y);
    // From a drop-down, the box opens to the right of the item and level with it, so the parent's
    // items stay readable.
    if (level > 0) {
      const Rect at = parent->itemRect(item);
      r = Rect(parent->origin.x + at.b.x, parent->origin.y + at.a.y, area.b.x, area.b.y);
    }
    auto* box = new DropDownMenu(r, item->subMenu, parent);
    preview.addSubview(box);
    parent = box;
    menu = item->subMenu;
  }
}

} // namespace

// Builds the preview from scratch on a copy of the menu. Marks and opened boxes are put on that
// copy, so the design itself is not touched by being shown.
void DesignerApp::refreshMenuPreview() {
  if (preview_ == nullptr || menuDesign_ == nullptr) {
    return;
  }
  // Removes the views of the last preview one at a time until the group is empty.
  while (preview_->last != nullptr) {
    View* v = preview_->last;
    preview_->removeSubview(v);
    v->destroy();
  }
  const auto all = menuDesign_->lines();
  const int selected = menuLine();
  const Rect area = preview_->extent();
  if (StatusLine* status = menuDesign_->statusLine()) {
    // A copy loaded with the selected range's first help context shows its entries.
    const uint16_t keep = status->helpNumber;
    if (selected >= 0 && all[static_cast<size_t>(selected)].range != nullptr) {
      // The help number is changed just long enough to be written into the stored form and is put
      // back right after, so the design keeps its own value.
      status->helpNumber = all[static_cast<size_t>(selected)].range->min;
    }
    const std::vector<uint8_t> form = menuDesign_->storedForm();
    status->helpNumber = keep;
    MemoryStream in(form);
    if (auto* copy = dynamic_cast<StatusLine*>(in.readObject())) {
      // The copy is placed by hand in the bottom row of the preview, so it must not grow or shift
      // with its new owner.
      copy->growMode = 0;
      Rect r(0, area.b.y - 1, area.b.x, area.b.y);
      copy->assignBounds(r);
      preview_->addSubview(copy);
    }
  } else if (menuDesign_->menuBar() != nullptr) {
    const std::vector<uint8_t> form = menuDesign_->storedForm();
    MemoryStream in(form);
    auto* copy = dynamic_cast<MenuBar*>(in.readObject());
    if (copy != nullptr) {
      copy->growMode = 0;
      copy->assignBounds(Rect(0, 0, area.b.x, 1));
      preview_->addSubview(copy);
      // Called after the bar has been placed and inserted, because the boxes are positioned from
      // its origin and items.
      openMenuPath(*preview_, *copy, menuPath(all, selected), area);
    }
  }
  preview_->refresh();
  updateSelectionLine();
}

// Edits the open menu from the keyboard while its list has the focus, and answers whether the key
// was used.
bool DesignerApp::menuKey(Event& e) {
  if (menuDesign_ == nullptr) {
    return false;
  }
  const bool status = menuDesign_->statusLine() != nullptr;
  const int i = menuLine();
  // Starts as the present line, so that undo, redo and removal keep the focus where it was.
  int select = i;
  switch (e.keyCode) {
  // Returns at once, because editMenuLine selects the line and redraws by itself.
  case KbEnter: editMenuLine(); return true;
  case KbIns:
    // The same key adds an entry on a status line and an item in a menu; with Shift it adds a
    // range or a separator.
    select = menuDesign_->insertAfter(i, status ? MenuLineKind::Entry : MenuLineKind::Item);
    break;
  case KbShiftIns:
    select = menuDesign_->insertAfter(i, status ? MenuLineKind::Range : MenuLineKind::Separator);
    break;
  case KbF4:
    // A status line has no sub-menus, so the key is passed on unused.
    if (status) {
      return false;
    }
    select = menuDesign_->insertAfter(i, MenuLineKind::SubMenu);
    break;
  case KbDel:
    if (!menuDesign_->remove(i)) {
      // Nothing was removed, so nothing needs redrawing, but the key still counts as used.
      return true;
    }
    break;
  case KbCtrlPgUp: select = menuDesign_->move(i, -1); break;
  case KbCtrlPgDn: select = menuDesign_->move(i, 1); break;
  default:
    if (e.charCode() == CtrlZ) {
      menuDesign_->undo();
    } else if (e.charCode() == CtrlY) {
      menuDesign_->redo();
    } else {
      return false;
    }
  }
  // A negative answer from inserting or moving names no line, so the focus stays on the line it
  // was on.
  selectMenuLine(select >= 0 ? select : i);
  updateSelectionLine();
  return true;
}

void DesignerApp::editMenuLine() {
  const int i = menuLine();
  if (menuDesign_ == nullptr || i < 0) {
    return;
  }
  const MenuLine line = menuDesign_->lines()[static_cast<size_t>(i)];
  // A separator has no properties, so no dialog is opened for it.
  if (line.item != nullptr && line.item->isSeparator()) {
    return;
  }
  auto* d = new Dialog(Rect(0, 0, 60, 17), "Properties");
  d->options |= Centered;
  InputLine* textField = nullptr;
  InputLine* paramField = nullptr;
  InputLine* keyField = nullptr;
  InputLine* commandField = nullptr;
  InputLine* helpField = nullptr;
  CheckBoxes* disabled = nullptr;
  // A line is an item, a status entry or a range, and the dialog shows the fields of that sort.
  // Pointers for fields not shown stay null, so the code after OK has to branch in the same way.
  if (line.item != nullptr) {
    const MenuItem& m = *line.item;
    textField = field(d, 2, "~T~ext", m.name);
    paramField = field(d, 4, "~K~ey text", m.param);
    keyField = field(d, 6, "Key ~c~ode", "0x" + hex16(m.keyCode));
    commandField = field(d, 8, "C~o~mmand", std::to_string(m.command));
    helpField = field(d, 10, "~H~elp context", std::to_string(m.helpContext));
    disabled = new CheckBoxes(Rect(2, 12, 20, 13), makeStringItem("~D~isabled", nullptr));
    disabled->value = m.disabled ? 1 : 0;
    d->addSubview(disabled);
  } else if (line.entry != nullptr) {
    textField = field(d, 2, "~T~ext", line.entry->text);
    keyField = field(d, 6, "Key ~c~ode", "0x" + hex16(line.entry->keyCode));
    commandField = field(d, 8, "C~o~mmand", std::to_string(line.entry->command));
  } else {
    textField = field(d, 2, "~F~rom context", std::to_string(line.range->min));
    // For a range the first two fields hold its lower and upper help context, in the places used
    // by an item's text and key text.
    paramField = field(d, 4, "~T~o context", std::to_string(line.range->max));
  }
  d->addSubview(new Button(Rect(36, 14, 46, 16), "O~K~", OkCmd, IsDefault));
  d->addSubview(new Button(Rect(47, 14, 57, 16), "Cancel", CancelCmd, 0));
  textField->makeCurrent();
  if (runDialog(d) == OkCmd) {
    if (line.item != nullptr) {
      // The present values serve as fallbacks, so a number field that is empty or cannot be read
      // leaves its value unchanged.
      menuDesign_->setItem(i, textField->text, paramField->text,
                           static_cast<uint16_t>(number(keyField->text, line.item->keyCode)),
                           static_cast<uint16_t>(number(commandField->text, line.item->command)),
                           static_cast<uint16_t>(number(helpField->text, line.item->helpContext)),
                           (disabled->value & 1) != 0);
    } else if (line.entry != nullptr) {
      menuDesign_->setEntry(i, textField->text,
                            static_cast<uint16_t>(number(keyField->text, line.entry->keyCode)),
                            static_cast<uint16_t>(number(commandField->text, line.entry->command)));
    } else {
      menuDesign_->setRange(i, static_cast<uint16_t>(number(textField->text, line.range->min)),
                            static_cast<uint16_t>(number(paramField->text, line.range->max)));
    }
  }
  d->destroy();
  // Done after Cancel too; the line keeps its index, as editing its properties does not move it.
  selectMenuLine(i);
  updateSelectionLine();
}

} // namespace qv
