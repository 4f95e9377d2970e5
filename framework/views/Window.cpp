// Window: frame ownership, window commands, zoom, keyboard resize, the
// selection side effects and the stored form.
#include <quillview/views/Window.h>

#include <algorithm>

#include <quillview/objects/Stream.h>
#include <quillview/views/Frame.h>
#include <quillview/views/ListPane.h>
#include <quillview/views/ScrollBar.h>

namespace qv {

namespace {

constexpr uint8_t WindowPalettes[3][8] = {
    {8, 9, 10, 11, 12, 13, 14, 15},
    {16, 17, 18, 19, 20, 21, 22, 23},
    {24, 25, 26, 27, 28, 29, 30, 31},
};

std::string cutTitle(std::string_view title) {
  return std::string(title.substr(0, std::min(title.size(), MaxTitleLength)));
}

bool addressedTo(const Event& e, const Window* w) {
  return e.message.infoPtr == nullptr || e.message.infoPtr == static_cast<const View*>(w);
}

} // namespace

Window::Window(const Rect& r, std::string_view title_, int16_t number_)
    : Group(r), title(cutTitle(title_)) {
  state |= Shadowed;
  options |= Selectable | TopSelect;
  growMode = TrackAll | TrackProportional;
  flags = AllWindowFlags;
  number = number_;
  paletteIndex = BlueWindow;
  makeFrame();
  if (frame != nullptr) {
    addSubview(frame);
  }
  unzoomedBounds = bounds();
}

Window::Window(Stream& s) : Group(s) {
  flags = s.readU8();
  unzoomedBounds = s.readRect();
  number = s.readI16();
  paletteIndex = s.readI16();
  frame = dynamic_cast<Frame*>(readSubviewRef(s));
  title = cutTitle(s.readString());
}

void Window::store(Stream& s) const {
  Group::store(s);
  s.writeU8(flags);
  s.writeRect(unzoomedBounds);
  s.writeI16(number);
  s.writeI16(paletteIndex);
  writeSubviewRef(s, frame);
  s.writeString(title);
}

Palette Window::palette() const {
  // An index from a damaged record falls back to the first set.
  int i = paletteIndex >= BlueWindow && paletteIndex <= GrayWindow ? paletteIndex : BlueWindow;
  return Palette(WindowPalettes[i]);
}

void Window::sizeRange(Point& min, Point& max) {
  View::sizeRange(min, max);
  min = minWindowSize;
}

void Window::computeBounds(Rect& r, Point delta) {
  Group::computeBounds(r, delta);
  if (owner == nullptr) {
    return;
  }
  const auto pullIn = [](int16_t& a, int16_t& b, int limit) {
    const int overhang = b - limit;
    if (overhang > 0 && a > 0) {
      const auto shift = static_cast<int16_t>(std::min(overhang, static_cast<int>(a)));
      a = static_cast<int16_t>(a - shift);
      b = static_cast<int16_t>(b - shift);
    }
  };
  pullIn(r.a.x, r.b.x, owner->size.x);
  pullIn(r.a.y, r.b.y, owner->size.y);
  // The window still counts as placed by its grow mode.
  growAnchor.given = r;
}

void Window::closeWindow() {
  if (validate(CloseCmd)) {
    destroy();
  }
}

std::string Window::titleText(int) { return title; }

void Window::makeFrame() { frame = new Frame(extent()); }

void Window::toggleZoom() {
  Point min, max;
  sizeRange(min, max);
  if (size != max) {
    unzoomedBounds = bounds();
    relocate(Rect(0, 0, max.x, max.y));
  } else {
    relocate(Rect(unzoomedBounds));
  }
}

ScrollBar* Window::addStandardScrollBar(uint16_t barOptions) {
  Rect r = extent();
  if ((barOptions & VerticalBar) != 0) {
    r = Rect(r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1);
  } else {
    r = Rect(r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y);
  }
  auto* bar = new ScrollBar(r);
  addSubview(bar);
  if ((barOptions & BarHandlesKeys) != 0) {
    bar->options |= PostProcess;
  }
  return bar;
}

void Window::wheelEdgeBar(Event& e) {
  // Nothing under the pointer scrolled (the frame, a view without a bar): the
  // window's own bar along its right or bottom edge takes the notch. A dialog's
  // lists keep their bars inside, so only the list under the pointer moves.
  const bool vertical = (e.mouse.wheel & (WheelUp | WheelDown)) != 0;
  View* edgeBar = findSubview([&](View* p) {
    return dynamic_cast<ScrollBar*>(p) != nullptr &&
           (vertical ? p->size.x == 1 && p->origin.x == size.x - 1
                     : p->size.y == 1 && p->origin.y == size.y - 1);
  });
  if (edgeBar == nullptr) {
    return;
  }
  // A list the bar serves scrolls as it does under the pointer (its focus stays);
  // for other views the bar's value is the scroll.
  auto* bar = static_cast<ScrollBar*>(edgeBar);
  if (View* list = findSubview([&](View* p) {
        auto* l = dynamic_cast<ListPane*>(p);
        return l != nullptr && (l->vBar == bar || l->hBar == bar);
      })) {
    list->onEvent(e);
  }
  if (e.what == MouseWheel) {
    bar->wheelScroll(wheelForward(e));
    consumeEvent(e);
  }
}

void Window::handleCommand(Event& e) {
  switch (e.message.command) {
  case ResizeCmd:
    if ((flags & (CanMove | CanResize)) != 0 && owner != nullptr) {
      Rect limits = owner->extent();
      Point min, max;
      sizeRange(min, max);
      trackDrag(e, static_cast<uint8_t>(dragMode | (flags & (CanMove | CanResize))), limits, min,
                max);
      consumeEvent(e);
    }
    break;
  case CloseCmd:
    if ((flags & CanClose) != 0 && addressedTo(e, this)) {
      consumeEvent(e);
      if ((state & Modal) != 0) {
        postEvent(Event::command(CancelCmd));
      } else {
        closeWindow(); // may destroy this window: nothing may follow
      }
    }
    break;
  case ZoomCmd:
    if ((flags & CanZoom) != 0 && addressedTo(e, this)) {
      toggleZoom();
      consumeEvent(e);
    }
    break;
  default: break;
  }
}

void Window::onEvent(Event& e) {
  Group::onEvent(e);
  if (e.what == MouseWheel) {
    wheelEdgeBar(e);
  }
  if (e.what == CommandEvent) {
    handleCommand(e); // may destroy this window: nothing may follow
  } else if (e.what == KeyPress) {
    if (e.keyCode == KbTab || e.keyCode == KbShiftTab) {
      selectNextSubview(e.keyCode == KbShiftTab);
      consumeEvent(e);
    }
  } else if (e.what == BroadcastEvent && e.message.command == SelectNumberedCmd) {
    if (e.message.infoWord == static_cast<uint16_t>(number) && (options & Selectable) != 0) {
      makeCurrent();
      consumeEvent(e);
    }
  }
}

void Window::changeState(uint16_t flag, bool on) {
  Group::changeState(flag, on);
  if ((flag & Selected) != 0) {
    changeState(Active, on);
    CommandSet commands{NextCmd, PrevCmd};
    if ((flags & (CanMove | CanResize)) != 0) {
      commands += ResizeCmd;
    }
    if ((flags & CanClose) != 0) {
      commands += CloseCmd;
    }
    if ((flags & CanZoom) != 0) {
      commands += ZoomCmd;
    }
    if (on) {
      allowCommands(commands);
    } else {
      forbidCommands(commands);
    }
  }
}

} // namespace qv
