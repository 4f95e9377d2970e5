// The file dialog's details pane (see FileDialog.h).
#pragma once

#include <string>

#include <quillview/stddialogs/FileEntry.h>
#include <quillview/views/View.h>

namespace qv {

// The pane with the shown directory and the details of the focused entry.
class FileDetailsLine : public View {
public:
  explicit FileDetailsLine(const Rect& bounds);
  explicit FileDetailsLine(Stream& s);

  void draw() override;
  // Entry 30 of the dialog palette (the information pane).
  Palette palette() const override;
  void onEvent(Event& e) override;

  // The details row for `entry` in a pane `width` columns wide, the name cut
  // and padded to its column by display width. A size wider than its column
  // takes its room from the name, never loses a digit.
  static std::string detailsText(const FileEntry& entry, int width = StandardDetailsWidth);
  static constexpr int StandardDetailsWidth = 47;

  FileEntry entry;
};

} // namespace qv
