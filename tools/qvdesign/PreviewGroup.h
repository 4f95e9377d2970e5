// Where the edited menu bar or status line is shown: it draws its views on the
// desktop's colours but lets no event reach them, so the designed commands never
// run in the designer.
#pragma once

#include <quillview/views/Group.h>

namespace qv {

class PreviewGroup : public Group {
public:
  explicit PreviewGroup(const Rect& r);
  void onEvent(Event& e) override;
  // The background first, then the views shown.
  void draw() override;
  Palette palette() const override;
};

} // namespace qv
