/*
 * Keeps one bit of value for each item: pressing an item flips its bit, and drawing puts an X on
 * set ones.
 */
#include <quillview/dialogs/CheckBoxes.h>

namespace qv {

namespace {

constexpr int MaxMarkedItems = 16;

} // namespace

void CheckBoxes::draw() { drawBox(" [ ] ", 'X'); }

bool CheckBoxes::mark(int i) { return i >= 0 && i < MaxMarkedItems && (value & (1u << i)) != 0; }

void CheckBoxes::pressItem(int i) {
  if (i >= 0 && i < MaxMarkedItems) {
    value = static_cast<uint16_t>(value ^ (1u << i));
  }
}

} // namespace qv
