// The demo's resource file as rezgen writes it: the block layout of the worked
// example (header, record positions, sizes and type ids, the sorted index) and
// every record loaded back through the framework.
#include "DemoResources.h"

#include "support/DeviceSession.h"
#include "support/FileBytes.h"
#include <quillview/devices/host/HostDirectory.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/History.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/StaticText.h>
#include <quillview/menus/MenuBar.h>
#include <quillview/menus/StatusLine.h>
#include <quillview/objects/FileStream.h>
#include <quillview/objects/ResourceFile.h>
#include <quillview/stddialogs/ChDirDialog.h>
#include <quillview/stddialogs/ColorDialog.h>
#include <quillview/stddialogs/FileDialog.h>
#include <quillview/views/Frame.h>
#include <quillview/views/ScrollBar.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <typeindex>
#include <unistd.h>
#include <vector>

namespace qv::test {
namespace {

// The process id in the name keeps test programs that run side by side apart, while repeated calls
// in one process give the same folder.
std::string testFolder() {
  // getenv gives null when the variable is unset, so the result is tested before a string is built
  // from it.
  const char* base = std::getenv("QV_TEST_TMP");
  std::string folder =
      std::string(base != nullptr ? base : "/tmp") + "/rezgen-" + std::to_string(::getpid());
  std::string command = "mkdir -p '" + folder + "'";
  // mkdir -p also succeeds when the folder is already there. EXPECT is used because the ASSERT
  // macros return without a value and cannot stand in a function that returns a string.
  EXPECT_EQ(std::system(command.c_str()), 0);
  return folder;
}

// Low byte first: the bytes 28 00 give 40. The caller must make sure that at + 1 is still inside
// the vector, because operator[] does not check.
uint16_t little16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Appends the low byte first whatever the host's byte order: 3427, which is 0x0D63, becomes 63 0D
// 00 00.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
}

// The worked example's records, in the order they were put.
struct ExampleRecord {
  const char* key;
  // Offset from the start of the file. The records lie end to end from 12, just behind the header,
  // so each position is the one before plus its size: 12 + 524 = 536, 536 + 103 = 639.
  uint32_t pos;
  uint32_t size;
  // Stored in the first two bytes of the record, low byte first, which is where the layout test
  // reads it.
  uint16_t typeId;
};
constexpr ExampleRecord ExampleRecords[] = {
    {"MenuBar", 12, 524, 40},
    {"StatusLine", 536, 103, 42},
    {"FileOpenDialog", 639, 500, 64},
    {"AboutDialog", 1139, 194, 10},
    {"ColorSelectDialog", 1333, 1637, 26},
    {"ChDirDialog", 2970, 457, 67},
};
// Characters in the example's about text, control characters included. The demo's text is measured
// against it to find how far the later records move.
constexpr size_t ExampleAboutTextLength = 64;

// Joins the three lines with 2 + 3 + 3 = 8 control characters, so the lines themselves must add up
// to 56 characters for the text to reach the example's 64.
std::string expectedAboutText() {
  return std::string("\r\x03") + std::string(AboutTitleLine) + "\r\r\x03" +
         std::string(AboutNoticeLine) + "\r\r\x03" + std::string(AboutMakerLine);
}

class DemoResourcesTest : public ::testing::Test {
protected:
  // Runs once before the first test of the suite, so the tests share one file and must leave it
  // unchanged. The session here is local and ends with the function, before a test builds its own
  // session_.
  static void SetUpTestSuite() {
    test::DeviceSession session(80, 25, test::DeviceSession::Start::LayerOnly);
    path_ = testFolder() + "/QVRDEMO.REZ";
    writeDemoResources(path_);
  }

  // Runs before each test body, so the types are registered by the time a record is asked for.
  void SetUp() override { registerDemoResourceTypes(); }

  // The object filed under `key`, read back through a resource file on the output.
  template <class T> T* load(std::string_view key) {
    auto* resources = new ResourceFile(new BufferedFileStream(path_, OpenForReading, 4096));
    BaseObject* object = resources->get(key);
    EXPECT_TRUE(resources->stream->ok()) << key;
    // The stream state is read before this, because the resource file must not be touched
    // afterwards. The loaded object outlives it, and the test that asked for it calls destroy on
    // it.
    resources->destroy();
    auto* result = dynamic_cast<T*>(object);
    // A null object and one of another class both end as null here. The EXPECT only records that,
    // so callers stop with their own ASSERT_NE before using the pointer.
    EXPECT_NE(result, nullptr) << key;
    return result;
  }

  static std::string path_;
  test::DeviceSession session_{80, 25, test::DeviceSession::Start::LayerOnly};
};
std::string DemoResourcesTest::path_;

TEST_F(DemoResourcesTest, BlockFollowsTheWorkedExample) {
  const std::vector<uint8_t> bytes = fileBytes(path_);
  // The about text is ours; every record behind it moves by its length difference.
  const int32_t shift = static_cast<int32_t>(expectedAboutText().size()) -
                        static_cast<int32_t>(ExampleAboutTextLength);
  // A shift other than 0 is reported but does not end the test, since the offsets below are
  // corrected for it.
  EXPECT_EQ(shift, 0) << "the about lines were chosen to keep the example's length";
  // A wrong length ends the test, because the code below reads at fixed offsets. 3558 is the index
  // position 3427 plus 131 bytes: 6 for the three counts, 6 * 9 + 70 for the entries with their
  // keys, and 1 for the duplicates flag. A negative shift wraps in the unsigned sum and still
  // gives the right total.
  ASSERT_EQ(bytes.size(), 3558u + shift);

  auto shifted = [&](const ExampleRecord& r) {
    ExampleRecord s = r;
    // The comparison is strict because AboutDialog itself starts at 1139 and keeps its place while
    // its size changes. With a shift of 2, ColorSelectDialog would go from 1333 to 1335.
    if (r.pos > 1139) {
      s.pos += shift;
    }
    if (std::string_view(r.key) == "AboutDialog") {
      s.size += shift;
    }
    return s;
  };
  const uint32_t indexPos = 3427 + shift;

  std::vector<uint8_t> header = {'F', 'B', 'P', 'R'};
  // Counts the bytes behind this field, hence the 8 for the signature and the field itself: 3558 -
  // 8 = 3550.
  put32(header, static_cast<uint32_t>(bytes.size() - 8));
  put32(header, indexPos);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12), header);

  for (const ExampleRecord& example : ExampleRecords) {
    const ExampleRecord r = shifted(example);
    EXPECT_EQ(little16(bytes, r.pos), r.typeId) << r.key;
  }

  // The index: count, limit, delta, then the entries in key order, then duplicates 0.
  std::vector<uint8_t> index = {6, 0, 8, 0, 8, 0};
  // The table is in the order of putting, so each sorted key is looked up in it. With no shift,
  // AboutDialog yields 73 04 00 00 for 1139, C2 00 00 00 for 194, then 0B and its eleven letters.
  for (const char* key : {"AboutDialog", "ChDirDialog", "ColorSelectDialog", "FileOpenDialog",
                          "MenuBar", "StatusLine"}) {
    for (const ExampleRecord& example : ExampleRecords) {
      if (std::string_view(example.key) == key) {
        const ExampleRecord r = shifted(example);
        put32(index, r.pos);
        put32(index, r.size);
        // One length byte goes before the key and no terminator after it.
        index.push_back(static_cast<uint8_t>(std::string_view(key).size()));
        index.insert(index.end(), key, key + std::string_view(key).size());
      }
    }
  }
  index.push_back(0);
  // Comparing up to the end of the file also catches bytes left over behind the index.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + indexPos, bytes.end()), index);
}

// One menu item as the loaded tree holds it; depth 0 is the bar.
struct MenuRow {
  int depth;
  std::string name;
  std::string param;
  uint16_t key;
  uint16_t command;
  uint16_t help;
  bool disabled;
  // Takes in every field, so one EXPECT_EQ on two vectors of rows checks the whole menu.
  bool operator==(const MenuRow&) const = default;
};

// Adds an item before the items of its submenu, so the rows come out in reading order and the
// depth shows the nesting. Rows are appended, so the first caller passes an empty vector.
void walkMenu(const Menu* menu, int depth, std::vector<MenuRow>& rows) {
  for (const MenuItem* item = menu->items; item != nullptr; item = item->next) {
    rows.push_back({depth, item->name, item->param, item->keyCode, item->command, item->helpContext,
                    item->disabled});
    // Separators and submenu titles both carry command 0 in the expected rows, so separators are
    // ruled out first.
    if (!item->isSeparator() && item->opensSubMenu()) {
      // Returns from this call only. The level above goes on with its next item, and the row
      // comparison then shows the gap.
      ASSERT_NE(item->subMenu, nullptr) << item->name;
      walkMenu(item->subMenu, depth + 1, rows);
    }
  }
}

TEST_F(DemoResourcesTest, MenuBarHoldsTheDemoMenus) {
  MenuBar* bar = load<MenuBar>("MenuBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->bounds(), Rect(0, 0, 80, 1));
  std::vector<MenuRow> rows;
  walkMenu(bar->menu, 0, rows);
  // Separators are the rows with an empty name and zeros. Resize/move, Zoom, Next and Close are
  // stored disabled, while Tile and Cascade are not.
  const std::vector<MenuRow> expected = {
      {0, "~\xF0~", "", 0, 0, 7, false},
      {1, "~A~bout", "", 0, 1002, 8, false},
      {1, "", "", 0, 0, 0, false},
      {1, "~P~uzzle", "", 0, 1003, 9, false},
      {1, "Ca~l~endar", "", 0, 1004, 10, false},
      {1, "Ascii ~t~able", "", 0, 1005, 11, false},
      {1, "~C~alculator", "", 0, 1006, 4, false},
      {0, "~F~ile", "", 0, 0, 13, false},
      {1, "~O~pen...", "F3", 0x3D00, 1000, 14, false},
      {1, "~C~hange dir...", "", 0, 1001, 15, false},
      {1, "", "", 0, 0, 0, false},
      {1, "~D~OS shell", "", 0, 1009, 16, false},
      {1, "E~x~it", "Alt-X", 0x2D00, 1, 17, false},
      {0, "~W~indows", "", 0, 0, 18, false},
      {1, "~R~esize/move", "Ctrl-F5", 0x6200, 6, 19, true},
      {1, "~Z~oom", "F5", 0x3F00, 5, 20, true},
      {1, "~N~ext", "F6", 0x4000, 7, 23, true},
      {1, "~C~lose", "Alt-F3", 0x6A00, 4, 25, true},
      {1, "~T~ile", "", 0, 25, 21, false},
      {1, "C~a~scade", "", 0, 26, 22, false},
      {0, "~O~ptions", "", 0, 0, 26, false},
      {1, "~M~ouse...", "", 0, 1007, 27, false},
      {1, "~C~olors...", "", 0, 1008, 28, false},
      {1, "", "", 0, 0, 0, false},
      {1, "~S~ave desktop", "", 0, 1010, 29, false},
      {1, "~R~etrieve desktop", "", 0, 1011, 30, false},
  };
  EXPECT_EQ(rows, expected);
  bar->destroy();
}

TEST_F(DemoResourcesTest, StatusLineHasOneDefinitionForEveryContext) {
  StatusLine* line = load<StatusLine>("StatusLine");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->bounds(), Rect(0, 24, 80, 25));
  ASSERT_NE(line->defs, nullptr);
  // The range 0 to 0xFFFF covers every 16-bit help context, and the null next confirms that no
  // second definition follows.
  EXPECT_EQ(line->defs->min, 0);
  EXPECT_EQ(line->defs->max, 0xFFFF);
  EXPECT_EQ(line->defs->next, nullptr);
  struct Entry {
    std::string text;
    uint16_t key;
    uint16_t command;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries;
  for (const StatusEntry* e = line->defs->items; e != nullptr; e = e->next) {
    entries.push_back({e->text, e->keyCode, e->command});
  }
  // Keys and commands agree with the menu where both have them: F3 is 0x3D00 with command 1000,
  // Alt-F3 is 0x6A00 with 4. The two entries with empty text bind a key without a caption; 0x6200
  // with 6 is the menu's Ctrl-F5.
  const std::vector<Entry> expected = {{"~F1~ Help", 0x3B00, 9},
                                       {"~F3~ Open", 0x3D00, 1000},
                                       {"~Alt-F3~ Close", 0x6A00, 4},
                                       {"~F5~ Zoom", 0x3F00, 5},
                                       {"", 0x4400, 3},
                                       {"", 0x6200, 6}};
  EXPECT_EQ(entries, expected);
  line->destroy();
}

// typeid on a dereferenced View pointer gives the class of the actual object, so a derived class
// in place of the expected one shows up. The vector holds type_index because type_info cannot be
// copied.
std::vector<std::type_index> subviewClasses(const Group* g) {
  std::vector<std::type_index> classes;
  g->forEachSubview([&](View* v) { classes.emplace_back(typeid(*v)); });
  return classes;
}

TEST_F(DemoResourcesTest, AboutDialogHoldsItsTextAndButton) {
  Dialog* about = load<Dialog>("AboutDialog");
  ASSERT_NE(about, nullptr);
  // The cast in load also accepts classes derived from Dialog, so the exact class is checked
  // separately.
  EXPECT_EQ(typeid(*about), typeid(Dialog));
  EXPECT_EQ(about->size, Point(40, 11));
  EXPECT_EQ(about->title, "About");
  EXPECT_EQ(about->options & Centered, Centered);
  EXPECT_EQ(subviewClasses(about),
            (std::vector<std::type_index>{typeid(Button), typeid(StaticText), typeid(Frame)}));
  // subviewAt counts from 1 in the order of the class list above: 1 is the Button, 2 the
  // StaticText.
  auto* ok = dynamic_cast<Button*>(about->subviewAt(1));
  auto* text = dynamic_cast<StaticText*>(about->subviewAt(2));
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(ok->bounds(), Rect(15, 8, 25, 10));
  EXPECT_EQ(ok->title, "O~K");
  EXPECT_EQ(ok->command, 10);
  EXPECT_EQ(ok->flags, IsDefault);
  EXPECT_EQ(text->bounds(), Rect(1, 1, 39, 7));
  EXPECT_EQ(text->text, expectedAboutText());
  about->destroy();
}

TEST_F(DemoResourcesTest, FileOpenDialogIsStoredWithoutAList) {
  FileDialog* dialog = load<FileDialog>("FileOpenDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->bounds(), Rect(15, 1, 64, 20));
  EXPECT_EQ(dialog->title, "Open a File");
  EXPECT_EQ(dialog->helpNumber, 31);
  EXPECT_EQ(dialog->wildCard, "*.*");
  EXPECT_EQ(subviewClasses(dialog),
            (std::vector<std::type_index>{typeid(FileDetailsLine), typeid(Button), typeid(Button),
                                          typeid(Button), typeid(Label), typeid(FileChoiceList),
                                          typeid(ScrollBar), typeid(HistoryButton), typeid(Label),
                                          typeid(FileNameInput), typeid(Frame)}));
  std::vector<std::string> titles;
  // Buttons and labels go into one list in subview order, which ties the captions to the class
  // list: three buttons, then the label next to the file list and the one next to the name input.
  dialog->forEachSubview([&](View* v) {
    if (auto* b = dynamic_cast<Button*>(v)) {
      titles.push_back(b->title);
    }
    if (auto* l = dynamic_cast<Label*>(v)) {
      titles.push_back(l->text);
    }
  });
  EXPECT_EQ(titles, (std::vector<std::string>{"Help", "Cancel", "~O~pen", "~F~iles", "~N~ame"}));
  auto* history = dynamic_cast<HistoryButton*>(dialog->subviewAt(8));
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(history->historyId, 100);
  dialog->destroy();
}

TEST_F(DemoResourcesTest, ColorSelectDialogHoldsTheDemoColourGroups) {
  ColorDialog* dialog = load<ColorDialog>("ColorSelectDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->size, Point(61, 18));
  EXPECT_EQ(dialog->helpNumber, 39);
  EXPECT_EQ(subviewClasses(dialog),
            (std::vector<std::type_index>{
                typeid(Button), typeid(Button), typeid(Label), typeid(MonoChoice),
                typeid(ColorSample), typeid(Label), typeid(ColorGrid), typeid(Label),
                typeid(ColorGrid), typeid(Label), typeid(ColorItemPane), typeid(ScrollBar),
                typeid(Label), typeid(ColorGroupPane), typeid(ScrollBar), typeid(Frame)}));
  auto* pane = dynamic_cast<ColorGroupPane*>(dialog->subviewAt(14));
  ASSERT_NE(pane, nullptr);
  std::vector<std::string> groups;
  std::string lastGroupItems;
  size_t itemCount = 0;
  for (const ColorGroup* g = pane->groups; g != nullptr; g = g->next) {
    groups.push_back(g->name);
    // Cleared for each group, so after the loop it holds the items of the last group only.
    lastGroupItems.clear();
    for (const ColorItem* i = g->items; i != nullptr; i = i->next) {
      ++itemCount;
      lastGroupItems += i->name + "=" + std::to_string(i->index) + ";";
    }
  }
  EXPECT_EQ(groups, (std::vector<std::string>{"Desktop", "Menus", "Dialogs/Calc", "Viewer",
                                              "Puzzle", "Calendar", "Ascii table"}));
  // One term per group in the order of the names above, 62 in all.
  EXPECT_EQ(itemCount, 1u + 6 + 29 + 6 + 7 + 7 + 6);
  EXPECT_EQ(lastGroupItems, "Frame passive=24;Frame active=25;Frame icons=26;Scroll bar page=27;"
                            "Scroll bar icons=28;Text=29;");
  dialog->destroy();
}

TEST_F(DemoResourcesTest, ChDirDialogIsStoredWithoutATree) {
  ChDirDialog* dialog = load<ChDirDialog>("ChDirDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->bounds(), Rect(16, 2, 64, 20));
  EXPECT_EQ(dialog->helpNumber, 37);
  EXPECT_EQ(subviewClasses(dialog),
            (std::vector<std::type_index>{typeid(Button), typeid(Button), typeid(Button),
                                          typeid(Button), typeid(Label), typeid(DirectoryTree),
                                          typeid(ScrollBar), typeid(HistoryButton), typeid(Label),
                                          typeid(InputLine), typeid(Frame)}));
  auto* help = dynamic_cast<Button*>(dialog->subviewAt(1));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->title, "Help");
  // Eighth in the class list above. Its id 101 differs from the 100 of the file dialog, so the two
  // buttons do not name the same history.
  auto* history = dynamic_cast<HistoryButton*>(dialog->subviewAt(8));
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(history->historyId, 101);
  dialog->destroy();
}

TEST_F(DemoResourcesTest, KeysAreCaseSensitive) {
  // Opened by hand instead of through load, which would report the null result expected here as a
  // failure.
  auto* resources = new ResourceFile(new BufferedFileStream(path_, OpenForReading, 4096));
  EXPECT_EQ(resources->count(), 6);
  EXPECT_EQ(resources->get("menubar"), nullptr);
  resources->destroy();
}

} // namespace
} // namespace qv::test
