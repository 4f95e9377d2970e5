// The group: its ring of subviews, selection and focus, event routing, modal
// loops, drawing through its cache buffer, resizing by grow modes, and the
// stored form with references between subviews resolved by index.
#include <quillview/views/Group.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include <quillview/devices/MemoryPool.h>
#include <quillview/objects/Stream.h>
#include <quillview/views/ClipCoverage.h>
#include <quillview/views/PeerFixupTable.h>

namespace qv {

Group::Group(const Rect& bounds) : View(bounds) {
  options |= Selectable | Buffered;
  clip = extent();
  eventMask = 0xFFFF;
}

Group::Group(Stream& s) : View(s) {
  clip = extent();
  Group* savedOwner = loadingOwner;
  PeerFixupTable* savedFixups = peerFixups;
  PeerFixupTable fixups;
  loadingOwner = this;
  peerFixups = &fixups;
  uint16_t n = s.readU16();
  std::vector<View*> loaded;
  // Every stored subview takes at least its two-byte type id.
  if (s.checkCount(n, 2, 0xFFFF)) {
    loaded.reserve(n);
    for (int i = 0; i < n && s.ok(); ++i) {
      BaseObject* object = s.readObject();
      View* p = dynamic_cast<View*>(object);
      if (object != nullptr && p == nullptr) {
        // Something that is not a view cannot be a subview.
        qv::destroy(object);
        s.invalidData(i + 1);
      }
      loaded.push_back(p);
      if (p != nullptr) {
        link(p, nullptr);
      }
    }
  }
  loadingOwner = savedOwner;
  peerFixups = savedFixups;
  // After a failed read the references waiting for peers may lie in destroyed
  // objects: fill nothing.
  if (s.ok()) {
    fixups.resolve(loaded);
  }
  uint16_t c = s.readU16();
  View* cur =
      s.ok() && c >= 1 && c <= static_cast<uint16_t>(loaded.size()) ? loaded[c - 1] : nullptr;
  setCurrentSubview(cur, NormalSelect);
}

void Group::store(Stream& s) const {
  View::store(s);
  Group* savedOwner = loadingOwner;
  loadingOwner = const_cast<Group*>(this);
  s.writeU16(static_cast<uint16_t>(indexOfSubview(last)));
  forEachSubview([&](View* p) { s.writeObject(p); });
  writeSubviewRef(s, current);
  loadingOwner = savedOwner;
}

void Group::destroy() {
  hide();
  // Hide every subview while all of them are still alive: hiding one may change
  // the state of a sibling (the current view moves on), and that sibling may in
  // turn touch views behind it, such as its scroll bars, which die first below.
  forEachSubview([](View* v) { v->hide(); });
  View* p = last;
  while (last != nullptr) {
    View* t = prevInRing(p);
    qv::destroy(p);
    p = t;
  }
  releaseCache();
  // A group whose Buffered option was taken away still holds its block; the
  // pool must not keep a reference into a freed group.
  if (cacheFromPool_ && cacheBuffer != nullptr) {
    disposeCache(cacheBuffer);
  }
  View::destroy();
}

// --- The ring ---------------------------------------------------------------------

View* Group::firstSubview() const { return last != nullptr ? last->next : nullptr; }

View* Group::prevInRing(const View* p) const {
  if (last == nullptr || p == nullptr || p->owner != this) {
    return nullptr;
  }
  return p->prev;
}

View* Group::subviewAt(int n) const {
  if (n < 1 || n > subviewCount()) {
    return nullptr;
  }
  View* p = last;
  for (int i = 0; i < n; ++i) {
    p = p->next;
  }
  return p;
}

int Group::indexOfSubview(const View* p) const {
  if (last == nullptr || p == nullptr) {
    return 0;
  }
  int i = 1;
  for (View* q = last->next;; q = q->next, ++i) {
    if (q == p) {
      return i;
    }
    if (q == last) {
      return 0;
    }
  }
}

View* Group::firstMatching(uint16_t stateBits, uint16_t optionBits) const {
  return findSubview([&](View* v) {
    return (v->state & stateBits) == stateBits && (v->options & optionBits) == optionBits;
  });
}

void Group::link(View* p, View* target) {
  p->owner = this;
  if (target != nullptr) {
    View* t = target->prev;
    p->next = target;
    p->prev = t;
    t->next = p;
    target->prev = p;
  } else {
    if (last == nullptr) {
      p->next = p;
      p->prev = p;
    } else {
      View* first = last->next;
      p->next = first;
      p->prev = last;
      first->prev = p;
      last->next = p;
    }
    last = p;
  }
}

void Group::unlink(View* p) {
  View* q = prevInRing(p);
  if (q == nullptr) {
    return;
  }
  q->next = p->next;
  p->next->prev = q;
  if (p == last) {
    last = q == p ? nullptr : q;
  }
}

// --- Insertion and removal -----------------------------------------------------------

void Group::addSubview(View* p) { addSubviewBefore(p, firstSubview()); }

void Group::addSubviewBefore(View* p, View* target) {
  if (p == nullptr || p->owner != nullptr || (target != nullptr && target->owner != this)) {
    return;
  }
  // A view larger than this group keeps its top-left corner inside: a dialog
  // opened on a tiny screen keeps its frame and close box there to be moved by.
  if (p->options & CenterX) {
    p->origin.x = static_cast<int16_t>(std::max(0, (size.x - p->size.x) / 2));
  }
  if (p->options & CenterY) {
    p->origin.y = static_cast<int16_t>(std::max(0, (size.y - p->size.y) / 2));
  }
  uint16_t s = p->state;
  p->hide();
  link(p, target);
  if (s & Visible) {
    p->show();
  }
}

void Group::removeSubview(View* p) {
  if (p == nullptr || p->owner != this) {
    return;
  }
  uint16_t s = p->state;
  p->hide();
  // A view that is not selectable may still be current (a modal run makes it
  // so); a removed view must not stay current.
  if (current == p) {
    setCurrentSubview(nullptr, NormalSelect);
  }
  unlink(p);
  p->owner = nullptr;
  p->next = nullptr;
  p->prev = nullptr;
  if (s & Visible) {
    p->show();
  }
}

// --- Selection -------------------------------------------------------------------------

void Group::setCurrentSubview(View* p, uint8_t mode) {
  if (p == current) {
    return;
  }
  lockDrawing();
  const bool nested = selecting_;
  selecting_ = true;
  if ((state & Focused) && current != nullptr) {
    current->changeState(Focused, false);
  }
  if (mode != EnterSelect && current != nullptr) {
    current->changeState(Selected, false);
  }
  if (mode != LeaveSelect && p != nullptr) {
    p->changeState(Selected, true);
  }
  if ((state & Focused) && p != nullptr) {
    p->changeState(Focused, true);
  }
  current = p;
  selecting_ = nested;
  unlockDrawing();
}

void Group::resetCurrentSubview() {
  // A view shown or hidden while the selection moves (list panes sharing a
  // stored scroll bar) would start another move, and that one another.
  if (selecting_) {
    return;
  }
  setCurrentSubview(firstMatching(Visible, Selectable), NormalSelect);
}

void Group::selectNextSubview(bool forwards) {
  if (current == nullptr) {
    return;
  }
  View* p = current;
  do {
    p = forwards ? p->next : prevInRing(p);
  } while (!((p->state & (Visible | Disabled)) == Visible && (p->options & Selectable)) &&
           p != current);
  p->makeCurrent();
}

// --- Events and modal execution ------------------------------------------------------------

namespace {

void deliver(Group& g, View* p, Event& e) {
  if (p == nullptr) {
    return;
  }
  if ((p->state & Disabled) && (e.what & (positionalEvents | focusedEvents))) {
    return;
  }
  if (g.phase == PhasePreProcess && (p->options & PreProcess) == 0) {
    return;
  }
  if (g.phase == PhasePostProcess && (p->options & PostProcess) == 0) {
    return;
  }
  // A view that takes clicks takes the wheel too, so views stored before the wheel
  // existed get it with the masks they have. One that ignores it leaves it to the
  // group, which goes on with it as unhandled.
  const uint16_t mask = (p->eventMask & MousePress) ? (p->eventMask | MouseWheel) : p->eventMask;
  if (e.what & mask) {
    p->onEvent(e);
  }
}

} // namespace

void Group::onEvent(Event& e) {
  View::onEvent(e);
  if (e.what & focusedEvents) {
    phase = PhasePreProcess;
    forEachSubview([&](View* p) { deliver(*this, p, e); });
    phase = PhaseFocused;
    deliver(*this, current, e);
    phase = PhasePostProcess;
    forEachSubview([&](View* p) { deliver(*this, p, e); });
    phase = PhaseFocused;
  } else {
    phase = PhaseFocused;
    if (e.what & positionalEvents) {
      Point where = e.mouse.where;
      deliver(*this,
              findSubview([&](View* p) { return (p->state & Visible) && p->coversPoint(where); }),
              e);
    } else {
      forEachSubview([&](View* p) { deliver(*this, p, e); });
    }
  }
}

void Group::unhandledEvent(Event& e) {
  if (owner != nullptr) {
    owner->unhandledEvent(e);
  }
}

uint16_t Group::runModal() {
  do {
    endState = 0;
    do {
      Event e;
      fetchEvent(e);
      onEvent(e);
      if (e.what != NoEvent) {
        unhandledEvent(e);
      }
    } while (endState == 0);
  } while (!validate(endState));
  return endState;
}

void Group::finishModal(uint16_t command) {
  if (state & Modal) {
    endState = command;
  } else {
    View::finishModal(command);
  }
}

uint16_t Group::execModal(View* p) {
  if (p == nullptr) {
    return CancelCmd;
  }
  uint16_t savedOptions = p->options;
  Group* savedOwner = p->owner;
  View* savedTop = modalTopView;
  View* savedCurrent = current;
  CommandSet savedCommands;
  copyCommands(savedCommands);

  modalTopView = p;
  p->options &= static_cast<uint16_t>(~Selectable);
  p->changeState(Modal, true);
  setCurrentSubview(p, EnterSelect);
  if (savedOwner == nullptr) {
    addSubview(p);
  }
  uint16_t result = p->runModal();
  if (savedOwner == nullptr) {
    removeSubview(p);
  }
  setCurrentSubview(savedCurrent, LeaveSelect);
  p->changeState(Modal, false);
  p->options = savedOptions;
  modalTopView = savedTop;
  replaceCommands(savedCommands);
  return result;
}

bool Group::validate(uint16_t command) {
  return findSubview([&](View* p) { return !p->validate(command); }) == nullptr;
}

uint16_t Group::helpContext() {
  uint16_t h = current != nullptr ? current->helpContext() : 0;
  return h != 0 ? h : View::helpContext();
}

// --- Drawing ---------------------------------------------------------------------------

void Group::draw() {
  if (cacheBuffer == nullptr) {
    allocCache();
    if (cacheBuffer != nullptr) {
      ++lockCount;
      redrawSubviews();
      --lockCount;
    }
  }
  if (cacheBuffer != nullptr) {
    writeCells(0, 0, size.x, size.y, static_cast<const Cell*>(cacheBuffer));
  } else {
    clip = clipRect();
    redrawSubviews();
    clip = extent();
  }
}

void Group::redrawSubviews() { drawSubviewsFrom(firstSubview(), nullptr); }

namespace {

// Views refreshed in one pass before the coverage is kept: a group of a few
// subviews pays nothing for it.
constexpr int CoverageAfterViews = 16;

int64_t coveredArea(const Rect& r) {
  return r.empty() ? 0 : int64_t{r.b.x - r.a.x} * (r.b.y - r.a.y);
}

} // namespace

void Group::drawSubviewsFrom(View* p, View* stop) {
  std::optional<ClipCoverage> coverage;
  int passed = 0;
  while (p != nullptr && p != stop) {
    if (coverage && !(coverage->area() == clip)) {
      coverage.reset(); // a redraw moved the clip: what was counted no longer holds
      passed = 0;
    }
    if (!coverage && ++passed > CoverageAfterViews && coveredArea(clip) <= ClipCoverage::MaxCells) {
      coverage.emplace(clip);
      for (View* q = firstSubview(); q != nullptr && q != p; q = q->nextSibling()) {
        coverage->add(q);
      }
    }
    if (coverage && coverage->full()) {
      return;
    }
    p->refresh();
    if (coverage) {
      coverage->add(p);
    }
    p = p->nextSibling();
  }
}

void Group::lockDrawing() {
  if (cacheBuffer != nullptr || lockCount != 0) {
    ++lockCount;
  }
}

void Group::unlockDrawing() {
  if (lockCount != 0) {
    --lockCount;
    if (lockCount == 0) {
      refresh();
    }
  }
}

void Group::allocCache() {
  if ((state & Exposed) && (options & Buffered) && cacheBuffer == nullptr && size.x > 0 &&
      size.y > 0) {
    const size_t bytes = static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * sizeof(Cell);
    newCache(&cacheBuffer, bytes);
    cacheFromPool_ = cacheBuffer != nullptr;
    // Cells no subview covers would otherwise show whatever the block held before.
    if (cacheBuffer != nullptr) {
      std::memset(cacheBuffer, 0, bytes);
    }
  }
}

void Group::releaseCache() {
  // Only a block the pool gave may go back to it: a buffer set from outside (the
  // screen memory of the application) is not the pool's, and the pool would
  // release another block in its place.
  if ((options & Buffered) && cacheBuffer != nullptr && cacheFromPool_) {
    disposeCache(cacheBuffer);
    cacheBuffer = nullptr;
    cacheFromPool_ = false;
  }
}

void Group::placeCursor() {
  if (current != nullptr) {
    current->placeCursor();
  }
}

// --- Geometry and data -------------------------------------------------------------------

void Group::applyBounds(const Rect& r) {
  Point d(r.b.x - r.a.x - size.x, r.b.y - r.a.y - size.y);
  if (d == Point(0, 0)) {
    assignBounds(r);
    refresh();
    return;
  }
  releaseCache();
  assignBounds(r);
  clip = extent();
  allocCache();
  lockDrawing();
  forEachSubview([&](View* p) {
    Rect q;
    p->computeBounds(q, d);
    p->applyBounds(q);
  });
  unlockDrawing();
}

void Group::changeState(uint16_t flag, bool on) {
  View::changeState(flag, on);
  switch (flag) {
  case Active:
  case Dragging:
    lockDrawing();
    forEachSubview([&](View* p) { p->changeState(flag, on); });
    unlockDrawing();
    break;
  case Focused:
    if (current != nullptr) {
      current->changeState(Focused, on);
    }
    break;
  case Exposed:
    forEachSubview([&](View* p) {
      if (p->state & Visible) {
        p->changeState(Exposed, on);
      }
    });
    if (!on) {
      releaseCache();
    }
    break;
  default: break;
  }
}

uint16_t Group::dataLength() {
  uint32_t total = 0;
  forEachSubview([&](View* p) { total += p->dataLength(); });
  return static_cast<uint16_t>(total);
}

void Group::exportData(std::span<uint8_t> rec) {
  if (last == nullptr || rec.size() < dataLength()) {
    return;
  }
  size_t offset = 0;
  View* p = last;
  do {
    const size_t length = p->dataLength();
    if (length > rec.size() - offset) {
      return; // a total past 16 bits: the rest does not fit
    }
    p->exportData(rec.subspan(offset, length));
    offset += length;
    p = prevInRing(p);
  } while (p != last);
}

void Group::importData(std::span<const uint8_t> rec) {
  if (last == nullptr || rec.size() < dataLength()) {
    return;
  }
  size_t offset = 0;
  View* p = last;
  do {
    const size_t length = p->dataLength();
    if (length > rec.size() - offset) {
      return;
    }
    p->importData(rec.subspan(offset, length));
    offset += length;
    p = prevInRing(p);
  } while (p != last);
}

View* Group::readSubviewRef(Stream& s) const {
  uint16_t index = s.readU16();
  return index == 0 ? nullptr : subviewAt(index);
}

void Group::writeSubviewRef(Stream& s, const View* p) const {
  s.writeU16(static_cast<uint16_t>(p == nullptr ? 0 : indexOfSubview(p)));
}

} // namespace qv
