// The base view: geometry, state changes and their side effects, the cursor,
// events, the enabled-command set, dragging and the stored form. The output
// path (mapColour, the cell writer, exposure and redraws) is in ViewWriter.cpp.
#include <quillview/views/View.h>

#include <algorithm>

#include <quillview/devices/Screen.h>
#include <quillview/devices/host/Host.h>
#include <quillview/devices/host/ScreenLimits.h>
#include <quillview/objects/Stream.h>
#include <quillview/views/Group.h>
#include <quillview/views/PeerFixupTable.h>

namespace qv {

CommandSet currentCommands = initialCommands();
// A latch: the three setters below raise it and none of them lowers it, so two changes that cancel
// out still leave it true.
bool commandSetChanged = false;
View* modalTopView = nullptr;
Point shadowSize{2, 1};
uint8_t shadowAttr = 0x08;
bool showMarkers = false;
uint8_t errorAttr = 0xCF;
Point minWindowSize{16, 6};
uint16_t positionalEvents = 0x002F; // the mouse kinds and the wheel
uint16_t focusedEvents = 0x0110;
std::array<uint8_t, 6> markerChars{0xAF, 0xAE, 0x1A, 0x1B, 0x20, 0x20};
// While this is null, writePeerRef stores 0 and addPeerFixup ignores its slot, so it has to be set
// both when a group is stored and when it is loaded.
Group* loadingOwner = nullptr;
PeerFixupTable* peerFixups = nullptr;

namespace {

// The cursor shape that hides the cursor.
constexpr uint16_t HiddenCursorShape = 0x2000;

// Unlike std::clamp, this stays defined when lo exceeds hi, which can happen when an owner is
// smaller than a view's minimum size; a v below lo then gives lo.
int clampSize(int v, int lo, int hi) {
  if (v < lo) {
    return lo;
  }
  if (v > hi) {
    return hi;
  }
  return v;
}

// Moves edge `c` by the owner's change d of extent s (the new extent), or scales it.
int16_t trackEdge(int c, int s, int d, bool proportional) {
  if (!proportional) {
    return static_cast<int16_t>(c + d);
  }
  // The owner's extent before the change. Growing from 80 to 100 takes an edge at 40 to (40 * 100
  // + 40) / 80 = 50, where the added half rounds to the nearest; without proportional tracking it
  // would go to 60.
  int old = s - d;
  if (old == 0) {
    // An owner that had no extent gives no proportion to keep.
    return static_cast<int16_t>(c + d);
  }
  // Signed division truncates toward zero, as the layout rule wants.
  return static_cast<int16_t>((c * s + old / 2) / old);
}

void hideCursor() { host()->setCursorShape(HiddenCursorShape); }

} // namespace

View::View(const Rect& bounds) {
  // The fields are set directly, since there is no owner yet and a virtual call made here would
  // not reach a derived class.
  state = Visible;
  assignBounds(bounds);
  dragMode = KeepTopIn;
  helpNumber = 0;
  eventMask = 0x0111;
}

View::View(Stream& s) {
  origin.x = s.readI16();
  origin.y = s.readI16();
  size.x = s.readI16();
  size.y = s.readI16();
  cursor.x = s.readI16();
  cursor.y = s.readI16();
  growMode = s.readU8();
  dragMode = s.readU8();
  helpNumber = s.readU16();
  // The owner chain grants Active, Selected, Focused and Exposed; a stream cannot.
  state = static_cast<uint16_t>(s.readU16() & StoredStateMask);
  options = s.readU16();
  eventMask = s.readU16();
}

void View::store(Stream& s) const {
  s.writeI16(origin.x);
  s.writeI16(origin.y);
  s.writeI16(size.x);
  s.writeI16(size.y);
  s.writeI16(cursor.x);
  s.writeI16(cursor.y);
  s.writeU8(growMode);
  s.writeU8(dragMode);
  s.writeU16(helpNumber);
  s.writeU16(static_cast<uint16_t>(state & StoredStateMask));
  s.writeU16(options);
  s.writeU16(eventMask);
}

void View::destroy() {
  // Hiding comes first because it needs the owner, both to redraw what the view covered and to
  // choose the current subview again.
  hide();
  if (owner != nullptr) {
    owner->removeSubview(this);
  }
  BaseObject::destroy();
}

// --- Virtual operations ------------------------------------------------------

void View::computeBounds(Rect& r, Point delta) {
  const Point ownerSize = owner != nullptr ? owner->size : Point(0, 0);
  GrowAnchor& g = growAnchor;
  // Scaling starts from an anchor kept over several calls, so rounding does not add up: an edge at
  // 41 in an owner 80 wide goes to 5 at width 10 and back to 41 at 80, where scaling the 5 would
  // give 40. A new anchor is taken when the view's bounds or the owner's former size differ from
  // what the last call left.
  if (!g.set || g.given != bounds() || g.givenOwnerSize != ownerSize - delta) {
    g.base = bounds();
    g.baseOwnerSize = ownerSize - delta;
    g.set = true;
  }
  // The whole change since the start, in one step.
  r = g.base;
  const Point d = ownerSize - g.baseOwnerSize;
  const bool proportional = (growMode & TrackProportional) != 0;
  if (growMode & TrackLeft) {
    r.a.x = trackEdge(r.a.x, ownerSize.x, d.x, proportional);
  }
  if (growMode & TrackRight) {
    r.b.x = trackEdge(r.b.x, ownerSize.x, d.x, proportional);
  }
  if (r.b.x - r.a.x > static_cast<int>(MaxScreenWidth)) {
    r.b.x = static_cast<int16_t>(r.a.x + MaxScreenWidth);
  }
  if (growMode & TrackTop) {
    r.a.y = trackEdge(r.a.y, ownerSize.y, d.y, proportional);
  }
  if (growMode & TrackBottom) {
    r.b.y = trackEdge(r.b.y, ownerSize.y, d.y, proportional);
  }
  Point min;
  Point max;
  sizeRange(min, max);
  // The size limits move the right and bottom edges; the top left corner stays where tracking put
  // it.
  r.b.x = static_cast<int16_t>(r.a.x + clampSize(r.b.x - r.a.x, min.x, max.x));
  r.b.y = static_cast<int16_t>(r.a.y + clampSize(r.b.y - r.a.y, min.y, max.y));
  // Records what the caller is expected to apply; if the view gets other bounds, the next call
  // starts a new anchor.
  g.given = r;
  g.givenOwnerSize = ownerSize;
}

void View::applyBounds(const Rect& r) {
  assignBounds(r);
  refresh();
}

uint16_t View::dataLength() { return 0; }

void View::draw() {
  DrawBuffer row;
  const int chunk = static_cast<int>(DrawBuffer::size());
  row.putRepeated(0, ' ', static_cast<uint8_t>(colourPair(1)), static_cast<uint16_t>(chunk));
  // A loaded view may be wider than one buffer: the row goes out one buffer's
  // width at a time, so no cell beyond the buffer is ever read.
  for (int x = 0; x < size.x; x += chunk) {
    writeRepeated(x, 0, std::min(chunk, size.x - x), size.y, row);
  }
}

void View::finishModal(uint16_t command) {
  View* p = modalTop();
  // A plain view that is itself the modal top has no loop to end.
  if (p != nullptr && p != this) {
    p->finishModal(command);
  }
}

uint16_t View::runModal() { return CancelCmd; }

void View::exportData(std::span<uint8_t>) {}

void View::fetchEvent(Event& e) {
  if (owner != nullptr) {
    owner->fetchEvent(e);
  }
}

uint16_t View::helpContext() { return (state & Dragging) ? DraggingHelpContext : helpNumber; }

Palette View::palette() const { return Palette(); }

void View::onEvent(Event& e) {
  // A press on a selectable view that is not yet selected makes it current. Without FirstClick the
  // press is used up by that, so a derived onEvent that calls this first then sees NoEvent and
  // does not act on the click.
  if (e.what == MousePress && (state & (Selected | Disabled)) == 0 && (options & Selectable)) {
    makeCurrent();
    if ((options & FirstClick) == 0) {
      consumeEvent(e);
    }
  }
}

void View::postEvent(const Event& e) {
  if (owner != nullptr) {
    owner->postEvent(e);
  }
}

void View::importData(std::span<const uint8_t>) {}

void View::changeState(uint16_t flag, bool on) {
  if (on) {
    state |= flag;
  } else {
    state &= static_cast<uint16_t>(~flag);
  }
  if (owner == nullptr) {
    return;
  }
  // The switch compares the whole value, so a call with several flags joined sets the bits but
  // runs none of these side effects; pass one flag at a time to get them.
  switch (flag) {
  case Visible:
    if (owner->state & Exposed) {
      changeState(Exposed, on);
    }
    if (on) {
      showDrawn(nullptr);
    } else {
      hideDrawn(nullptr);
    }
    if (options & Selectable) {
      owner->resetCurrentSubview();
    }
    break;
  case CursorShown:
  case CursorBlock: refreshCursor(); break;
  case Shadowed: redrawUnderView(true, nullptr); break;
  case Focused:
    // placeCursor is called directly because refreshCursor does nothing once Focused is cleared,
    // and the cursor would stay on the screen.
    placeCursor();
    sendMessage(owner, BroadcastEvent, on ? FocusGainedCmd : FocusLostCmd, this);
    break;
  default: break;
  }
}

void View::sizeRange(Point& min, Point& max) {
  min = Point(0, 0);
  max = owner != nullptr ? owner->size : Point(0x7FFF, 0x7FFF);
}

bool View::validate(uint16_t) { return true; }

void View::placeCursor() {
  constexpr uint16_t wanted = Visible | CursorShown | Focused;
  if ((state & wanted) != wanted) {
    hideCursor();
    return;
  }
  int x = cursor.x;
  int y = cursor.y;
  const View* v = this;
  for (;;) {
    // Tested again at each level, so a cursor inside the view but cut off by an owner's edge is
    // hidden too.
    if (y < 0 || y >= v->size.y || x < 0 || x >= v->size.x) {
      hideCursor();
      return;
    }
    x += v->origin.x;
    y += v->origin.y;
    const Group* g = v->owner;
    if (g == nullptr) {
      break;
    }
    if ((g->state & Visible) == 0) {
      hideCursor();
      return;
    }
    // Subviews listed ahead of v lie in front of it, and a visible one over the cell hides the
    // cursor. The walk stops at v because those behind cannot cover it.
    for (const View* p = g->firstSubview(); p != v && p != nullptr; p = p->next) {
      if ((p->state & Visible) && p->bounds().contains(Point(x, y))) {
        hideCursor();
        return;
      }
    }
    v = g;
  }
  host()->setCursorPosition(static_cast<int16_t>(x), static_cast<int16_t>(y));
  uint16_t shape = cursorLines;
  if (state & CursorBlock) {
    // Keeps the low byte and clears the high one: 0x0607 becomes 0x0007. A low byte of zero also
    // gives 0x0007.
    uint16_t end = shape & 0xFF;
    shape = end == 0 ? 0x0007 : end;
  }
  host()->setCursorShape(shape);
}

// --- Geometry ----------------------------------------------------------------

void View::assignBounds(const Rect& r) {
  origin = r.a;
  size = r.b - r.a;
}

Rect View::bounds() const { return Rect(origin, origin + size); }

Rect View::extent() const { return Rect(0, 0, size.x, size.y); }

Rect View::clipRect() const {
  Rect r = bounds();
  if (owner != nullptr) {
    // Done before the move, while both rectangles are in the owner's coordinates. For a view at
    // column 10 and a clip starting at column 15, the result starts at local column 5.
    r.intersect(owner->clip);
  }
  r.move(-origin.x, -origin.y);
  return r;
}

void View::relocate(Rect& r) {
  Point min;
  Point max;
  sizeRange(min, max);
  // r belongs to the caller, who thus gets back the size really used.
  r.b.x = static_cast<int16_t>(r.a.x + clampSize(r.b.x - r.a.x, min.x, max.x));
  r.b.y = static_cast<int16_t>(r.a.y + clampSize(r.b.y - r.a.y, min.y, max.y));
  Rect old = bounds();
  if (r == old) {
    return;
  }
  applyBounds(r);
  if (owner != nullptr && (state & Visible)) {
    if (state & Shadowed) {
      // A shadow falls outside the bounds, so the area takes in the old and the new place and is
      // then grown by shadowSize. Without a shadow the old place is enough, as applyBounds has
      // redrawn the view at the new one.
      old.unite(r);
      old.b += shadowSize;
    }
    redrawBeneath(old, nullptr);
  }
}

void View::relocate(const Rect& r) {
  Rect copy = r;
  relocate(copy);
}

void View::moveOrigin(int x, int y) { relocate(Rect(x, y, x + size.x, y + size.y)); }

Point View::toLocal(Point p) const {
  for (const View* v = this; v != nullptr; v = v->owner) {
    p -= v->origin;
  }
  return p;
}

Point View::toGlobal(Point p) const {
  for (const View* v = this; v != nullptr; v = v->owner) {
    p += v->origin;
  }
  return p;
}

bool View::coversPoint(Point p) const { return extent().contains(toLocal(p)); }

// --- Visibility, cursor, selection -------------------------------------------

void View::show() {
  if ((state & Visible) == 0) {
    changeState(Visible, true);
  }
}

void View::hide() {
  if (state & Visible) {
    changeState(Visible, false);
  }
}

void View::cursorOn() { changeState(CursorShown, true); }
void View::cursorOff() { changeState(CursorShown, false); }
void View::setBlockCursor() { changeState(CursorBlock, true); }
void View::setNormalCursor() { changeState(CursorBlock, false); }

void View::moveCursor(int x, int y) {
  cursor = Point(x, y);
  refreshCursor();
}

void View::refreshCursor() {
  if (state & Focused) {
    placeCursor();
  }
}

void View::makeCurrent() {
  if (options & TopSelect) {
    bringToFront();
  } else if (owner != nullptr) {
    owner->setCurrentSubview(this, NormalSelect);
  }
}

void View::bringToFront() {
  if (owner != nullptr) {
    placeBefore(owner->firstSubview());
  }
}

void View::placeBefore(View* target) {
  // A target equal to the next sibling means the view already stands right in front of it. A null
  // target means the back of the list.
  if (owner == nullptr || target == this || target == nextSibling()) {
    return;
  }
  if (target != nullptr && target->owner != owner) {
    return;
  }
  Group* g = owner;
  if ((state & Visible) == 0) {
    g->unlink(this);
    g->link(this, target);
    return;
  }
  View* last = nextSibling();
  // The backmost view can only move forward: the walk would not tell the
  // directions apart when there is nothing behind it.
  if (last != nullptr) {
    // Walking back from target meets the old next sibling when the view is moving forward. With A
    // B C D from front to back, putting C before A finds D; putting B before D does not find C, so
    // last becomes target, which marks a backward move.
    View* p = target;
    while (p != nullptr && p != last) {
      p = p->nextSibling();
    }
    if (p == nullptr) {
      last = target;
    }
  }
  // Cleared directly instead of through changeState, to keep its side effects out of the
  // relinking.
  state &= static_cast<uint16_t>(~Visible);
  if (last == target) {
    // A view moving back uncovers siblings, which is handled while it still has its old place in
    // the list; one moving forward is drawn after relinking, from its new place.
    hideDrawn(last);
  }
  g->unlink(this);
  g->link(this, target);
  state |= Visible;
  if (last != target) {
    showDrawn(last);
  }
  if (options & Selectable) {
    g->resetCurrentSubview();
  }
}

View* View::nextSibling() const {
  if (owner == nullptr || owner->last == this) {
    return nullptr;
  }
  return next;
}

View* View::modalTop() {
  if (modalTopView != nullptr) {
    return modalTopView;
  }
  for (View* v = this; v != nullptr; v = v->owner) {
    if (v->state & Modal) {
      return v;
    }
  }
  return nullptr;
}

// --- Events --------------------------------------------------------------------

void View::consumeEvent(Event& e) {
  // Leaving this view in infoPtr lets sendMessage return who took the message; the event's own
  // info is overwritten.
  e.what = NoEvent;
  e.message.infoPtr = this;
}

bool View::awaitMouse(Event& e, uint16_t mask) {
  do {
    // Events outside the mask are dropped, and the last one fetched stays in e for the caller. A
    // release ends the wait whatever the mask.
    fetchEvent(e);
  } while ((e.what & (mask | MouseRelease)) == 0);
  return e.what != MouseRelease;
}

void View::awaitKey(Event& e) {
  do {
    fetchEvent(e);
  } while (e.what != KeyPress);
}

void* sendMessage(View* receiver, uint16_t what, uint16_t command, void* info) {
  if (receiver == nullptr) {
    return nullptr;
  }
  Event e = Event::ofMessage(what, command, info);
  receiver->onEvent(e);
  return e.what == NoEvent ? e.message.infoPtr : nullptr;
}

void* sendMessage(View* receiver, uint16_t what, uint16_t command, int32_t info) {
  if (receiver == nullptr) {
    return nullptr;
  }
  Event e;
  e.what = what;
  e.message.command = command;
  e.message.infoLong = info;
  receiver->onEvent(e);
  return e.what == NoEvent ? e.message.infoPtr : nullptr;
}

// --- Commands --------------------------------------------------------------------

bool View::isCommandEnabled(uint16_t command) {
  return command >= CommandSet::Commands || currentCommands.contains(command);
}

void View::allowCommands(const CommandSet& s) {
  // Counts as a change when at least one command in s was not enabled before.
  commandSetChanged = commandSetChanged || (currentCommands & s) != s;
  currentCommands += s;
}

void View::forbidCommands(const CommandSet& s) {
  commandSetChanged = commandSetChanged || !(currentCommands & s).isEmpty();
  currentCommands -= s;
}

void View::replaceCommands(const CommandSet& s) {
  commandSetChanged = commandSetChanged || currentCommands != s;
  currentCommands = s;
}

void View::copyCommands(CommandSet& s) { s = currentCommands; }

// --- Dragging ------------------------------------------------------------------------

void View::applyDrag(Point p, Point s, uint8_t mode, const Rect& limits, Point minSize,
                     Point maxSize) {
  int w = std::min<int>(std::max<int>(s.x, minSize.x), maxSize.x);
  int h = std::min<int>(std::max<int>(s.y, minSize.y), maxSize.y);
  // At least one column and one row stay inside the limits.
  int x = std::min<int>(std::max<int>(p.x, limits.a.x - w + 1), limits.b.x - 1);
  // Limits of rows 0 to 25 and a height of 5 allow y from -4 to 24.
  int y = std::min<int>(std::max<int>(p.y, limits.a.y - h + 1), limits.b.y - 1);
  if (mode & KeepLeftIn) {
    x = std::max<int>(x, limits.a.x);
  }
  if (mode & KeepTopIn) {
    y = std::max<int>(y, limits.a.y);
  }
  if (mode & KeepRightIn) {
    // This runs after the left edge rule and so wins when the view is wider than the limits: a
    // width of 100 in columns 0 to 80 gives x = -20.
    x = std::min(x, limits.b.x - w);
  }
  if (mode & KeepBottomIn) {
    y = std::min(y, limits.b.y - h);
  }
  relocate(Rect(x, y, x + w, y + h));
}

void View::trackDrag(Event& e, uint8_t mode, const Rect& limits, Point minSize, Point maxSize) {
  changeState(Dragging, true);
  if (e.what == MousePress) {
    if (mode & MoveByDrag) {
      Point offset = origin - e.mouse.where;
      do {
        applyDrag(e.mouse.where + offset, size, mode, limits, minSize, maxSize);
      } while (awaitMouse(e, MouseMotion));
    } else {
      Point offset = size - e.mouse.where;
      do {
        applyDrag(origin, e.mouse.where + offset, mode, limits, minSize, maxSize);
      } while (awaitMouse(e, MouseMotion));
    }
  } else {
    Rect saved = bounds();
    do {
      // Read afresh for each key, since applyDrag may have limited the last step.
      Point p = origin;
      Point s = size;
      awaitKey(e);
      auto change = [&](int dx, int dy) {
        bool shift = (host()->readShiftState() & ShiftDown) != 0;
        // Shift chooses resizing and its absence moving; when mode does not allow the one chosen,
        // the key changes nothing.
        if ((mode & MoveByDrag) && !shift) {
          p += Point(dx, dy);
        } else if ((mode & ResizeByDrag) && shift) {
          s += Point(dx, dy);
        }
      };
      switch (e.scanCode()) {
      case 0x4B: change(-1, 0); break;
      case 0x4D: change(1, 0); break;
      case 0x48: change(0, -1); break;
      case 0x50: change(0, 1); break;
      case 0x73: change(-8, 0); break;
      case 0x74: change(8, 0); break;
      case 0x47: p.x = limits.a.x; break;
      case 0x4F: p.x = static_cast<int16_t>(limits.b.x - s.x); break;
      case 0x49: p.y = limits.a.y; break;
      case 0x51: p.y = static_cast<int16_t>(limits.b.y - s.y); break;
      default: break;
      }
      applyDrag(p, s, mode, limits, minSize, maxSize);
    } while (e.keyCode != KbEnter && e.keyCode != KbEsc);
    if (e.keyCode == KbEsc) {
      // Keys take effect as they are pressed, so Esc has to put the starting bounds back.
      relocate(saved);
    }
  }
  changeState(Dragging, false);
}

// --- Peer references ------------------------------------------------------------------

uint16_t View::readPeerIndex(Stream& s) { return s.readU16(); }

void View::addPeerFixup(uint16_t index, void* slot, PeerAssign assign) {
  // Index 0 stands for no peer, and the slot is then left as it was.
  if (index == 0 || loadingOwner == nullptr || peerFixups == nullptr) {
    return;
  }
  peerFixups->add(index, slot, assign);
}

void View::writePeerRef(Stream& s, const View* v) {
  int index = 0;
  if (v != nullptr && loadingOwner != nullptr) {
    index = loadingOwner->indexOfSubview(v);
  }
  s.writeU16(static_cast<uint16_t>(index));
}

} // namespace qv
