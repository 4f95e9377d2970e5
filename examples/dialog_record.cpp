// A dialog and its data record: the controls' values travel in one C++ struct,
// handed in with importData before the dialog runs and read back with
// exportData after OK, both given the struct's bytes by qv::recordBytes. Shows
// how to lay the record out, a list box's part included, and how to destroy a
// view from inside a member function.
//
// The record's layout: one field per control that carries data, in the order
// the controls were inserted into the dialog, each exactly as many bytes as
// that control's dataLength(); labels, static texts, buttons and scroll bars
// carry none. The fields are packed (no padding between them), and a
// static_assert on the size catches a control added without its field.
//   InputLine(maxLength n)  n + 1 bytes: a length byte, then the characters
//   CheckBoxes              uint16_t: bit i set when item i is checked
//   RadioButtons            uint16_t: the index of the chosen item
//   ListBox                 ListBoxDataLength bytes: the list, the focused item
#include <cstring>
#include <string>

#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/TerminalHost.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/CheckBoxes.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/ListBox.h>
#include <quillview/dialogs/MessageBox.h>
#include <quillview/dialogs/RadioButtons.h>
#include <quillview/menus/MenuView.h>
#include <quillview/menus/StatusLine.h>
#include <quillview/objects/Collection.h>
#include <quillview/views/ScrollBar.h>

constexpr uint16_t OrderCmd = 100;
constexpr uint16_t NameLength = 20;

#pragma pack(push, 1)
struct OrderRecord {
  uint8_t name[NameLength + 1]; // the input line
  uint16_t extras;              // the check boxes
  uint16_t size;                // the radio buttons
  qv::Collection* drinks;       // the list box: its list ...
  uint16_t drink;               // ... and the focused item
};
#pragma pack(pop)
static_assert(sizeof(OrderRecord) == (NameLength + 1) + 2 + 2 + qv::ListBoxDataLength);

namespace {

qv::Dialog* makeOrderDialog() {
  auto* d = new qv::Dialog(qv::Rect(0, 0, 52, 15), "Order");
  d->options |= qv::Centered;
  // Inserted in the record's order: name, extras, size, drinks.
  auto* name = new qv::InputLine(qv::Rect(10, 2, 33, 3), NameLength);
  d->addSubview(new qv::Label(qv::Rect(2, 2, 9, 3), "~N~ame", name));
  d->addSubview(name);
  auto* extras = new qv::CheckBoxes(
      qv::Rect(2, 5, 18, 8),
      qv::makeStringItem("~C~heese",
                         qv::makeStringItem("~O~lives", qv::makeStringItem("~B~asil", nullptr))));
  d->addSubview(new qv::Label(qv::Rect(2, 4, 10, 5), "~E~xtras", extras));
  d->addSubview(extras);
  auto* size = new qv::RadioButtons(
      qv::Rect(20, 5, 33, 8),
      qv::makeStringItem("~S~mall",
                         qv::makeStringItem("~M~edium", qv::makeStringItem("~L~arge", nullptr))));
  d->addSubview(new qv::Label(qv::Rect(20, 4, 26, 5), "S~i~ze", size));
  d->addSubview(size);
  auto* bar = new qv::ScrollBar(qv::Rect(48, 3, 49, 8));
  d->addSubview(bar);
  auto* drinks = new qv::ListBox(qv::Rect(36, 3, 48, 8), 1, bar);
  d->addSubview(new qv::Label(qv::Rect(36, 2, 44, 3), "~D~rink", drinks));
  d->addSubview(drinks);
  d->addSubview(new qv::Button(qv::Rect(14, 11, 24, 13), "O~K~", qv::OkCmd, qv::IsDefault));
  d->addSubview(new qv::Button(qv::Rect(26, 11, 36, 13), "Cancel", qv::CancelCmd, 0));
  d->selectNextSubview(false); // the focus on the first control
  return d;
}

std::string textOf(const uint8_t* field) {
  return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

class OrderApp : public qv::Application {
public:
  void createStatusLine() override {
    qv::Rect r = extent();
    r.a.y = r.b.y - 1;
    qv::theStatusLine = new qv::StatusLine(
        r, qv::makeStatusRange(0, 0xFFFF,
                               qv::makeStatusEntry("~F2~ Order", qv::KbF2, OrderCmd,
                                                   qv::makeStatusEntry("~Alt-X~ Exit", qv::KbAltX,
                                                                       qv::QuitCmd, nullptr)),
                               nullptr));
  }

  void onEvent(qv::Event& e) override {
    qv::Application::onEvent(e);
    if (e.what == qv::CommandEvent && e.message.command == OrderCmd) {
      order();
      consumeEvent(e);
    }
  }

private:
  void order() {
    // The list is the program's: the list box shows it but never frees it.
    auto* drinks = new qv::StringCollection(4, 4);
    for (const char* s : {"Water", "Tea", "Coffee", "Lemonade"}) {
      drinks->insertString(s); // sorted: Coffee, Lemonade, Tea, Water
    }
    OrderRecord rec{};
    std::memcpy(rec.name + 1, "Guest", 5);
    rec.name[0] = 5;
    rec.size = 1; // Medium
    rec.drinks = drinks;
    rec.drink = 0;

    qv::Dialog* d = checkNewView(makeOrderDialog());
    if (d != nullptr) {
      d->importData(qv::recordBytes(rec));
      if (qv::theDesktop->execModal(d) != qv::CancelCmd) {
        d->exportData(qv::recordBytes(rec));
        report(rec);
      }
      // A plain `destroy(d)` does not compile here: inside a member function of a
      // view (the application is one) the member destroy() hides the free
      // function. Name the free one, or call the member of the view itself.
      qv::destroy(d);
    }
    qv::destroy(drinks);
  }

  static void report(const OrderRecord& rec) {
    static const char* const sizes[] = {"small", "medium", "large"};
    const std::string name = textOf(rec.name);
    std::string extras;
    static const char* const names[] = {"cheese", "olives", "basil"};
    for (int i = 0; i < 3; ++i) {
      if ((rec.extras & (1u << i)) != 0) {
        extras += extras.empty() ? names[i] : std::string(", ") + names[i];
      }
    }
    if (extras.empty()) {
      extras = "no extras";
    }
    const std::string size = sizes[rec.size < 3 ? rec.size : 0];
    // The record's fields are packed: copy one out before taking a reference to it.
    const uint16_t drink = rec.drink;
    auto* drinks = static_cast<qv::StringCollection*>(rec.drinks);
    const std::string drinkName = drink < drinks->count
                                      ? std::string(drinks->stringAt(static_cast<int16_t>(drink)))
                                      : "nothing";
    qv::messageBox("Order for %s: %s, %s, with %s.", {&name, &size, &extras, &drinkName},
                   qv::InformationKind | qv::OkButton);
  }
};

} // namespace

int main() {
  qv::TerminalHost terminal;
  qv::installHost(&terminal);
  qv::startDeviceLayer();
  auto* app = qv::makeApplication<OrderApp>();
  app->runApplication();
  app->destroy();
  qv::endDeviceLayer();
  qv::installHost(nullptr);
  return 0;
}
