// The undo and redo stacks of a design: a snapshot of its state taken before
// each edit, the oldest dropped past `Depth`.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace qv {

template <class Snapshot> class EditHistory {
public:
  static constexpr size_t Depth = 500;

  // An edit begins: `before` is undone to; what was undone can no longer be redone.
  void record(Snapshot before) {
    undo_.push_back(std::move(before));
    if (undo_.size() > Depth) {
      undo_.erase(undo_.begin());
    }
    redo_.clear();
  }
  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  // The state to go back to, `current` kept for redo; none when nothing was recorded.
  std::optional<Snapshot> undo(Snapshot current) { return step(undo_, redo_, std::move(current)); }
  // The state undone last, `current` kept for undo; none when nothing was undone.
  std::optional<Snapshot> redo(Snapshot current) { return step(redo_, undo_, std::move(current)); }

private:
  static std::optional<Snapshot> step(std::vector<Snapshot>& from, std::vector<Snapshot>& to,
                                      Snapshot current) {
    if (from.empty()) {
      return std::nullopt;
    }
    to.push_back(std::move(current));
    Snapshot s = std::move(from.back());
    from.pop_back();
    return s;
  }

  std::vector<Snapshot> undo_;
  std::vector<Snapshot> redo_;
};

} // namespace qv
