// A window: a group with a frame, a title, an optional number (1 to 9 shown
// and selectable with Alt+digit), a shadow, and the abilities to be moved,
// resized, zoomed and closed. While a window is selected it is Active and the
// window commands (close, zoom, resize, next, previous) are enabled; they are
// disabled again when it is deselected.
//
// Closing goes through validate(CloseCmd): a window that refuses stays. A
// modal window is never closed by CloseCmd; its modal loop ends with CancelCmd.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <quillview/views/Group.h>

namespace qv {

class Frame;
class ScrollBar;

// Window abilities (`Window::flags`).
constexpr uint8_t CanMove = 0x01;
constexpr uint8_t CanResize = 0x02;
constexpr uint8_t CanClose = 0x04;
constexpr uint8_t CanZoom = 0x08;
constexpr uint8_t AllWindowFlags = CanMove | CanResize | CanClose | CanZoom;

// Window colour sets (`Window::paletteIndex`).
constexpr int16_t BlueWindow = 0;
constexpr int16_t CyanWindow = 1;
constexpr int16_t GrayWindow = 2;

// Options of addStandardScrollBar.
constexpr uint16_t VerticalBar = 0x01;
constexpr uint16_t BarHandlesKeys = 0x02;

// Titles are kept to this many characters.
constexpr size_t MaxTitleLength = 80;

class Window : public Group {
public:
  // Shadowed, Selectable + TopSelect, grow mode 0x1F, all abilities, blue,
  // with a frame; the title is cut to 80 characters.
  Window(const Rect& bounds, std::string_view title, int16_t number);
  // The Group's stored form, then flags, unzoomedBounds, number,
  // paletteIndex, the frame as a subview index and the title.
  explicit Window(Stream& s);

  // The 8-entry palette of paletteIndex.
  Palette palette() const override;
  void onEvent(Event& e) override;
  // Selecting makes the window Active and enables its commands.
  void changeState(uint16_t flag, bool on) override;
  // At least minWindowSize, at most the owner's size.
  void sizeRange(Point& min, Point& max) override;
  // The grow mode's bounds, moved left and up as far as needed (but not past the
  // owner's left and top edges) to keep the window inside a smaller owner: a
  // window that does not follow the owner's size, such as a dialog, stays on the
  // screen, and one larger than the owner keeps its frame and close box there.
  void computeBounds(Rect& r, Point delta) override;
  void store(Stream& s) const override;

  // Destroys the window when validate(CloseCmd) agrees.
  virtual void closeWindow();
  // The title to show (maxLength is a hint this class ignores); empty for none.
  virtual std::string titleText(int maxLength);
  // Makes the frame on extent(). The constructor calls this class's own
  // version; a derived class wanting another frame replaces `frame` itself.
  virtual void makeFrame();
  // Fills the owner, or goes back to the bounds it had before zooming.
  virtual void toggleZoom();

  // A new scroll bar along the right edge (VerticalBar) or the bottom edge,
  // added to the window; with BarHandlesKeys it also takes keys while another
  // subview is current (PostProcess).
  ScrollBar* addStandardScrollBar(uint16_t barOptions);

  uint8_t flags = AllWindowFlags;
  Rect unzoomedBounds;
  int16_t number = 0;
  int16_t paletteIndex = BlueWindow;
  Frame* frame = nullptr;
  std::string title;

private:
  // Gives a wheel notch nothing else took to the window's bar along the edge it scrolls.
  void wheelEdgeBar(Event& e);
  void handleCommand(Event& e);
};

} // namespace qv
