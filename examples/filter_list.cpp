// A list narrowed as you type: an input line above a list box, in a dialog on
// the desktop. Each key that changes the line's text hands the list box a new
// list of the items containing that text (in any case); Tab goes to the list.
#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/TerminalHost.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/ListBox.h>
#include <quillview/menus/StatusLine.h>
#include <quillview/objects/Collection.h>
#include <quillview/views/ScrollBar.h>

namespace {

constexpr std::array<std::string_view, 24> Items = {
    "Apple",   "Apricot",   "Avocado", "Banana", "Blackberry", "Blueberry",  "Cherry", "Clementine",
    "Coconut", "Cranberry", "Date",    "Fig",    "Grape",      "Grapefruit", "Guava",  "Kiwi",
    "Lemon",   "Lime",      "Mango",   "Melon",  "Orange",     "Papaya",     "Peach",  "Pineapple"};

bool containsNoCase(std::string_view text, std::string_view part) {
  auto lower = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  for (size_t i = 0; i + part.size() <= text.size(); ++i) {
    size_t j = 0;
    while (j < part.size() && lower(text[i + j]) == lower(part[j])) {
      ++j;
    }
    if (j == part.size()) {
      return true;
    }
  }
  return false;
}

// A list of the items containing `filter`; the caller owns it.
qv::StringCollection* matching(std::string_view filter) {
  auto* list = new qv::StringCollection(static_cast<int16_t>(Items.size()), 8);
  for (std::string_view item : Items) {
    if (containsNoCase(item, filter)) {
      list->insertString(item);
    }
  }
  return list;
}

// An input line that tells its list box whenever its text changed.
class FilterLine : public qv::InputLine {
public:
  FilterLine(const qv::Rect& bounds, qv::ListBox* target)
      : qv::InputLine(bounds, 30), target_(target) {}

  void onEvent(qv::Event& e) override {
    const std::string before = text;
    qv::InputLine::onEvent(e);
    if (text != before) {
      target_->newList(matching(text)); // frees the list it showed before
    }
  }

private:
  qv::ListBox* target_;
};

class FilterDialog : public qv::Dialog {
public:
  FilterDialog() : qv::Dialog(qv::Rect(0, 0, 40, 18), "Fruit") {
    options |= qv::Centered;
    auto* bar = new qv::ScrollBar(qv::Rect(36, 5, 37, 16));
    list_ = new qv::ListBox(qv::Rect(3, 5, 36, 16), 1, bar);
    list_->newList(matching(""));
    auto* filter = new FilterLine(qv::Rect(11, 2, 36, 3), list_);
    addSubview(new qv::Label(qv::Rect(2, 2, 10, 3), "~F~ilter", filter));
    addSubview(filter);
    addSubview(new qv::Label(qv::Rect(2, 4, 10, 5), "~I~tems", list_));
    addSubview(bar);
    addSubview(list_);
    selectNextSubview(false); // the focus on the first control, the filter
  }

  // The list box leaves the list it shows to its program: free it with the dialog.
  void destroy() override {
    qv::Collection* shown = list_->list;
    qv::Dialog::destroy(); // `this` is gone after this line
    qv::destroy(shown);    // inside a member function: the free function, by its full name
  }

private:
  qv::ListBox* list_;
};

class FilterApp : public qv::Application {
public:
  void createStatusLine() override {
    qv::Rect r = extent();
    r.a.y = r.b.y - 1;
    qv::theStatusLine = new qv::StatusLine(
        r, qv::makeStatusRange(
               0, 0xFFFF, qv::makeStatusEntry("~Alt-X~ Exit", qv::KbAltX, qv::QuitCmd, nullptr),
               nullptr));
  }
};

} // namespace

int main() {
  qv::TerminalHost terminal;
  qv::installHost(&terminal);
  qv::startDeviceLayer();
  auto* app = qv::makeApplication<FilterApp>();
  if (qv::View* d = app->checkNewView(new FilterDialog); d != nullptr) {
    qv::theDesktop->addSubview(d);
  }
  app->runApplication();
  app->destroy();
  qv::endDeviceLayer();
  qv::installHost(nullptr);
  return 0;
}
