/*
 * Edits the bytes of `pal` through a chain of broadcasts among the subviews. Focusing a group
 * sends its item list to the item pane, which focuses its first item and sends that item's palette
 * index. The dialog answers by pointing the sample at the byte, and the sample announces the
 * attribute so that the grids mark its colours. A choice in a grid travels back as a broadcast
 * that changes the byte in place, so exportData needs no gathering step.
 */
#include <quillview/stddialogs/ColorDialog.h>

#include <algorithm>
#include <cstring>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/EventSource.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/Label.h>
#include <quillview/objects/Stream.h>
#include <quillview/views/Group.h>
#include <quillview/views/ScrollBar.h>

namespace qv {

ColorDialog::ColorDialog(std::string_view palette, ColorGroup* groupList)
    : Dialog(Rect(0, 0, 61, 18), "Colors") {
  options |= CenterX | CenterY;
  // One byte of `pal` holds the length, which leaves room for 255 entries: a palette of 300 is cut
  // to 255 and pal[0] becomes 255.
  const size_t length = std::min<size_t>(palette.size(), ColorPaletteDataLength - 1);
  pal[0] = static_cast<uint8_t>(length);
  std::memcpy(pal.data() + 1, palette.data(), length);

  auto* groupBar = new ScrollBar(Rect(18, 3, 19, 14));
  addSubview(groupBar);
  groups = new ColorGroupPane(Rect(3, 3, 18, 14), groupBar, groupList);
  addSubview(groups);
  addSubview(new Label(Rect(2, 2, 8, 3), "~G~roup", groups));

  auto* itemBar = new ScrollBar(Rect(41, 3, 42, 14));
  addSubview(itemBar);
  auto* itemPane = new ColorItemPane(Rect(21, 3, 41, 14), itemBar,
                                     groupList != nullptr ? groupList->items : nullptr);
  addSubview(itemPane);
  addSubview(new Label(Rect(20, 2, 25, 3), "~I~tem", itemPane));

  // Twelve columns by four rows give 16 colours of three cells each; the background grid below has
  // two rows for its 8.
  forSel = new ColorGrid(Rect(45, 3, 57, 7), ForegroundSelector, 0);
  addSubview(forSel);
  forLabel = new Label(Rect(45, 2, 57, 3), "~F~oreground", forSel);
  addSubview(forLabel);
  bakSel = new ColorGrid(Rect(45, 9, 57, 11), BackgroundSelector, 0);
  addSubview(bakSel);
  bakLabel = new Label(Rect(45, 8, 57, 9), "~B~ackground", bakSel);
  addSubview(bakLabel);

  display = new ColorSample(Rect(44, 12, 58, 14), "Text ");
  addSubview(display);

  // Overlaps the foreground grid's area, so it and its label stay hidden until importData swaps
  // them in.
  monoSel = new MonoChoice(Rect(44, 3, 59, 8));
  monoSel->hide();
  addSubview(monoSel);
  monoLabel = new Label(Rect(43, 2, 49, 3), "~C~olor", monoSel);
  monoLabel->hide();
  addSubview(monoLabel);

  // Attached once the sample and the grids are subviews, because setColor sends the attribute
  // through the owner for the grids to mark.
  if (groupList != nullptr && groupList->items != nullptr) {
    attachEntry(groupList->items->index);
  }
  addSubview(new Button(Rect(36, 15, 46, 17), "O~K~", OkCmd, IsDefault));
  addSubview(new Button(Rect(48, 15, 58, 17), "Cancel", CancelCmd, 0));
  selectNextSubview(false);
}

// The references must be read in the order store writes them; one of another type becomes null.
ColorDialog::ColorDialog(Stream& s) : Dialog(s) {
  display = dynamic_cast<ColorSample*>(readSubviewRef(s));
  groups = dynamic_cast<ColorGroupPane*>(readSubviewRef(s));
  forLabel = dynamic_cast<Label*>(readSubviewRef(s));
  forSel = dynamic_cast<ColorGrid*>(readSubviewRef(s));
  bakLabel = dynamic_cast<Label*>(readSubviewRef(s));
  bakSel = dynamic_cast<ColorGrid*>(readSubviewRef(s));
  monoLabel = dynamic_cast<Label*>(readSubviewRef(s));
  monoSel = dynamic_cast<MonoChoice*>(readSubviewRef(s));
  pal[0] = s.readU8();
  // A length byte is at most 255, so the entries end at pal[255] at the latest.
  s.read(pal.data() + 1, pal[0]);
}

void ColorDialog::store(Stream& s) const {
  Dialog::store(s);
  writeSubviewRef(s, display);
  writeSubviewRef(s, groups);
  writeSubviewRef(s, forLabel);
  writeSubviewRef(s, forSel);
  writeSubviewRef(s, bakLabel);
  writeSubviewRef(s, bakSel);
  writeSubviewRef(s, monoLabel);
  writeSubviewRef(s, monoSel);
  // Just the used part is stored: 16 entries take 17 bytes.
  s.writeU8(pal[0]);
  s.write(pal.data() + 1, pal[0]);
}

uint16_t ColorDialog::dataLength() { return ColorPaletteDataLength; }

// A record shorter than 256 bytes is left untouched. In a larger one the bytes after the last
// entry keep their old values.
void ColorDialog::exportData(std::span<uint8_t> rec) {
  if (rec.size() < ColorPaletteDataLength) {
    return;
  }
  std::memcpy(rec.data(), pal.data(), static_cast<size_t>(pal[0]) + 1);
}

// The sample receives the address of the byte inside `pal`, so its edits land directly in what
// exportData copies. With 63 entries, index 63 is attached and index 64 detaches the sample.
void ColorDialog::attachEntry(int index) {
  if (display == nullptr) {
    return;
  }
  // Entry 0 is the length byte, and entries past the length are not handed
  // back: an item naming one of them edits nothing.
  display->setColor(
      index >= 1 && index <= static_cast<int>(pal[0]) ? &pal[static_cast<size_t>(index)] : nullptr);
}

void ColorDialog::importData(std::span<const uint8_t> rec) {
  if (rec.size() < ColorPaletteDataLength) {
    return;
  }
  const uint8_t* bytes = rec.data();
  // Clears entries left from a longer palette before the new one is copied over them.
  pal.fill(0);
  std::memcpy(pal.data(), bytes, static_cast<size_t>(bytes[0]) + 1);
  // A starting point that holds if there is no group or the first group is empty. Otherwise
  // focusing group 0 below leads, by broadcast, to the index of its first item.
  attachEntry(1);
  if (groups != nullptr && groups->range > 0) {
    groups->focusItem(0);
  }
  // The monochrome choices replace both grids and their labels.
  if (showMarkers) {
    for (View* v : {static_cast<View*>(forSel), static_cast<View*>(forLabel),
                    static_cast<View*>(bakSel), static_cast<View*>(bakLabel)}) {
      if (v != nullptr) {
        v->hide();
      }
    }
    for (View* v : {static_cast<View*>(monoSel), static_cast<View*>(monoLabel)}) {
      if (v != nullptr) {
        v->show();
      }
    }
  }
  if (groups != nullptr) {
    groups->makeCurrent();
  }
}

void ColorDialog::onEvent(Event& e) {
  // The base class goes first, so the subviews have the broadcast before the dialog acts on it.
  Dialog::onEvent(e);
  if (e.what == BroadcastEvent && e.message.command == NewColorIndexCmd) {
    attachEntry(e.message.infoByte);
  }
}

void registerColorDialog() {
  static StreamRegistration registrations[] = {
      registrationFor<ColorGrid>(ColorGridTypeId),
      registrationFor<MonoChoice>(MonoChoiceTypeId),
      registrationFor<ColorSample>(ColorSampleTypeId),
      registrationFor<ColorGroupPane>(ColorGroupPaneTypeId),
      registrationFor<ColorItemPane>(ColorItemPaneTypeId),
      registrationFor<ColorDialog>(ColorDialogTypeId),
  };
  registerTypes(registrations);
}

} // namespace qv
