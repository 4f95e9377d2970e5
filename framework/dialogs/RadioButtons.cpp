/*
 * Moving onto an item chooses it just as pressing does, since both overwrite the single index that
 * mark() compares with.
 */
#include <quillview/dialogs/RadioButtons.h>

#include <cstring>

namespace qv {

void RadioButtons::draw() { drawBox(" ( ) ", 7); }

void RadioButtons::importData(std::span<const uint8_t> rec) {
  // A record shorter than the value leaves the choice unchanged.
  if (rec.size() < sizeof value) {
    return;
  }
  std::memcpy(&value, rec.data(), sizeof value);
  sel = static_cast<int16_t>(value);
  refresh();
}

bool RadioButtons::mark(int i) { return i == value; }
void RadioButtons::pressItem(int i) { value = static_cast<uint16_t>(i); }
void RadioButtons::movedTo(int i) { value = static_cast<uint16_t>(i); }

} // namespace qv
