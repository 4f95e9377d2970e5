// The colour dialog: named groups of named palette entries, two colour grids
// (foreground and background) or, on a monochrome screen, four attribute
// choices, and a sample in the chosen colour. It edits its own copy of a
// palette: the caller hands the palette in with importData and takes the
// edited copy back with exportData. The parts talk only through broadcasts to
// the dialog (ForegroundChangedCmd ... NewColorIndexCmd).
//
// The sample only ever edits a byte inside the dialog's own 256-byte palette
// copy, never the length byte, whatever index an item names.
#pragma once

#include <span>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <quillview/dialogs/Dialog.h>
#include <quillview/stddialogs/ColorGrid.h>
#include <quillview/stddialogs/ColorGroup.h>
#include <quillview/stddialogs/ColorGroupPane.h>
#include <quillview/stddialogs/ColorItemPane.h>
#include <quillview/stddialogs/ColorSample.h>
#include <quillview/stddialogs/MonoChoice.h>

namespace qv {

class Label;

// Broadcasts among the parts of the dialog.
constexpr uint16_t ForegroundChangedCmd = 71; // info: colour 0-15
constexpr uint16_t BackgroundChangedCmd = 72; // info: colour 0-15
constexpr uint16_t ColorSetCmd = 73;          // info: the whole attribute byte
constexpr uint16_t NewColorItemCmd = 74;      // info: the group's first ColorItem
constexpr uint16_t NewColorIndexCmd = 75;     // info: the item's palette index

// The palette copy's form: a length byte and up to 255 entries.
constexpr uint16_t ColorPaletteDataLength = 256;

class ColorDialog : public Dialog {
public:
  // `palette` is the entries (at most 255 are kept); `groups` become the group pane's.
  ColorDialog(std::string_view palette, ColorGroup* groups);
  // The Dialog's form, the eight subview references, the palette; nothing attached.
  explicit ColorDialog(Stream& s);

  uint16_t dataLength() override;
  // The palette copy: a length byte and the entries.
  void exportData(std::span<uint8_t> rec) override;
  // Takes a palette copy (a length byte and the entries) and starts on its first group.
  void importData(std::span<const uint8_t> rec) override;
  void onEvent(Event& e) override;
  void store(Stream& s) const override;

  // Attaches the sample to entry `index` of the palette copy (0: nothing).
  void attachEntry(int index);

  ColorSample* display = nullptr;
  ColorGroupPane* groups = nullptr;
  Label* forLabel = nullptr;
  ColorGrid* forSel = nullptr;
  Label* bakLabel = nullptr;
  ColorGrid* bakSel = nullptr;
  Label* monoLabel = nullptr;
  MonoChoice* monoSel = nullptr;
  std::array<uint8_t, ColorPaletteDataLength> pal{};
};

// Registers ColorGrid (21), MonoChoice (22), ColorSample (23), ColorGroupPane
// (24), ColorItemPane (25) and ColorDialog (26).
void registerColorDialog();

} // namespace qv
