// The references between siblings that a group load still has to fill in: a
// subview read early may point at a sibling read later, so its reference slot
// waits here with the sibling's index until every subview of the group is in.
// Lives only during one group load; a nested group load has its own table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

class View;

class PeerFixupTable {
public:
  using Assign = void (*)(void* slot, View* v);

  // Remembers that `slot` wants the subview at `index` (1 = frontmost).
  void add(uint16_t index, void* slot, Assign assign) { fixups_.push_back({index, slot, assign}); }
  // Fills every waiting slot from `subviews` (index i is subviews[i - 1]); a slot
  // whose index the group does not have stays none.
  void resolve(const std::vector<View*>& subviews) const {
    for (const Fixup& f : fixups_) {
      View* v = f.index >= 1 && static_cast<size_t>(f.index) <= subviews.size()
                    ? subviews[f.index - 1]
                    : nullptr;
      f.assign(f.slot, v);
    }
  }

private:
  struct Fixup {
    uint16_t index;
    void* slot;
    Assign assign;
  };
  std::vector<Fixup> fixups_;
};

} // namespace qv
