// A text shown in a dialog, word-wrapped; character 3 centres a paragraph,
// character 13 ends one.
#pragma once

#include <string>
#include <string_view>

#include <quillview/views/View.h>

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

} // namespace qv
