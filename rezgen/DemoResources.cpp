// Builders of the demo's resources and the run that files them under their keys.
#include "DemoResources.h"

#include "GeneratorStream.h"
#include <quillview/devices/Event.h>
#include <quillview/devices/Screen.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/StaticText.h>
#include <quillview/menus/Menu.h>
#include <quillview/menus/MenuBar.h>
#include <quillview/menus/MenuView.h>
#include <quillview/menus/StatusLine.h>
#include <quillview/objects/Collection.h>
#include <quillview/objects/ResourceFile.h>
#include <quillview/stddialogs/ChDirDialog.h>
#include <quillview/stddialogs/ColorDialog.h>
#include <quillview/stddialogs/FileDialog.h>
#include <quillview/stddialogs/StdDialogRegistration.h>
#include <quillview/views/ViewRegistration.h>

#include <iterator>
#include <span>

namespace qv {

namespace {

// Builds menus, dialogs and colour tables as ordinary view objects and stores each in a resource
// file under a key. Menu items, status entries and colour items are linked lists written inside
// out: a maker call takes its successor as last argument and nullptr ends the chain, so nesting
// order is list order. The run opens the output, registers the stored classes, then builds, puts
// and destroys one object per key. No step checks for errors, because a stream failure ends the
// program inside GeneratorStream.
Menu* systemMenu() {
  return makeMenu(makeMenuItem(
      "~A~bout", "", 0, AboutCmd, 8,
      makeSeparator(makeMenuItem(
          "~P~uzzle", "", 0, PuzzleCmd, 9,
          makeMenuItem(
              "Ca~l~endar", "", 0, CalendarCmd, 10,
              makeMenuItem("Ascii ~t~able", "", 0, AsciiTableCmd, 11,
                           makeMenuItem("~C~alculator", "", 0, CalculatorCmd, 4, nullptr)))))));
}

// The key text and the key code are separate arguments, so a new shortcut needs both changed. F3
// is also bound to OpenFileCmd in makeDemoStatusLine and has to stay in step there.
Menu* fileMenu() {
  return makeMenu(
      makeMenuItem("~O~pen...", "F3", KbF3, OpenFileCmd, 14,
                   makeMenuItem("~C~hange dir...", "", 0, ChangeDirMenuCmd, 15,
                                makeSeparator(makeMenuItem("~D~OS shell", "", 0, DosShellCmd, 16,
                                                           makeMenuItem("E~x~it", "Alt-X", KbAltX,
                                                                        QuitCmd, 17, nullptr))))));
}

// Window::changeState allows the resize, zoom, next and close commands while a window is selected
// and forbids them afterwards; TileCmd and CascadeCmd are not in its set. Ctrl-F5, F5 and Alt-F3
// are repeated in makeDemoStatusLine.
Menu* windowsMenu() {
  return makeMenu(makeMenuItem(
      "~R~esize/move", "Ctrl-F5", KbCtrlF5, ResizeCmd, 19,
      makeMenuItem(
          "~Z~oom", "F5", KbF5, ZoomCmd, 20,
          makeMenuItem("~N~ext", "F6", KbF6, NextCmd, 23,
                       makeMenuItem("~C~lose", "Alt-F3", KbAltF3, CloseCmd, 25,
                                    makeMenuItem("~T~ile", "", 0, TileCmd, 21,
                                                 makeMenuItem("C~a~scade", "", 0, CascadeCmd, 22,
                                                              nullptr)))))));
}

Menu* optionsMenu() {
  return makeMenu(makeMenuItem(
      "~M~ouse...", "", 0, MouseOptionsCmd, 27,
      makeMenuItem("~C~olors...", "", 0, ColorsCmd, 28,
                   makeSeparator(makeMenuItem("~S~ave desktop", "", 0, SaveDesktopCmd, 29,
                                              makeMenuItem("~R~etrieve desktop", "", 0,
                                                           RetrieveDesktopCmd, 30, nullptr))))));
}

struct ColorEntry {
  std::string_view name;
  // Application palette entry, counted from 1: entry 1 is the byte at offset 0 of the palette
  // table.
  uint8_t index;
};

struct ColorGroupEntry {
  std::string_view name;
  // Does not own its items. The arrays it points at are constants at namespace scope, so the span
  // stays valid for the whole run.
  std::span<const ColorEntry> items;
};

// The background draws with application palette entry 1; entry 32 is the passive frame of
// dialogs, so a "Desktop" item on 32 would recolour dialog frames and leave the desktop as it was.
constexpr ColorEntry DesktopColors[] = {{"Color", 1}};
constexpr ColorEntry MenuColors[] = {
    {"Normal", 2},   {"Disabled", 3},          {"Shortcut", 4},
    {"Selected", 5}, {"Selected disabled", 6}, {"Shortcut selected", 7}};
// An unbroken run from 33 to 61. Entry 32, the passive frame, is offered in none of these tables.
constexpr ColorEntry DialogColors[] = {
    {"Frame/background", 33}, {"Frame icons", 34},      {"Scroll bar page", 35},
    {"Scroll bar icons", 36}, {"Static text", 37},      {"Label normal", 38},
    {"Label selected", 39},   {"Label shortcut", 40},   {"Button normal", 41},
    {"Button default", 42},   {"Button selected", 43},  {"Button disabled", 44},
    {"Button shortcut", 45},  {"Button shadow", 46},    {"Cluster normal", 47},
    {"Cluster selected", 48}, {"Cluster shortcut", 49}, {"Input normal", 50},
    {"Input selected", 51},   {"Input arrow", 52},      {"History button", 53},
    {"History sides", 54},    {"History bar page", 55}, {"History bar icons", 56},
    {"List normal", 57},      {"List focused", 58},     {"List selected", 59},
    {"List divider", 60},     {"Information pane", 61}};
// Windows with the BlueWindow palette map to entries 8 to 15. The puzzle's list uses the same
// numbers, so recolouring "Text" (13) here also changes the puzzle's "Normal text".
constexpr ColorEntry ViewerColors[] = {{"Frame passive", 8},     {"Frame active", 9},
                                       {"Frame icons", 10},      {"Scroll bar page", 11},
                                       {"Scroll bar icons", 12}, {"Text", 13}};
constexpr ColorEntry PuzzleColors[] = {
    {"Frame passive", 8},     {"Frame active", 9}, {"Frame icons", 10},     {"Scroll bar page", 11},
    {"Scroll bar icons", 12}, {"Normal text", 13}, {"Highlighted text", 14}};
// Entries from the CyanWindow row, 16 to 23; the Ascii table's list below takes its entries from
// the GrayWindow row, 24 to 31.
constexpr ColorEntry CalendarColors[] = {
    {"Frame passive", 16},    {"Frame active", 17}, {"Frame icons", 18}, {"Scroll bar page", 19},
    {"Scroll bar icons", 20}, {"Normal text", 21},  {"Current day", 22}};
constexpr ColorEntry AsciiTableColors[] = {{"Frame passive", 24},    {"Frame active", 25},
                                           {"Frame icons", 26},      {"Scroll bar page", 27},
                                           {"Scroll bar icons", 28}, {"Text", 29}};

constexpr ColorGroupEntry DemoColorGroups[] = {
    {"Desktop", DesktopColors},       {"Menus", MenuColors},    {"Dialogs/Calc", DialogColors},
    {"Viewer", ViewerColors},         {"Puzzle", PuzzleColors}, {"Calendar", CalendarColors},
    {"Ascii table", AsciiTableColors}};

// The builders chain innermost first, so the tables are walked from their ends.
ColorGroup* demoColorGroups() {
  ColorGroup* groups = nullptr;
  // "Ascii table" is made first with no successor and "Desktop" last, so the returned head is
  // "Desktop" and the list follows the table's order.
  for (auto g = std::rbegin(DemoColorGroups); g != std::rend(DemoColorGroups); ++g) {
    // Starts empty for each group; otherwise one group's items would run on into those of the
    // group made before it.
    ColorItem* items = nullptr;
    for (auto i = g->items.rbegin(); i != g->items.rend(); ++i) {
      items = makeColorItem(i->name, i->index, items);
    }
    groups = makeColorGroup(g->name, items, groups);
  }
  return groups;
}

std::string aboutText() {
  std::string text;
  text += '\r';
  text += '\x03';
  text += AboutTitleLine;
  text += "\r\r\x03";
  text += AboutNoticeLine;
  text += "\r\r\x03";
  text += AboutMakerLine;
  return text;
}

} // namespace

void registerDemoResourceTypes() {
  // The initialiser of a function-local static runs on the first call only, so later calls
  // register nothing again.
  static const bool registered = [] {
    registerCollections();
    registerViews();
    registerMenuTypes();
    registerDialogs();
    registerFileDialog();
    registerChDirDialog();
    registerColorDialog();
    return true;
  }();
  (void)registered;
}

MenuBar* makeDemoMenuBar() {
  // The first title is the character 0xF0 between tildes: the whole title is its hot "letter".
  Menu* bar = makeMenu(
      makeSubMenu("~\xF0~", 7, systemMenu(),
                  makeSubMenu("~F~ile", 13, fileMenu(),
                              makeSubMenu("~W~indows", 18, windowsMenu(),
                                          makeSubMenu("~O~ptions", 26, optionsMenu(), nullptr)))));
  return new MenuBar(Rect(0, 0, 80, 1), bar);
}

StatusLine* makeDemoStatusLine() {
  // The single range, 0 to 0xFFFF, takes in every 16-bit help number, so these entries stay
  // whatever view is current. The last two entries have no text and serve only their keys.
  return new StatusLine(
      Rect(0, 24, 80, 25),
      makeStatusRange(
          0, 0xFFFF,
          makeStatusEntry(
              "~F1~ Help", KbF1, HelpCmd,
              makeStatusEntry(
                  "~F3~ Open", KbF3, OpenFileCmd,
                  makeStatusEntry(
                      "~Alt-F3~ Close", KbAltF3, CloseCmd,
                      makeStatusEntry(
                          "~F5~ Zoom", KbF5, ZoomCmd,
                          makeStatusEntry("", KbF10, MenuCmd,
                                          makeStatusEntry("", KbCtrlF5, ResizeCmd, nullptr)))))),
          nullptr));
}

FileDialog* makeFileOpenDialog() {
  auto* dialog = new FileDialog("*.*", "Open a File", "~N~ame",
                                WithOpenButton | WithHelpButton | NoLoadDirectory, 100);
  dialog->helpNumber = 31;
  return dialog;
}

Dialog* makeAboutDialog() {
  auto* dialog = new Dialog(Rect(0, 0, 40, 11), "About");
  dialog->options |= CenterX | CenterY;
  Rect r = dialog->extent();
  // The 40 by 11 extent shrinks to (1, 1, 39, 10), inside the frame, and the next step cuts the
  // bottom to 7. That leaves six rows, exactly what aboutText fills, and keeps the text clear of
  // the button at row 8.
  r.grow(-1, -1);
  r.b.y = static_cast<int16_t>(r.b.y - 3);
  dialog->addSubview(new StaticText(r, aboutText()));
  dialog->addSubview(new Button(Rect(15, 8, 25, 10), "O~K", OkCmd, IsDefault));
  return dialog;
}

ColorDialog* makeColorSelectDialog() {
  auto* dialog = new ColorDialog("", demoColorGroups());
  dialog->helpNumber = 39;
  return dialog;
}

ChDirDialog* makeChDirDialog() {
  auto* dialog = new ChDirDialog(ChDirNoLoad | ChDirHelpButton, 101);
  dialog->helpNumber = 37;
  return dialog;
}

void writeDemoResources(const std::string& fileName) {
  startDeviceLayer();
  // The stream's constructor creates the file, so a failed create ends the program before anything
  // is built.
  auto* resources = new ResourceFile(new GeneratorStream(fileName, DemoResourceBufferSize));
  registerDemoResourceTypes();

  using Builder = View* (*)();
  // Must match DemoResourceKeys in order: builder 2 makes the dialog filed as "FileOpenDialog". A
  // surplus builder does not compile, but a missing one leaves a null pointer that the loop would
  // call. The casts give all lambdas the one return type that Builder needs.
  const std::array<Builder, DemoResourceKeys.size()> builders = {
      [] { return static_cast<View*>(makeDemoMenuBar()); },
      [] { return static_cast<View*>(makeDemoStatusLine()); },
      [] { return static_cast<View*>(makeFileOpenDialog()); },
      [] { return static_cast<View*>(makeAboutDialog()); },
      [] { return static_cast<View*>(makeColorSelectDialog()); },
      [] { return static_cast<View*>(makeChDirDialog()); },
  };
  for (size_t i = 0; i < builders.size(); ++i) {
    View* object = builders[i]();
    resources->put(object, DemoResourceKeys[i]);
    // Comes after put, which still needs the object.
    object->destroy();
  }
  // Closes the file, so it must follow the last put.
  resources->destroy();
}

} // namespace qv
