// The base view: a rectangle of character cells that draws itself, reacts to
// events and lives inside a Group. This header holds the view's fields and flag
// words, its virtual operations, the command codes and
// globals of the view system, and the enabled-command set.
//
// A view never paints the screen itself: its `draw` hands rows of cells to the
// write operations (writeCells, writeRepeated, writeText), which clip them
// against owners and siblings on the way to the screen. A view that is not
// inserted quietly does less: no drawing, no events fetched, posts dropped.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include <quillview/devices/BaseObject.h>
#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/Event.h>
#include <quillview/devices/Geometry.h>
#include <quillview/objects/TypeIds.h>
#include <quillview/views/CommandSet.h>
#include <quillview/views/Palette.h>

namespace qv {

class Group;
class Stream;
class View;

// State flags (`View::state`).
constexpr uint16_t Visible = 0x0001;
constexpr uint16_t CursorShown = 0x0002;
constexpr uint16_t CursorBlock = 0x0004;
constexpr uint16_t Shadowed = 0x0008;
constexpr uint16_t Active = 0x0010;
constexpr uint16_t Selected = 0x0020;
constexpr uint16_t Focused = 0x0040;
constexpr uint16_t Dragging = 0x0080;
constexpr uint16_t Disabled = 0x0100;
constexpr uint16_t Modal = 0x0200;
constexpr uint16_t Exposed = 0x0800;
// The state bits a stored view keeps: the owner chain manages the others.
constexpr uint16_t StoredStateMask = 0xF78F;

// Option flags (`View::options`).
constexpr uint16_t Selectable = 0x0001;
constexpr uint16_t TopSelect = 0x0002;
constexpr uint16_t FirstClick = 0x0004;
constexpr uint16_t Framed = 0x0008;
constexpr uint16_t PreProcess = 0x0010;
constexpr uint16_t PostProcess = 0x0020;
constexpr uint16_t Buffered = 0x0040;
constexpr uint16_t Tileable = 0x0080;
constexpr uint16_t CenterX = 0x0100;
constexpr uint16_t CenterY = 0x0200;
constexpr uint16_t Centered = CenterX | CenterY;

// Grow modes (`View::growMode`).
constexpr uint8_t TrackLeft = 0x01;
constexpr uint8_t TrackTop = 0x02;
constexpr uint8_t TrackRight = 0x04;
constexpr uint8_t TrackBottom = 0x08;
constexpr uint8_t TrackProportional = 0x10;
constexpr uint8_t TrackAll = TrackLeft | TrackTop | TrackRight | TrackBottom;

// Drag modes (`View::dragMode`, `trackDrag`).
constexpr uint8_t MoveByDrag = 0x01;
constexpr uint8_t ResizeByDrag = 0x02;
constexpr uint8_t KeepLeftIn = 0x10;
constexpr uint8_t KeepTopIn = 0x20;
constexpr uint8_t KeepRightIn = 0x40;
constexpr uint8_t KeepBottomIn = 0x80;
constexpr uint8_t KeepAllIn = KeepLeftIn | KeepTopIn | KeepRightIn | KeepBottomIn;

// Commands of the view system and the application.
constexpr uint16_t ValidityCheckCmd = 0;
constexpr uint16_t QuitCmd = 1;
constexpr uint16_t CloseCmd = 4;
constexpr uint16_t ZoomCmd = 5;
constexpr uint16_t ResizeCmd = 6;
constexpr uint16_t NextCmd = 7;
constexpr uint16_t PrevCmd = 8;
constexpr uint16_t CancelCmd = 11;
constexpr uint16_t FocusGainedCmd = 50;
constexpr uint16_t FocusLostCmd = 51;
constexpr uint16_t CommandsChangedCmd = 52;
constexpr uint16_t ScrollBarMovedCmd = 53;
constexpr uint16_t ScrollBarClickedCmd = 54;
constexpr uint16_t SelectNumberedCmd = 55;
constexpr uint16_t ItemChosenCmd = 56;

// The help context a view answers while it is being dragged.
constexpr uint16_t DraggingHelpContext = 1;

// The enabled set at program start: everything but the window commands 4 to 8.
constexpr CommandSet initialCommands() {
  CommandSet s = CommandSet::full();
  for (uint16_t c = CloseCmd; c <= PrevCmd; ++c) {
    s.remove(c);
  }
  return s;
}

// Pending peer-reference fixups of the group being loaded (internal to the loader).
class PeerFixupTable;

// Globals of the view system (one set per program).
extern CommandSet currentCommands;         // enabled commands
extern bool commandSetChanged;             // set when currentCommands really changed
extern View* modalTopView;                 // the view run by the innermost execModal
extern Point shadowSize;                   // (2, 1); the application sets it from the screen mode
extern uint8_t shadowAttr;                 // 0x08
extern bool showMarkers;                   // marker characters for monochrome screens
extern uint8_t errorAttr;                  // 0xCF: a colour that cannot be mapped
extern Point minWindowSize;                // (16, 6)
extern uint16_t positionalEvents;          // 0x002F: routed to the view under the mouse
extern uint16_t focusedEvents;             // 0x0110: pre-process, current, post-process
extern std::array<uint8_t, 6> markerChars; // 0xAF 0xAE 0x1A 0x1B 0x20 0x20
extern Group* loadingOwner;                // group whose subviews are being stored or loaded
extern PeerFixupTable* peerFixups;         // fixups of the group being loaded, or none

class View : public BaseObject {
public:
  // All fields zero, then state Visible, bounds, drag mode KeepTopIn, event mask 0x0111.
  explicit View(const Rect& bounds);
  // Reads the 22-byte stored form; the view is not inserted anywhere.
  explicit View(Stream& s);

  // --- Virtual operations. ---
  // Hides the view, takes it out of its owner and frees it.
  void destroy() override;
  // The bounds to take after the owner's size changed by `delta` (owner holds the new size).
  virtual void computeBounds(Rect& r, Point delta);
  // Takes bounds `r` and redraws.
  virtual void applyBounds(const Rect& r);
  // Bytes exportData writes and importData reads.
  //
  // A dialog's record is its controls' records one after another, in the order
  // the controls were inserted, with no gaps; views without data (labels, static
  // texts, buttons, scroll bars) take none. Lay it out as a packed C++ struct with
  // one field per data control, each exactly as large as that control's
  // dataLength(), and check it with a static_assert on the struct's size against
  // the sum of those lengths (padding or a field of the wrong size then fails to
  // compile). The controls' lengths:
  //   InputLine(maxLength n)   uint8_t[n + 1]: the length byte, then the characters
  //   CheckBoxes, RadioButtons uint16_t
  //   ListBox                  ListBoxDataLength bytes: the list, the focused item
  //   Memo                     uint16_t length, then bufferSize bytes
  // Hand the struct over with recordBytes(record) (examples/dialog_record.cpp); a
  // record shorter than the dialog's dataLength() is neither read nor written.
  virtual uint16_t dataLength();
  // Fills the view with blanks in colour 1.
  virtual void draw();
  // Ends the innermost modal loop with `command`.
  virtual void finishModal(uint16_t command);
  // Runs a modal loop; a plain view answers CancelCmd at once.
  virtual uint16_t runModal();
  // Writes the view's data into the first dataLength() bytes of `rec`; a shorter
  // record is left as it is.
  virtual void exportData(std::span<uint8_t> rec);
  // The next event, through the owner chain; unchanged without owner.
  virtual void fetchEvent(Event& e);
  // 1 while dragging, else helpNumber.
  virtual uint16_t helpContext();
  // The view's palette; none passes colour indexes on unchanged.
  virtual Palette palette() const;
  // A click on a selectable, unselected view selects it.
  virtual void onEvent(Event& e);
  // Hands `e` back to the main loop's pending event; dropped without owner.
  virtual void postEvent(const Event& e);
  // Takes the view's data from the first dataLength() bytes of `rec`; a shorter
  // record is ignored.
  virtual void importData(std::span<const uint8_t> rec);
  // Sets or clears `flag` in state, with the side effects of single flags.
  virtual void changeState(uint16_t flag, bool on);
  // The smallest and largest size the view may take.
  virtual void sizeRange(Point& min, Point& max);
  // Whether the view agrees to `command` (closing, quitting, ValidityCheckCmd).
  virtual bool validate(uint16_t command);
  // Places the hardware cursor where the focused view wants it, or hides it.
  virtual void placeCursor();

  // Writes the stored form (type id excluded); the state word is masked with 0xF78F.
  virtual void store(Stream& s) const;

  // --- Geometry. ---
  void assignBounds(const Rect& r);
  Rect bounds() const;
  Rect extent() const;
  // The part of the view its owner lets it show, in own coordinates.
  Rect clipRect() const;
  // Moves/resizes to r (clamped in place to sizeRange); repairs what was uncovered.
  void relocate(Rect& r);
  void relocate(const Rect& r);
  void moveOrigin(int x, int y);
  Point toLocal(Point p) const;
  Point toGlobal(Point p) const;
  // Whether screen position p lies in the view.
  bool coversPoint(Point p) const;

  // --- Visibility, cursor, selection. ---
  void show();
  void hide();
  void cursorOn();
  void cursorOff();
  void setBlockCursor();
  void setNormalCursor();
  void moveCursor(int x, int y);
  void refreshCursor();
  void makeCurrent();
  void bringToFront();
  // Moves the view just in front of `target` among its siblings (none = behind all).
  void placeBefore(View* target);
  // The sibling behind this one, none for the owner's backmost subview.
  View* nextSibling() const;
  // The view running the innermost modal loop: modalTopView, else this view or
  // the nearest owner that is Modal; none if there is none.
  View* modalTop();

  // --- Events. ---
  // Marks `e` handled: what := NoEvent, info := this view.
  void consumeEvent(Event& e);
  // Fetches until an event of `mask` or a release; false on the release.
  bool awaitMouse(Event& e, uint16_t mask);
  // Fetches until a key press.
  void awaitKey(Event& e);

  // --- The enabled-command set. ---
  static bool isCommandEnabled(uint16_t command);
  static void allowCommands(const CommandSet& s);
  static void forbidCommands(const CommandSet& s);
  static void replaceCommands(const CommandSet& s);
  static void copyCommands(CommandSet& s);
  static void allowCommand(uint16_t command) { allowCommands(CommandSet{command}); }
  static void forbidCommand(uint16_t command) { forbidCommands(CommandSet{command}); }

  // --- Dragging (mouse when `e` is a MousePress, keyboard otherwise). ---
  void trackDrag(Event& e, uint8_t mode, const Rect& limits, Point minSize, Point maxSize);

  // --- Output. Coordinates are the view's own; the writer clips. ---
  // The screen attribute of colour `index`, mapped through this view and every owner.
  uint8_t mapColour(uint8_t index) const;
  // Maps both bytes of a normal/highlight pair (a 0 high byte stays 0).
  uint16_t colourPair(uint16_t pair) const;
  // h rows of w cells, row r taken from cells + r * w.
  void writeCells(int x, int y, int w, int h, const Cell* cells);
  void writeCells(int x, int y, int w, int h, const DrawBuffer& cells) {
    writeCells(x, y, w, h, cells.data());
  }
  // The same w cells on each of h rows.
  void writeRepeated(int x, int y, int w, int h, const Cell* cells);
  void writeRepeated(int x, int y, int w, int h, const DrawBuffer& cells) {
    writeRepeated(x, y, w, h, cells.data());
  }
  // One row of `text` by the text rule (UTF-8; at most a screen row) in colour index `colour`.
  void writeText(int x, int y, std::string_view text, uint8_t colour);
  // Whether any cell of the view can reach the screen or a cache buffer.
  bool isExposed() const;
  // draw() if exposed, then refreshCursor().
  void refresh();
  void hideDrawn(View* last);
  void showDrawn(View* last);
  // Redraws the siblings behind this view, from the next one up to `last`, inside r.
  void redrawBeneath(const Rect& r, View* last);
  void redrawUnderView(bool withShadow, View* last);

  // --- References between siblings of a stored group (by index). ---
  // Reads an index and arranges for `ref` to point at that sibling once the
  // group is loaded; none now, and none for an index the group does not have
  // or a sibling of another class.
  template <class T> static void readPeerRef(Stream& s, T*& ref) {
    ref = nullptr;
    addPeerFixup(readPeerIndex(s), &ref,
                 [](void* slot, View* v) { *static_cast<T**>(slot) = dynamic_cast<T*>(v); });
  }
  static void writePeerRef(Stream& s, const View* v);

  // --- Fields. ---
  Group* owner = nullptr;
  View* next = nullptr;
  // The way back round the owner's ring, kept by the group beside `next`, so that
  // finding the view in front of another needs no walk.
  View* prev = nullptr;
  Point origin;
  Point size;
  Point cursor;
  uint8_t growMode = 0;
  uint8_t dragMode = 0;
  uint16_t helpNumber = 0;
  uint16_t state = 0;
  uint16_t options = 0;
  uint16_t eventMask = 0;

  // What the grow arithmetic keeps between resizes of the owner; never stored. A
  // view that still has the bounds it was last given is placed from where it
  // started (`base`, when the owner had `baseOwnerSize`), so an owner shrunk to a
  // few cells and grown back gives every view its bounds again: nothing is lost to
  // clamping or to rounding on the way. A view moved or resized meanwhile, or one
  // whose owner changed size some other way, starts afresh from its bounds.
  struct GrowAnchor {
    Rect base;
    Point baseOwnerSize;
    Rect given;
    Point givenOwnerSize;
    bool set = false;
  };
  GrowAnchor growAnchor;

private:
  using PeerAssign = void (*)(void* slot, View* v);
  static uint16_t readPeerIndex(Stream& s);
  static void addPeerFixup(uint16_t index, void* slot, PeerAssign assign);
  void applyDrag(Point p, Point s, uint8_t mode, const Rect& limits, Point minSize, Point maxSize);
};

// Delivers (what, command, info) to `receiver`'s onEvent at once; answers the
// handler that consumed it (its info), or none when nobody did or receiver is none.
// The bytes of a dialog record laid out as a struct (see dataLength).
template <class Record> std::span<uint8_t> recordBytes(Record& record) {
  static_assert(std::is_trivially_copyable_v<Record>, "a record is plain bytes");
  return {reinterpret_cast<uint8_t*>(&record), sizeof record};
}
template <class Record> std::span<const uint8_t> recordBytes(const Record& record) {
  static_assert(std::is_trivially_copyable_v<Record>, "a record is plain bytes");
  return {reinterpret_cast<const uint8_t*>(&record), sizeof record};
}

void* sendMessage(View* receiver, uint16_t what, uint16_t command, void* info);
// The same with a number as info.
void* sendMessage(View* receiver, uint16_t what, uint16_t command, int32_t info);

} // namespace qv
