// Names a sibling control in a dialog: lights while that control has the focus
// and focuses it by its hot letter or a click.
#pragma once

#include <string_view>

#include <quillview/dialogs/StaticText.h>

namespace qv {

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
