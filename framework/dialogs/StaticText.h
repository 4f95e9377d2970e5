// Texts shown in dialogs: the static text (word-wrapped; character 3 centres a
// paragraph, character 13 ends one), the formatted text (a pattern filled in
// from a record of parameters the caller keeps alive) and the label (names a
// sibling control, lights while it has the focus, focuses it by hot letter).
#pragma once

#include <span>

#include <cstdint>
#include <string>
#include <string_view>

#include "devices/TextFormat.h"
#include "views/View.h"

namespace qv {

class StaticText : public View {
public:
  StaticText(const Rect& bounds, std::string_view text);
  explicit StaticText(Stream& s);

  void draw() override;
  Palette palette() const override;
  void store(Stream& s) const override;

  // The string to show: the text, or empty.
  virtual std::string getText() const;

  std::string text;
};

class FormattedText : public StaticText {
public:
  FormattedText(const Rect& bounds, std::string_view text, uint16_t paramCount);
  // The stored form; the parameter record stays none until importData.
  explicit FormattedText(Stream& s);

  // The size of the parameter record: paramCount items.
  uint16_t dataLength() override;
  // Keeps the address of `rec`, an array of paramCount FormatArg items; the values
  // are not copied, so the record must outlive the view's showing it.
  void importData(std::span<const uint8_t> rec) override;
  std::string getText() const override;
  void store(Stream& s) const override;

  uint16_t paramCount = 0;
  const FormatArg* paramRecord = nullptr;
};

class Label : public StaticText {
public:
  Label(const Rect& bounds, std::string_view text, View* link);
  explicit Label(Stream& s);

  void draw() override;
  Palette palette() const override;
  void onEvent(Event& e) override;
  void store(Stream& s) const override;

  View* link = nullptr;
  bool light = false;

private:
  void focusLink(Event& e);
};

} // namespace qv
