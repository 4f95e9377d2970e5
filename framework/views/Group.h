// A Group is a view that owns other views, its subviews, in a ring ordered
// from front to back. It keeps one of them current, routes events to the right
// one, runs modal loops, draws its subviews (through a cache buffer of its own
// image when the memory pool gives one), passes resizing on by grow modes, and
// stores and loads its subviews with the references between them.
//
// The group owns its subviews: destroying it destroys them, back to front.
// Its cache buffer may be moved or reclaimed by the memory pool at any time,
// so the `cacheBuffer` field is always read afresh and none means no cache.
// The application's buffer is the screen memory instead, never given back.
#pragma once

#include <span>

#include <cstdint>

#include <quillview/views/View.h>

namespace qv {

// Modes of setCurrentSubview.
constexpr uint8_t NormalSelect = 0;
constexpr uint8_t EnterSelect = 1; // the old current view keeps Selected
constexpr uint8_t LeaveSelect = 2; // the new current view does not get Selected

// Routing phase of the event being delivered (`Group::phase`).
constexpr uint8_t PhaseFocused = 0;
constexpr uint8_t PhasePreProcess = 1;
constexpr uint8_t PhasePostProcess = 2;

class Group : public View {
public:
  // The View constructor, then options + Selectable + Buffered, clip := extent, mask 0xFFFF.
  explicit Group(const Rect& bounds);
  // Loads the subviews in their stored order and resolves the peer references.
  explicit Group(Stream& s);

  // --- View operations a group replaces. ---
  // Hides the group, destroys the subviews back to front, gives the cache back.
  void destroy() override;
  void applyBounds(const Rect& r) override;
  uint16_t dataLength() override;
  void draw() override;
  void finishModal(uint16_t command) override;
  uint16_t runModal() override;
  void exportData(std::span<uint8_t> rec) override;
  uint16_t helpContext() override;
  void onEvent(Event& e) override;
  void importData(std::span<const uint8_t> rec) override;
  void changeState(uint16_t flag, bool on) override;
  bool validate(uint16_t command) override;
  void placeCursor() override;
  // An event nobody consumed; passed to the owner.
  virtual void unhandledEvent(Event& e);

  void store(Stream& s) const override;

  // --- The ring. ---
  View* firstSubview() const;
  // The subview whose next is p (for the frontmost, last).
  View* prevInRing(const View* p) const;
  // The subview at index n counted from the front from 1; none outside 1..count.
  View* subviewAt(int n) const;
  // The index of p (1 = frontmost), 0 when p is not a subview.
  int indexOfSubview(const View* p) const;
  int subviewCount() const { return indexOfSubview(last); }
  // Calls action(View*) on every subview front to back; the action may remove
  // or move the subview it is given.
  template <class F> void forEachSubview(F&& action) const {
    if (last == nullptr) {
      return;
    }
    View* const stop = last;
    View* p = last->next;
    for (;;) {
      View* following = p->next;
      bool atEnd = p == stop;
      action(p);
      if (atEnd || following == nullptr) {
        break;
      }
      p = following;
    }
  }
  // The first subview, front to back, for which test(View*) is true, or none.
  template <class F> View* findSubview(F&& test) const {
    if (last == nullptr) {
      return nullptr;
    }
    View* p = last->next;
    for (;;) {
      if (test(p)) {
        return p;
      }
      if (p == last) {
        return nullptr;
      }
      p = p->next;
    }
  }
  // The first subview whose state has all stateBits and options all optionBits.
  View* firstMatching(uint16_t stateBits, uint16_t optionBits) const;
  // Puts p in front of target (none = at the back); no drawing.
  void link(View* p, View* target);
  // Takes p out of the ring; no drawing.
  void unlink(View* p);

  // --- Insertion and removal. ---
  // Inserts p in front of every subview and shows it.
  void addSubview(View* p);
  // Inserts p in front of target; ignored when p is none or owned, or target is not ours.
  void addSubviewBefore(View* p, View* target);
  void removeSubview(View* p);

  // --- Selection. ---
  void setCurrentSubview(View* p, uint8_t mode);
  // Makes the frontmost visible selectable subview current.
  void resetCurrentSubview();
  // Moves selection to the next selectable subview toward the back (forwards)
  // or toward the front; forwards = false visits subviews in insertion order.
  void selectNextSubview(bool forwards);

  // --- Modal execution. ---
  // Runs p modally inside this group (inserting it for the run when it has no
  // owner); answers its end command, CancelCmd for none.
  uint16_t execModal(View* p);

  // --- Drawing. ---
  void redrawSubviews();
  // Refreshes p and each sibling behind it up to, not including, stop.
  void drawSubviewsFrom(View* p, View* stop);
  void lockDrawing();
  void unlockDrawing();
  void allocCache();
  void releaseCache();

  // --- References to subviews in the stored form. ---
  View* readSubviewRef(Stream& s) const;
  void writeSubviewRef(Stream& s, const View* p) const;

  // --- Fields. ---
  View* last = nullptr;         // the backmost subview; its next is the frontmost
  View* current = nullptr;      // the selected subview
  uint8_t phase = PhaseFocused; // routing phase of the event being delivered
  // The group's image, width x height cells (Cell each), or none. Held as
  // void* because the memory pool rewrites it through a void** when it moves the block.
  void* cacheBuffer = nullptr;
  Rect clip;             // where subviews may write, own coordinates
  uint8_t lockCount = 0; // open lockDrawing calls
  uint16_t endState = 0; // command ending the running modal loop

private:
  bool cacheFromPool_ = false; // cacheBuffer is a block of the memory pool
  bool selecting_ = false;     // a change of the current subview is under way
};

} // namespace qv
