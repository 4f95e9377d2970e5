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

#include "dialogs/ChoiceGroup.h"
#include "dialogs/Dialog.h"
#include "views/ListPane.h"

namespace qv {

class Label;

// Broadcasts among the parts of the dialog.
constexpr uint16_t ForegroundChangedCmd = 71; // info: colour 0-15
constexpr uint16_t BackgroundChangedCmd = 72; // info: colour 0-15
constexpr uint16_t ColorSetCmd = 73;          // info: the whole attribute byte
constexpr uint16_t NewColorItemCmd = 74;      // info: the group's first ColorItem
constexpr uint16_t NewColorIndexCmd = 75;     // info: the item's palette index

// Selector kinds of a ColorGrid.
constexpr uint8_t BackgroundSelector = 0;
constexpr uint8_t ForegroundSelector = 1;

// The palette copy's form: a length byte and up to 255 entries.
constexpr uint16_t ColorPaletteDataLength = 256;

struct ColorItem {
  std::string name;
  uint8_t index = 0; // the palette index it edits, from 1
  ColorItem* next = nullptr;
};

struct ColorGroup {
  std::string name;
  ColorItem* items = nullptr;
  ColorGroup* next = nullptr;
};

// Builders, nested innermost first:
//   makeColorGroup("Menus", makeColorItem("Normal", 2, makeColorItem("Disabled", 3, nullptr)),
//                  makeColorGroup("Desktop", makeColorItem("Color", 1, nullptr), nullptr))
ColorItem* makeColorItem(std::string_view name, uint8_t index, ColorItem* next);
ColorGroup* makeColorGroup(std::string_view name, ColorItem* items, ColorGroup* next);
// Frees a group list with all its items.
void freeColorGroups(ColorGroup* groups);

class ColorGrid : public View {
public:
  // Selectable, first click, framed; receives broadcasts.
  ColorGrid(const Rect& bounds, uint8_t selType, uint8_t color);
  // The View's form, color, selType.
  explicit ColorGrid(Stream& s);

  void draw() override;
  void onEvent(Event& e) override;
  void store(Stream& s) const override;

  // The highest colour the grid offers: 15 for a foreground, 7 for a background selector.
  uint8_t maxColor() const;
  // Tells the dialog the selected colour.
  void colorChanged();

  uint8_t color = 0;
  uint8_t selType = ForegroundSelector;
};

// The four attributes of a monochrome screen, drawn like radio buttons; the
// value is an attribute byte.
class MonoChoice : public ChoiceGroup {
public:
  explicit MonoChoice(const Rect& bounds);
  explicit MonoChoice(Stream& s);

  void draw() override;
  void onEvent(Event& e) override;
  bool mark(int i) override;
  void pressItem(int i) override;
  void movedTo(int i) override;

  // The attribute of item i (0 outside the table).
  static uint8_t attributeOf(int i);
  // Tells the dialog both nibbles of the value.
  void newColor();
};

class ColorSample : public View {
public:
  ColorSample(const Rect& bounds, std::string_view text);
  // The View's form and the text; no byte is attached.
  explicit ColorSample(Stream& s);

  void draw() override;
  void onEvent(Event& e) override;
  void store(Stream& s) const override;

  // Edits `byte` from now on (none: nothing); tells the selectors its value.
  virtual void setColor(uint8_t* byte);

  uint8_t* color = nullptr;
  std::string text;
};

class ColorGroupPane : public ListPane {
public:
  // One column with `vBar`; owns `groups`.
  ColorGroupPane(const Rect& bounds, ScrollBar* vBar, ColorGroup* groups);
  // The ListPane's form, then the groups and their items.
  explicit ColorGroupPane(Stream& s);

  void destroy() override;
  void focusItem(int i) override;
  std::string itemText(int i, int maxLength) override;
  void store(Stream& s) const override;

  ColorGroup* groupAt(int i) const;
  static int groupCount(const ColorGroup* groups);

  ColorGroup* groups = nullptr;
};

class ColorItemPane : public ListPane {
public:
  ColorItemPane(const Rect& bounds, ScrollBar* vBar, ColorItem* items);
  explicit ColorItemPane(Stream& s);

  void focusItem(int i) override;
  std::string itemText(int i, int maxLength) override;
  void onEvent(Event& e) override;

  ColorItem* itemAt(int i) const;
  static int itemCount(const ColorItem* items);

  ColorItem* items = nullptr; // not owned
};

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
