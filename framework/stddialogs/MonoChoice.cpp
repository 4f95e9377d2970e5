/*
 * Offers four fixed attributes as a choice group whose value is the attribute byte itself, not an
 * item index. Pressing or moving to an item stores its attribute and broadcasts both nibbles to
 * the owner; a ColorSetCmd broadcast sets the value from outside.
 */
#include <quillview/stddialogs/MonoChoice.h>

#include <algorithm>
#include <cstring>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/EventSource.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/Label.h>
#include <quillview/objects/Stream.h>
#include <quillview/views/Group.h>
#include <quillview/views/ScrollBar.h>

#include <quillview/stddialogs/ColorDialog.h>

namespace qv {

namespace {

constexpr uint8_t MonoAttributes[] = {0x07, 0x0F, 0x01, 0x70, 0x09};
constexpr int MonoItems = 4;
void notifyOwner(View* v, uint16_t command, int32_t info) {
  sendMessage(v->owner, BroadcastEvent, command, info);
}

} // namespace

// The labels must stay in the order of MonoAttributes, since both are reached by the same index:
// item 3, "Inverse", is 0x70.
MonoChoice::MonoChoice(const Rect& bounds)
    : ChoiceGroup(bounds, makeStringItem(
                              "Normal",
                              makeStringItem("Highlight",
                                             makeStringItem("Underline",
                                                            makeStringItem("Inverse", nullptr))))) {
  eventMask |= BroadcastEvent;
}

MonoChoice::MonoChoice(Stream& s) : ChoiceGroup(s) {}

void MonoChoice::draw() { drawBox(" ( ) ", 7); }

uint8_t MonoChoice::attributeOf(int i) { return i >= 0 && i < MonoItems ? MonoAttributes[i] : 0; }

// A value that is none of the four attributes, such as 0x1F, marks no item.
bool MonoChoice::mark(int i) { return i >= 0 && i < MonoItems && MonoAttributes[i] == value; }

// For 0x70 this sends foreground 0, then background 7.
void MonoChoice::newColor() {
  notifyOwner(this, ForegroundChangedCmd, value & 0x0F);
  notifyOwner(this, BackgroundChangedCmd, (value >> 4) & 0x0F);
}

void MonoChoice::pressItem(int i) {
  value = attributeOf(i);
  newColor();
}

void MonoChoice::movedTo(int i) {
  value = attributeOf(i);
  newColor();
}

void MonoChoice::onEvent(Event& e) {
  ChoiceGroup::onEvent(e);
  if (e.what == BroadcastEvent && e.message.command == ColorSetCmd) {
    // Only stored and redrawn: calling newColor here would answer one broadcast with two more.
    value = e.message.infoByte;
    refresh();
  }
}

} // namespace qv
