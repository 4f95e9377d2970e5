// The file viewer on odd files (line ends of every kind, long lines, NUL and
// control bytes, the end-of-file mark, empty, missing and unreadable files),
// its scrolling, its window numbers and its stored form.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "FileViewer.h"
#include "ToolsTestKit.h"
#include "devices/host/CodePage437.h"
#include "devices/host/HostFiles.h"
#include "views/ScrollBar.h"

namespace qv::tooltest {
namespace {

class FileViewerTest : public ToolTest {
protected:
  FileViewerTest() {
    const char* base = std::getenv("QV_TEST_TMP");
    folder_ =
        std::string(base != nullptr ? base : "/tmp") + "/fileviewer-" + std::to_string(getpid());
    std::system(("mkdir -p '" + folder_ + "'").c_str());
    registerFileViewer();
  }
  ~FileViewerTest() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  std::string writeFile(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A file window on the desktop; none when checkNewView refused it.
  FileWindow* openFile(const std::string& path) {
    return dynamic_cast<FileWindow*>(app->checkNewView(new FileWindow(path)));
  }
  static FileViewer* viewerOf(FileWindow* w) { return dynamic_cast<FileViewer*>(w->current); }
  // The first rows of the viewer's inside on the screen (the window fills the desktop).
  std::vector<std::string> firstRows(int rows) {
    return test::screenRows(host(), Rect(1, 2, 79, 2 + rows));
  }
  static std::string row(std::string_view text) {
    std::string r = cp437ToUtf8(text);
    return r + std::string(78 - text.size(), ' ');
  }
  // Runs `action` while a message box is up: the box's text is kept and Enter closes it.
  std::string messageShownWhile(const std::function<void()>& action) {
    std::string shown;
    app->atIdle = [&] {
      if (shown.empty()) {
        for (const std::string& r : test::screenRows(host())) {
          shown += r + "\n";
        }
        host().pressKey(KbEnter);
      }
    };
    action();
    app->atIdle = nullptr;
    return shown;
  }

  std::string folder_;
};

TEST_F(FileViewerTest, OddFilesShowTheirLinesFromTheTop) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> shown; // cp437 text of the first rows
    Point limit;
  };
  const std::string longLine = std::string(254, 'a') + "bc" + std::string(40, 'z');
  const std::vector<Case> cases = {
      {"crlf", "one\r\ntwo\r\n\r\nfour\r\n", {"one", "two", "", "four", ""}, {4, 4}},
      {"lf and no final end", "one\ntwo\n\nfour", {"one", "two", "", "four", ""}, {4, 4}},
      {"lone cr, lf after cr skipped once", "a\rb\r\n\nc", {"a", "b", "", "c"}, {1, 4}},
      {"nul and control bytes",
       std::string("x\0y\x1b[2J\x7f", 8) + "\n",
       {std::string("x\0y\x1b[2J\x7f", 8), ""},
       {8, 1}},
      {"end-of-file mark ends the text", "seen\n\x1aunseen\nnever\n", {"seen", ""}, {4, 1}},
      {"text before the end mark is the last line", "abc\ndef\x1a", {"abc", "def", ""}, {3, 2}},
      {"a line cut by the end mark", "abc\r\nde\032f\r\n", {"abc", "de", ""}, {3, 2}},
      {"long line cut at 255", longLine + "\nnext\n", {longLine.substr(0, 78), "next"}, {255, 2}},
      {"binary bytes", std::string("\x89PNG\r\n\x1a\n", 8), {"\x89PNG", ""}, {4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileWindow* w = openFile(writeFile("case.txt", c.bytes));
    ASSERT_NE(w, nullptr);
    theDesktop->addSubview(w);
    FileViewer* v = viewerOf(w);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isValid);
    EXPECT_EQ(v->limit, c.limit);
    std::vector<std::string> expected;
    for (const std::string& s : c.shown) {
      expected.push_back(row(s));
    }
    EXPECT_TRUE(test::screenMatches(host(), expected,
                                    Rect(1, 2, 79, 2 + static_cast<int>(c.shown.size()))));
    w->destroy();
  }
}

TEST_F(FileViewerTest, LongLineKeepsExactly255Characters) {
  FileWindow* w = openFile(writeFile("long.txt", std::string(1000, 'q') + "\r\nend"));
  ASSERT_NE(w, nullptr);
  FileViewer* v = viewerOf(w);
  ASSERT_EQ(v->lines.size(), 2u);
  EXPECT_EQ(v->lines[0], std::string(255, 'q'));
  EXPECT_EQ(v->lines[1], "end");
  w->destroy();
}

TEST_F(FileViewerTest, EmptyFileGivesNoLinesAndABlankWindow) {
  FileWindow* w = openFile(writeFile("empty.txt", ""));
  ASSERT_NE(w, nullptr);
  theDesktop->addSubview(w);
  FileViewer* v = viewerOf(w);
  EXPECT_TRUE(v->lines.empty());
  EXPECT_EQ(v->limit, Point(0, 0));
  EXPECT_EQ(firstRows(3), std::vector<std::string>(3, std::string(78, ' ')));
}

TEST_F(FileViewerTest, FilesThatCannotBeOpenedAreReportedAndRefused) {
  struct Case {
    const char* name;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"missing", folder_ + "/gone.txt"},
      {"a directory", folder_},
      // A device that never reaches its end would keep the viewer reading forever.
      {"an endless device", "/dev/zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileViewer* viewer = nullptr;
    const std::string shown = messageShownWhile(
        [&] { viewer = new FileViewer(Rect(0, 0, 10, 5), nullptr, nullptr, c.path); });
    EXPECT_NE(shown.find("Cannot open file"), std::string::npos) << shown;
    EXPECT_FALSE(viewer->isValid);
    EXPECT_FALSE(viewer->validate(ValidityCheckCmd));
    EXPECT_TRUE(viewer->lines.empty());
    EXPECT_EQ(viewer->limit, Point(0, 0));
    viewer->destroy();
  }
  // The window holding such a viewer is discarded by checkNewView.
  FileWindow* w = nullptr;
  const std::string shown = messageShownWhile([&] { w = openFile("no-such-file.txt"); });
  EXPECT_NE(shown.find("Cannot open file no-such-file.txt."), std::string::npos) << shown;
  EXPECT_EQ(w, nullptr);
}

TEST_F(FileViewerTest, ScrollsBothWaysAndPastTheLongestLineShowsNothing) {
  std::string text;
  for (int i = 1; i <= 60; ++i) {
    text += "line " + std::to_string(i) + " " + std::string(static_cast<size_t>(2 * i), '#') + "\n";
  }
  FileWindow* w = openFile(writeFile("scroll.txt", text));
  ASSERT_NE(w, nullptr);
  theDesktop->addSubview(w);
  FileViewer* v = viewerOf(w);
  ASSERT_EQ(v->limit, Point(128, 60));
  // The bars took the text's size when the viewer was shown.
  EXPECT_EQ(v->vBar->maxValue, 60 - v->size.y);
  EXPECT_EQ(v->hBar->maxValue, 128 - v->size.x);

  sendKeys({KbDown, KbDown, KbPgDn});
  EXPECT_EQ(v->delta.y, 2 + v->size.y - 1);
  EXPECT_EQ(firstRows(1), (std::vector<std::string>{row("line 23 " + std::string(46, '#'))}));

  v->scrollTo(5, 0);
  EXPECT_EQ(firstRows(2), (std::vector<std::string>{row("1 ##"), row("2 ####")}));

  // Scrolled right by the longest line's length, every line is empty.
  v->delta = Point(128, 0);
  v->draw();
  EXPECT_EQ(firstRows(21), std::vector<std::string>(21, std::string(78, ' ')));
}

// A file with more lines than a scroll bar counts is cut there, and its window's
// title says so; one that just fits, whatever ends its last line, is not cut.
TEST_F(FileViewerTest, AFileCutAtTheLineLimitSaysSoInTheTitle) {
  std::string fits;
  for (size_t i = 1; i <= MaxViewerLines; ++i) {
    fits += std::to_string(i) + "\r\n";
  }
  struct Case {
    const char* name;
    std::string bytes;
    bool cut;
  };
  const std::vector<Case> cases = {
      {"exactly the limit, crlf", fits, false},
      {"the limit without the last line end", fits.substr(0, fits.size() - 2), false},
      {"the limit and the end mark", fits + "\x1a" + "ignored\n", false},
      {"one line more", fits + "32768\r\n", true},
      {"a few characters more", fits + "x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileWindow* w = openFile(writeFile("big.txt", c.bytes));
    ASSERT_NE(w, nullptr);
    theDesktop->addSubview(w);
    FileViewer* v = viewerOf(w);
    EXPECT_EQ(v->lines.size(), MaxViewerLines);
    EXPECT_EQ(v->lines.back(), "32767");
    EXPECT_EQ(v->limit.y, 32767);
    EXPECT_EQ(v->cutAtLineLimit, c.cut);
    const std::string top = test::screenRows(host(), Rect(0, 1, 80, 2)).front();
    EXPECT_EQ(top.find("big.txt (cut at 32,767 lines) "),
              c.cut ? top.find("big.txt") : std::string::npos)
        << top;
    w->destroy();
  }
}

TEST_F(FileViewerTest, ALongNameGivesUpItsBeginningForTheCutNotice) {
  std::string text;
  for (size_t i = 0; i <= MaxViewerLines; ++i) {
    text += "\n";
  }
  const std::string path = writeFile("a-rather-long-file-name-for-a-narrow-frame.txt", text);
  FileWindow* w = openFile(path);
  ASSERT_NE(w, nullptr);
  const std::string title = path.substr(0, MaxTitleLength); // however deep the test folder
  EXPECT_EQ(w->title, title) << "the stored title stays the name";
  // 40 characters: "..", the name's last 16 and the notice's 22.
  EXPECT_EQ(w->titleText(40), ".." + title.substr(title.size() - 16) + CutNotice);
  EXPECT_EQ(w->titleText(40).size(), 40u);
  // No room for the notice at all: the name, which the frame cuts as usual.
  EXPECT_EQ(w->titleText(10), title + CutNotice);
  w->destroy();
}

TEST_F(FileViewerTest, WindowsAreNumberedOnFromTheCounter) {
  const std::string path = writeFile("n.txt", "n\n");
  FileWindow* first = openFile(path);
  ASSERT_NE(first, nullptr);
  theDesktop->addSubview(first);
  const int16_t n = first->number;
  EXPECT_EQ(first->title, path.substr(0, MaxTitleLength)); // however deep the test folder
  EXPECT_NE(first->options & Tileable, 0);
  EXPECT_EQ(first->bounds(), theDesktop->extent());
  first->closeWindow();
  FileWindow* second = openFile(path);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->number, n + 1);
  EXPECT_EQ(fileWindowCounter, n + 2);
  second->destroy();
}

TEST_F(FileViewerTest, StoredFormKeepsTheNameAndReadsTheFileAgain) {
  const std::string path = writeFile("stored.txt", "before\n");
  FileWindow* w = openFile(path);
  ASSERT_NE(w, nullptr);
  theDesktop->addSubview(w);
  FileViewer* v = viewerOf(w);
  v->scrollTo(0, 0);

  MemoryStream s;
  s.writeObject(v);
  // The ScrollingView's form, then the name as a length byte and its characters.
  const std::vector<uint8_t>& bytes = s.bytes();
  ASSERT_GE(bytes.size(), path.size() + 1);
  EXPECT_EQ(bytes[bytes.size() - path.size() - 1], path.size());
  EXPECT_EQ(std::string(bytes.end() - static_cast<long>(path.size()), bytes.end()), path);

  writeFile("stored.txt", "after\nand more\n");
  FileWindow* loaded = roundTrip(w);
  ASSERT_NE(loaded, nullptr);
  FileViewer* lv = viewerOf(loaded);
  ASSERT_NE(lv, nullptr);
  EXPECT_EQ(lv->fileName, path);
  EXPECT_TRUE(lv->isValid);
  EXPECT_EQ(lv->lines, (std::vector<std::string>{"after", "and more"}));
  EXPECT_EQ(lv->limit, Point(8, 2));
  EXPECT_EQ(loaded->title, path.substr(0, MaxTitleLength));
  loaded->destroy();

  // The file went away before the load: reported, and the window is not valid.
  removeFile(path);
  FileWindow* orphan = nullptr;
  const std::string shown = messageShownWhile([&] { orphan = roundTrip(w); });
  EXPECT_NE(shown.find("Cannot open file"), std::string::npos) << shown;
  ASSERT_NE(orphan, nullptr);
  EXPECT_FALSE(orphan->validate(ValidityCheckCmd));
  EXPECT_EQ(app->checkNewView(orphan), nullptr);
}

} // namespace
} // namespace qv::tooltest
