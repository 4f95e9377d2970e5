// The file viewer on odd files (line ends of every kind, long lines, NUL and
// control bytes, the end-of-file mark, empty, missing and unreadable files),
// its scrolling, its window numbers and its stored form.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

#include "FileViewer.h"
#include "ToolsTestKit.h"
#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/host/CodePage437.h>
#include <quillview/devices/host/HostFiles.h>
#include <quillview/devices/host/TextRule.h>
#include <quillview/editor/EditorPrompt.h>
#include <quillview/views/ScrollBar.h>

namespace qv::test {
namespace {

// Writes small and large files into a folder of its own, opens each in a file window and compares
// the emulated screen and the viewer's fields with what the bytes should give. A test usually goes
// from writeFile to openFile, which passes the window through checkNewView, then to the desktop;
// keys, commands or direct calls move the viewer after that. The window has to be on the desktop
// before rows are read or keys sent, since both go through the running application. Message boxes
// are answered from the application's idle hook. A second fixture runs the viewer on a counting
// heap with a set end, to show what happens when memory runs short.
class FileViewerTest : public ToolTest {
protected:
  FileViewerTest() {
    const char* base = std::getenv("QV_TEST_TMP");
    // The process id keeps test programs running at the same time out of each other's folder.
    folder_ =
        std::string(base != nullptr ? base : "/tmp") + "/fileviewer-" + std::to_string(getpid());
    std::system(("mkdir -p '" + folder_ + "'").c_str());
    registerFileViewer();
  }
  // The fixture is built anew for each test, so the folder goes with the test and the next one
  // starts without its files.
  ~FileViewerTest() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  std::string writeFile(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before the path is returned. Binary mode keeps line ends as given, and an existing file is
    // replaced, which the stored-form test relies on.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A file window on the desktop; none when checkNewView refused it.
  FileWindow* openFile(const std::string& path) {
    // A refused window comes back as null, and the cast passes null on, so callers test the result
    // before using it.
    return dynamic_cast<FileWindow*>(app->checkNewView(new FileWindow(path)));
  }
  static FileViewer* viewerOf(FileWindow* w) { return dynamic_cast<FileViewer*>(w->current); }
  // The first rows of the viewer's inside on the screen (the window fills the desktop).
  std::vector<std::string> firstRows(int rows) {
    // The frame takes column 0 and screen row 1, so the inside starts at (1, 2) and is 78 columns
    // wide; the right and bottom edges of a Rect are not included.
    return test::screenRows(host(), Rect(1, 2, 79, 2 + rows));
  }
  static std::string row(std::string_view text) {
    std::string r = cp437ToUtf8(text);
    // Counting bytes is right here because a code page 437 character is one byte and one column.
    // The text must not exceed 78 bytes: the subtraction is unsigned and would wrap to a huge
    // count. UTF-8 rows go through padded() instead.
    return r + std::string(78 - text.size(), ' ');
  }
  // Runs `action` while a message box is up: the box's text is kept and Enter closes it.
  std::string messageShownWhile(const std::function<void()>& action) {
    std::string shown;
    // The action does not return while its box is open, so the box has to be read and closed from
    // inside, at an idle turn. Only the first idle turn acts: once the screen is kept, `shown` is
    // no longer empty and no second Enter is sent.
    app->atIdle = [&] {
      if (shown.empty()) {
        for (const std::string& r : test::screenRows(host())) {
          shown += r + "\n";
        }
        host().pressKey(KbEnter);
      }
    };
    action();
    // The hook refers to the local `shown`, so it must be gone before this function returns. If no
    // idle turn came, the result is the empty string.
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
    // x is the width of the longest line and y the number of lines; a line end at the very end of
    // the file adds no further line.
    Point limit;
  };
  // 254 + 2 + 40 = 296 characters, the x limit expected below, though the window shows only the
  // first 78.
  const std::string longLine = std::string(254, 'a') + "bc" + std::string(40, 'z');
  // In the lone CR case, "a\rb\r\n\nc" splits at the CR, at the CR LF pair taken as one end, and
  // at the second LF, which closes an empty line: four lines. Strings holding a NUL are built with
  // an explicit length, as they would otherwise stop at it.
  const std::vector<Case> cases = {
      {"crlf", "one\r\ntwo\r\n\r\nfour\r\n", {"one", "two", "", "four", ""}, {4, 4}},
      {"lf and no final end", "one\ntwo\n\nfour", {"one", "two", "", "four", ""}, {4, 4}},
      {"lone cr, lf after cr skipped once", "a\rb\r\n\nc", {"a", "b", "", "c"}, {1, 4}},
      {"nul and control bytes",
       std::string("x\0y\x1b[2J\x7f", 8) + "\n",
       {std::string("x\0y\x1b[2J\x7f", 8), ""},
       {8, 1}},
      {"a final end-of-file mark is not shown", "seen\n\x1a", {"seen", ""}, {4, 1}},
      {"an end-of-file mark inside is text",
       "seen\n\x1aseen\nto\n",
       {"seen", "\x1aseen", "to"},
       {5, 3}},
      {"long line kept whole", longLine + "\nnext\n", {longLine.substr(0, 78), "next"}, {296, 2}},
      {"binary bytes",
       std::string("\x89PNG\r\n\x1a\n\x00\xff", 10),
       {"\x89PNG", "\x1a", std::string("\x00\xff", 2)},
       {4, 3}},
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
    // The rectangle is as high as the list of rows, so a case that lists an extra empty string
    // also checks that the row after the last line is blank.
    EXPECT_TRUE(test::screenMatches(host(), expected,
                                    Rect(1, 2, 79, 2 + static_cast<int>(c.shown.size()))));
    w->destroy();
  }
}

TEST_F(FileViewerTest, LongLineIsKeptWholeAndEndReachesItsLastColumns) {
  std::string line;
  for (int i = 0; i < 10000; ++i) {
    line += "0123456789";
  }
  // A distinct ending tells the true end of the line from any other place in the repeated digits;
  // the length stays 100,000.
  line.replace(line.size() - 4, 4, "LAST");
  FileWindow* w = openFile(writeFile("long.txt", line + "\r\nend"));
  ASSERT_NE(w, nullptr);
  theDesktop->addSubview(w);
  FileViewer* v = viewerOf(w);
  ASSERT_EQ(v->text.lineCount(), 2);
  EXPECT_EQ(v->text.line(0), line);
  EXPECT_EQ(v->text.line(1), "end");
  sendKey(KbEnd);
  // The last 78 columns start at 99,922. The second line has only three characters, all left of
  // that, so its row is blank.
  EXPECT_EQ(v->leftColumn, 100000 - 78);
  EXPECT_EQ(firstRows(2),
            (std::vector<std::string>{line.substr(line.size() - 78), std::string(78, ' ')}));
  w->destroy();
}

TEST_F(FileViewerTest, EndShowsTheLastColumnsOfALineOfWideCharacters) {
  // 30,000 CJK characters are 90,000 bytes but 60,000 columns: End shows the
  // line's end, not blank columns past it.
  std::string line;
  for (int i = 0; i < 30000; ++i) {
    line += "\xE4\xB8\xAD";
  }
  line += "LAST";
  FileWindow* w = openFile(writeFile("wide.txt", line + "\nend\n"));
  ASSERT_NE(w, nullptr);
  theDesktop->addSubview(w);
  FileViewer* v = viewerOf(w);
  sendKey(KbEnd);
  // 30,000 characters of two columns plus the four of LAST make 60,004 columns, so the view starts
  // at 59,926. Counting the 90,004 bytes instead would put it far past the end.
  EXPECT_EQ(v->leftColumn, 60004 - 78);
  std::string shown;
  // LAST leaves 74 of the 78 columns, room for exactly 37 wide characters. The starting column is
  // even, so no character is cut in half at the left edge.
  for (int i = 0; i < 37; ++i) {
    shown += "\xE4\xB8\xAD";
  }
  EXPECT_EQ(firstRows(1), std::vector<std::string>{shown + "LAST"});
  w->destroy();
}

TEST_F(FileViewerTest, EmptyFileGivesNoLinesAndABlankWindow) {
  FileWindow* w = openFile(writeFile("empty.txt", ""));
  ASSERT_NE(w, nullptr);
  theDesktop->addSubview(w);
  FileViewer* v = viewerOf(w);
  EXPECT_EQ(v->text.lineCount(), 0);
  // An empty file is not an error: the window is accepted, and only the limit and the line count
  // are zero.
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
    // The viewer opens its file in its constructor, so the box appears during `new` and the
    // construction itself must run under the idle hook.
    const std::string shown = messageShownWhile(
        [&] { viewer = new FileViewer(Rect(0, 0, 10, 5), nullptr, nullptr, c.path); });
    EXPECT_NE(shown.find("Cannot open file"), std::string::npos) << shown;
    EXPECT_FALSE(viewer->isValid);
    // Failure is kept in isValid and turns up as a refused validity check, which is how a window
    // around such a viewer comes to be rejected further down.
    EXPECT_FALSE(viewer->validate(ValidityCheckCmd));
    EXPECT_EQ(viewer->text.lineCount(), 0);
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
  // Five columns to the right hide "line ", so the rows begin with the number.
  EXPECT_EQ(firstRows(2), (std::vector<std::string>{row("1 ##"), row("2 ####")}));

  // Scrolled right by the longest line's length, every line is empty.
  v->leftColumn = 128;
  // The column was set directly, beyond the bar's maximum of 128 - 78 = 50, so the redraw has to
  // be asked for.
  v->draw();
  EXPECT_EQ(firstRows(21), std::vector<std::string>(21, std::string(78, ' ')));
}

TEST_F(FileViewerTest, WindowsAreNumberedOnFromTheCounter) {
  const std::string path = writeFile("n.txt", "n\n");
  FileWindow* first = openFile(path);
  ASSERT_NE(first, nullptr);
  theDesktop->addSubview(first);
  // Copied now because the window is closed before the number is compared.
  const int16_t n = first->number;
  EXPECT_EQ(first->title, path.substr(0, MaxTitleLength)); // however deep the test folder
  EXPECT_NE(first->options & Tileable, 0);
  EXPECT_EQ(first->bounds(), theDesktop->extent());
  first->closeWindow();
  FileWindow* second = openFile(path);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->number, n + 1);
  // The counter holds the number for the next window: n and n + 1 are taken, so it stands at n +
  // 2. Closing the first window did not give its number back.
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
  // Guards the indexing below, which counts back from the end of the stream by the length of the
  // name and its length byte.
  ASSERT_GE(bytes.size(), path.size() + 1);
  EXPECT_EQ(bytes[bytes.size() - path.size() - 1], path.size());
  EXPECT_EQ(std::string(bytes.end() - static_cast<long>(path.size()), bytes.end()), path);

  // The contents change after the window was made, so finding the new lines in the loaded copy
  // proves that they come from the file and not from the stream.
  writeFile("stored.txt", "after\nand more\n");
  FileWindow* loaded = roundTrip(w);
  ASSERT_NE(loaded, nullptr);
  FileViewer* lv = viewerOf(loaded);
  ASSERT_NE(lv, nullptr);
  EXPECT_EQ(lv->fileName, path);
  EXPECT_TRUE(lv->isValid);
  EXPECT_EQ(lv->text.lineCount(), 2);
  EXPECT_EQ(lv->text.line(0), "after");
  EXPECT_EQ(lv->text.line(1), "and more");
  EXPECT_EQ(lv->limit, Point(8, 2));
  EXPECT_EQ(loaded->title, path.substr(0, MaxTitleLength));
  loaded->destroy();

  // The file went away before the load: reported, and the window is not valid.
  removeFile(path);
  FileWindow* orphan = nullptr;
  // Loading still yields a window when the file is gone; the failure shows only in the box and in
  // the validity check. checkNewView then refuses the window, so `orphan` must not be used after
  // that.
  const std::string shown = messageShownWhile([&] { orphan = roundTrip(w); });
  EXPECT_NE(shown.find("Cannot open file"), std::string::npos) << shown;
  ASSERT_NE(orphan, nullptr);
  EXPECT_FALSE(orphan->validate(ValidityCheckCmd));
  EXPECT_EQ(app->checkNewView(orphan), nullptr);
}

// A row of the viewer's inside: `text` padded with blanks to 78 columns.
std::string padded(const std::string& text) {
  // Pads by columns, not bytes, since a UTF-8 character may take several bytes and two columns or
  // none. Text wider than 78 columns would make the count negative and, once converted, enormous.
  return text + std::string(static_cast<size_t>(78 - text::displayWidth(text)), ' ');
}

TEST_F(FileViewerTest, Utf8TabsAndWideCharactersShowInTheirColumns) {
  const std::string bytes =
      "caf\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80 end\n"
      "e\xcc\x81 combined, \xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb coder\n"
      "\tone\ttwo\n"
      "ab\tc\n"
      "\xe4\xb8\xad\tx\n"
      "ab\xe4\xb8\xad"
      "cd\n" +
      std::string(77, 'x') + "\xe4\xb8\xadyy\n";
  FileWindow* w = openFile(writeFile("utf8.txt", bytes));
  ASSERT_NE(w, nullptr);
  theDesktop->addSubview(w);
  FileViewer* v = viewerOf(w);
  test::expectScreen(host(),
                     {
                         padded("café 中文 😀 end"),
                         padded("e\xcc\x81 combined, 👩\xe2\x80\x8d💻 coder"),
                         padded("        one     two"),
                         padded("ab      c"),
                         padded("中      x"),
                         padded("ab中cd"),
                         // The wide character would need a 79th column: a blank.
                         std::string(77, 'x') + " ",
                     },
                     Rect(1, 2, 79, 9));
  // Scrolled by 3 columns: the second half of 中 is a blank, and tabs stay on their stops.
  v->scrollToPosition(3, 0);
  // In "ab中cd" the wide character covers columns 2 and 3, so a view starting at 3 shows a blank
  // and then "cd". In the last row 77 - 3 = 74 marks remain, and the wide character that did not
  // fit before now does, with "yy" after it: 78 columns.
  test::expectScreen(host(),
                     {
                         padded("é 中文 😀 end"),
                         padded("ombined, 👩\xe2\x80\x8d💻 coder"),
                         padded("     one     two"),
                         padded("     c"),
                         padded("     x"),
                         padded(" cd"),
                         std::string(74, 'x') + "中yy",
                     },
                     Rect(1, 2, 79, 9));
  // Tab stops lie every 8 columns: "one" fills 8 to 10, the next tab goes to 16, and "two" ends
  // the line at 19. Below, byte 3 of "ab\tc" is the c, which the tab moves to column 8.
  EXPECT_EQ(viewerLineWidth("\tone\ttwo"), 19);
  EXPECT_EQ(viewerColumnOf("ab\tc", 3), 8);
}

TEST_F(FileViewerTest, FilesPastWhatABarCountsReachTheirLastLine) {
  std::string bytes;
  for (int i = 1; i <= 40000; ++i) {
    bytes += "line " + std::to_string(i) + "\n";
  }
  FileWindow* w = openFile(writeFile("many.txt", bytes));
  ASSERT_NE(w, nullptr);
  theDesktop->addSubview(w);
  FileViewer* v = viewerOf(w);
  const int h = v->size.y;
  sendKey(KbCtrlPgDn);
  // The inside has h rows starting at screen row 2, so its last one is row 1 + h.
  EXPECT_EQ(test::screenRows(host(), Rect(1, 1 + h, 79, 2 + h)),
            (std::vector<std::string>{padded("line 40000")}));
  // At the end already: Down stays, and the lines are all counted.
  sendKey(KbDown);
  EXPECT_EQ(v->text.lineCount(), 40000);
  EXPECT_EQ(v->topLine, 40000 - h);
  EXPECT_EQ(test::screenRows(host(), Rect(1, 1 + h, 79, 2 + h)),
            (std::vector<std::string>{padded("line 40000")}));
  // The bar shows the position as far as it counts.
  EXPECT_EQ(v->vBar->value, viewerBarValue(40000 - h));
  sendKeys({KbUp, KbPgUp});
  EXPECT_EQ(v->topLine, 40000 - h - 1 - (h - 1));
  EXPECT_EQ(firstRows(1),
            (std::vector<std::string>{padded("line " + std::to_string(v->topLine + 1))}));
  sendKey(KbCtrlPgUp);
  EXPECT_EQ(v->topLine, 0);
  // The true position is kept in topLine; the bar gets a copy held between 0 and the largest value
  // its type can store.
  EXPECT_EQ(viewerBarValue(int64_t{1} << 40),
            std::numeric_limits<decltype(ScrollBar::value)>::max());
  EXPECT_EQ(viewerBarValue(-5), 0);
}

TEST_F(FileViewerTest, ReadsOnInStepsAndShowsTheStartAtOnce) {
  std::string bytes;
  for (int i = 1; i <= 300000; ++i) {
    bytes += "row " + std::to_string(i) + "\n";
  }
  FileWindow* w = openFile(writeFile("steps.txt", bytes));
  ASSERT_NE(w, nullptr);
  theDesktop->addSubview(w);
  FileViewer* v = viewerOf(w);
  // Opening reads only a first part, enough to fill the window; the remaining lines are not
  // counted yet.
  EXPECT_FALSE(v->text.complete());
  EXPECT_LT(v->text.lineCount(), 300000);
  EXPECT_EQ(firstRows(1), (std::vector<std::string>{padded("row 1")}));
  int steps = 0;
  // Each broadcast lets the viewer read one more step, and a non-null answer means that a view
  // took it. The loop ends at the first broadcast nobody takes, which has to be when the text is
  // complete.
  while (sendMessage(theDesktop, BroadcastEvent, FileViewerReadCmd, nullptr) != nullptr) {
    ++steps;
  }
  EXPECT_TRUE(v->text.complete());
  EXPECT_EQ(v->text.lineCount(), 300000);
  EXPECT_EQ(v->text.line(299999), "row 300000");
  EXPECT_EQ(v->vBar->maxValue, viewerBarValue(300000 - v->size.y));
  EXPECT_GE(steps, 0);
}

TEST_F(FileViewerTest, FindFoldsCaseMatchesWholeWordsAndGoesOn) {
  FileWindow* w = openFile(writeFile("find.txt", "Die STRASSE\nconcatenate a cat.\n"
                                                 "\xc3\x89t\xc3\xa9 \xc3\xa9t\xc3\xa9\n"
                                                 "ein Cat\n"));
  ASSERT_NE(w, nullptr);
  theDesktop->addSubview(w);
  FileViewer* v = viewerOf(w);
  struct Case {
    const char* name;
    std::string what;
    uint16_t flags;
    std::vector<std::pair<int64_t, size_t>> found; // line and byte offset, in order
  };
  // Offsets are bytes within the line. In "concatenate a cat." the plain search finds 3 and 14,
  // while the whole-word search skips 3 and accepts 14, where a full stop follows. Sharp s folds
  // to "ss" and so meets STRASSE at 4; the second accented word starts at 6 because each accented
  // letter takes two bytes.
  const std::vector<Case> cases = {
      {"folding: sharp s",
       "stra\xc3\x9f"
       "e",
       0,
       {{0, 4}}},
      {"any case", "cat", 0, {{1, 3}, {1, 14}, {3, 4}}},
      {"whole words", "cat", WholeWords, {{1, 14}, {3, 4}}},
      {"case sensitive", "Cat", MatchCase, {{3, 4}}},
      {"accents fold", "\xc3\xa9t\xc3\xa9", WholeWords, {{2, 0}, {2, 6}}},
      {"not there", "dog", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the last match makes the search begin anew; otherwise it would go on from where the
    // previous case ended.
    v->foundLine = -1;
    v->scrollToPosition(0, 0);
    for (const auto& [line, offset] : c.found) {
      ASSERT_TRUE(v->findNext(c.what, c.flags));
      EXPECT_EQ(v->foundLine, line);
      EXPECT_EQ(v->foundOffset, offset);
    }
    // After the last match the search fails and does not wrap round to the first.
    EXPECT_FALSE(v->findNext(c.what, c.flags));
  }
  // The match is marked in colour 2 (the viewer's selected text).
  v->foundLine = -1;
  ASSERT_TRUE(v->findNext("a cat", WholeWords));
  // The match begins at byte 12 of the second line, hence twelve normal cells, five marked ones
  // for "a cat", and three normal ones again.
  test::expectAttributes(host(), {"nnnnnnnnnnnnsssssnnn"},
                         {{'n', v->mapColour(1)}, {'s', v->mapColour(2)}}, Rect(1, 3, 21, 4));
  w->destroy();
}

TEST_F(FileViewerTest, FindDialogSearchesAndFindNextGoesOnToTheEnd) {
  std::string bytes;
  for (int i = 1; i <= 100; ++i) {
    bytes += (i % 30 == 0 ? "needle at " : "hay ") + std::to_string(i) + "\n";
  }
  FileWindow* w = openFile(writeFile("hay.txt", bytes));
  ASSERT_NE(w, nullptr);
  theDesktop->addSubview(w);
  FileViewer* v = viewerOf(w);
  // The search text is shared beyond this viewer and outlives a search, so it is emptied to make
  // the typed word the whole of it.
  findText.clear();
  // The dialog runs inside send(), so its text and Enter must be waiting in the keyboard queue
  // before the command goes out.
  host().typeText("NEEDLE");
  host().pressKey(KbEnter);
  Event e;
  e.what = CommandEvent;
  e.message.command = FileViewerFindCmd;
  e.message.infoPtr = nullptr;
  send(e);
  EXPECT_EQ(findText, "NEEDLE");
  EXPECT_EQ(v->foundLine, 29);
  EXPECT_EQ(v->topLine, 29);
  e.what = CommandEvent;
  e.message.command = FileViewerFindNextCmd;
  send(e);
  EXPECT_EQ(v->foundLine, 59);
  send(e);
  EXPECT_EQ(v->foundLine, 89);
  // No more: the editor's message, and the view stays.
  std::string shown = messageShownWhile([&] {
    e.what = CommandEvent;
    send(e);
  });
  EXPECT_NE(shown.find("Search string not found."), std::string::npos) << shown;
  EXPECT_EQ(v->foundLine, 89);
  w->destroy();
}

TEST_F(FileViewerTest, GoToLineTakesANumberAndRefusesOtherText) {
  std::string bytes;
  for (int i = 1; i <= 50000; ++i) {
    bytes += "n" + std::to_string(i) + "\n";
  }
  FileWindow* w = openFile(writeFile("go.txt", bytes));
  ASSERT_NE(w, nullptr);
  theDesktop->addSubview(w);
  FileViewer* v = viewerOf(w);
  Event e;
  e.what = CommandEvent;
  e.message.command = FileViewerGoToLineCmd;
  e.message.infoPtr = nullptr;
  struct Case {
    const char* typed;
    int64_t top; // expected top line, -1 when refused
  };
  const std::vector<Case> cases = {
      {"40000", 39999}, {" 12 ", 11}, {"99999999", 50000 - v->size.y}, {"abc", -1}, {"0", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    v->scrollToPosition(0, 5);
    host().typeText(c.typed);
    host().pressKey(KbEnter);
    if (c.top < 0) {
      const std::string shown = messageShownWhile([&] {
        Event again = e;
        send(again);
      });
      EXPECT_NE(shown.find("Not a line number"), std::string::npos) << shown;
      EXPECT_EQ(v->topLine, 5);
    } else {
      Event again = e;
      send(again);
      EXPECT_EQ(v->topLine, c.top);
    }
  }
  // The last case was refused, so the view is still at index 5, the sixth line.
  EXPECT_EQ(firstRows(1), (std::vector<std::string>{padded("n6")}));
  w->destroy();
}

TEST_F(FileViewerTest, EndOfAHugeFileShowsBeforeTheRestIsRead) {
  struct Case {
    // Each case ends its lines differently, because the end of the file has to be split into lines
    // before the start has been read through to it.
    const char* name;
    const char* lineEnd;
    std::string last;                // what follows the numbered lines
    std::vector<std::string> bottom; // the last two rows shown
  };
  const std::vector<Case> cases = {
      {"lf", "\n", "", {"row 199999", "row 200000"}},
      {"crlf and no final end", "\r\n", "the end", {"row 200000", "the end"}},
      {"cr, an empty last line", "\r", "\r", {"row 200000", ""}},
      {"a final end-of-file mark", "\n", "\x1a", {"row 199999", "row 200000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    for (int i = 1; i <= 200000; ++i) {
      bytes += "row " + std::to_string(i) + c.lineEnd;
    }
    bytes += c.last;
    FileWindow* w = openFile(writeFile("tail.txt", bytes));
    ASSERT_NE(w, nullptr);
    theDesktop->addSubview(w);
    FileViewer* v = viewerOf(w);
    const int h = v->size.y;
    sendKey(KbCtrlPgDn);
    // The last rows are on the screen although the text is not complete, so the jump did not wait
    // for the whole file.
    EXPECT_FALSE(v->text.complete());
    EXPECT_EQ(test::screenRows(host(), Rect(1, h, 79, 2 + h)),
              (std::vector<std::string>{padded(c.bottom[0]), padded(c.bottom[1])}));
    // Anything else reads the rest and goes on from the same place.
    sendKey(KbUp);
    EXPECT_TRUE(v->text.complete());
    // The end position is lineCount - h, and Up moves one line above it. The row that was last but
    // one is therefore now at the bottom, which shows that the place was kept while the rest was
    // read.
    EXPECT_EQ(v->topLine, v->text.lineCount() - h - 1);
    EXPECT_EQ(test::screenRows(host(), Rect(1, 1 + h, 79, 2 + h)),
              (std::vector<std::string>{padded(c.bottom[0])}));
    w->destroy();
  }
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

// A heap that counts what is taken through it, with an end the test sets.
class CountingHeap : public HeapModel {
public:
  size_t heapTop() override { return used; }
  size_t heapEnd() override { return end; }
  void* allocate(size_t size) override {
    // A request may reach the end exactly: with 4096 used and an end of 5000, 904 bytes are
    // granted and 905 are not. A refusal leaves the count unchanged.
    if (used + size > end) {
      return nullptr;
    }
    void* block = ::operator new(size, std::nothrow);
    if (block != nullptr) {
      used += size;
    }
    return block;
  }
  void release(void* block, size_t size) override {
    ::operator delete(block);
    // The size must be the one given to allocate, or the count drifts and later limits lie in the
    // wrong place.
    used -= size;
  }
  size_t used = 4096;
  size_t end = size_t{1} << 40;
};

// The heap is static because the application takes it in the base constructor, before members of
// the fixture exist. Each call lifts the limit again, but the count of used bytes carries on.
CountingHeap& countingHeap() {
  static CountingHeap heap;
  heap.end = size_t{1} << 40;
  return heap;
}

class FileViewerMemoryTest : public ToolTest {
protected:
  FileViewerMemoryTest() : ToolTest(&countingHeap()) { registerFileViewer(); }
  ~FileViewerMemoryTest() override { std::remove(path_.c_str()); }
  // The cast holds only because the constructor handed this very type to ToolTest.
  CountingHeap& heap() { return static_cast<CountingHeap&>(heapModel()); }
  std::string path_ = std::string("/tmp/fileviewer-memory-") + std::to_string(getpid());
};

TEST_F(FileViewerMemoryTest, WhatMemoryCouldNotHoldIsSaidInTheWindow) {
  std::string bytes;
  for (int i = 0; i < 80000; ++i) {
    bytes += "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklm\n"; // 50 bytes
  }
  std::ofstream(path_, std::ios::binary) << bytes;
  // Room for a megabyte: the index first, then the text in the largest half of
  // the file that fits beside it.
  heap().end = heap().used + size_t{lowMemoryReserve} * 16 + (size_t{1} << 20);
  auto* w = dynamic_cast<FileWindow*>(app->checkNewView(new FileWindow(path_)));
  ASSERT_NE(w, nullptr);
  theDesktop->addSubview(w);
  auto* v = dynamic_cast<FileViewer*>(w->current);
  sendKey(KbCtrlPgDn);
  const std::string notice = v->text.notice();
  // Halving 4,000,000 gives 2,000,000, then 1,000,000, which would leave under 49,000 bytes of the
  // 1,048,576 for everything else, then 500,000, which fits.
  EXPECT_EQ(notice, "Not enough memory: only the first 500000 of 4000000 bytes are shown.");
  // 500,000 bytes at 50 a line are 10,000 lines; the notice is shown as a row below them but is
  // not counted.
  EXPECT_EQ(v->text.lineCount(), 500000 / 50);
  const int h = v->size.y;
  EXPECT_EQ(test::screenRows(host(), Rect(1, 1 + h, 79, 2 + h)),
            (std::vector<std::string>{padded(notice)}));
  w->destroy();
  // The heap outlives this test, so the limit is lifted before the application is taken down.
  heap().end = size_t{1} << 40;
}

} // namespace
} // namespace qv::test
