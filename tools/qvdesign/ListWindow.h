// A window holding one LinePane with its vertical scroll bar, on its whole inside.
#pragma once

#include <string>

#include <quillview/views/Window.h>

namespace qv {

class LinePane;

class ListWindow : public Window {
public:
  ListWindow(const Rect& r, const std::string& caption);
  LinePane* pane = nullptr;
};

} // namespace qv
