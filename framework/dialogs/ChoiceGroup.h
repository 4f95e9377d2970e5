// Clusters: one control showing labelled choices in columns with a cursor on
// one of them (RadioButtons, CheckBoxes).
// The value is the cluster's 16-bit data record. Item lists are built with
// nested makeStringItem calls, innermost item last in the list:
//   new CheckBoxes(r, makeStringItem("~A~lpha", makeStringItem("~B~eta", nullptr)))
#pragma once

#include <span>

#include <cstdint>
#include <string>
#include <string_view>

#include <quillview/views/View.h>

namespace qv {

class StringCollection;

// A link of the list a cluster is built from.
struct StringItem {
  std::string text;
  StringItem* next = nullptr;
};

// A new item holding a copy of `text` in front of `next`.
StringItem* makeStringItem(std::string_view text, StringItem* next);

class ChoiceGroup : public View {
public:
  // Takes over the texts of the list (in list order, unsorted) and frees its records.
  ChoiceGroup(const Rect& bounds, StringItem* items);
  // The stored form: the View's, value, sel, then the item texts.
  explicit ChoiceGroup(Stream& s);

  // Frees the item texts.
  void destroy() override;
  uint16_t dataLength() override;
  void exportData(std::span<uint8_t> rec) override;
  uint16_t helpContext() override;
  Palette palette() const override;
  void onEvent(Event& e) override;
  void importData(std::span<const uint8_t> rec) override;
  void changeState(uint16_t flag, bool on) override;
  void store(Stream& s) const override;

  // Whether item i is on.
  virtual bool mark(int i);
  // The user chose item i.
  virtual void pressItem(int i);
  // The cursor moved to item i by a key.
  virtual void movedTo(int i);

  int itemCount() const;
  std::string_view itemText(int i) const;
  // The column where item i starts.
  int columnStart(int i) const;
  // The item at local point p, or -1.
  int itemAt(Point p) const;

  uint16_t value = 0;
  int16_t sel = 0;
  StringCollection* strings = nullptr;

protected:
  // Draws every item with the 5-character `box` and `marker` for marked items.
  void drawBox(std::string_view box, uint8_t marker);

private:
  int rows() const { return size.y > 0 ? size.y : 1; }
  // Width of the column holding items first .. first + rows - 1, counting "~".
  int columnWidth(int first) const;
  bool moveCursorByKey(uint16_t code);
};

} // namespace qv
