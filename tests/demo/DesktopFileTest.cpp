// Saving and retrieving the desktop: one window of each kind comes back at its
// place, in its stacking order and with its contents; an empty desktop; a
// damaged, truncated or foreign file; a failed save that keeps the old file; a
// window that refuses to close.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "DemoAppTestKit.h"
#include "DesktopFile.h"
#include "support/FifoWatchdog.h"
#include "support/FileBytes.h"
#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/host/SafeFileWriter.h>
#include <quillview/objects/MemoryStream.h>

namespace qv::test {
namespace {

using DesktopFile = DemoAppTest;

// Writes the view into a memory stream and hands back the raw bytes, so two windows can be
// compared in everything they store without asking for each field. The size of the result also
// tells where one window's record ends in a desktop file.
std::vector<uint8_t> storedForm(const View* v) {
  MemoryStream s;
  s.writeObject(v);
  return s.bytes();
}

TEST_F(DesktopFile, WindowsOfEveryKindComeBackInPlaceInOrderWithTheirContents) {
  app->viewFile(writeFile("notes.txt", "line one\nline two\nline three\n"));
  theDesktop->current->relocate(Rect(10, 3, 60, 15));
  command(PuzzleCmd);
  host().pressKey(0x4B00); // a move, so the board is not the fresh one
  Event key;
  key.what = KeyPress;
  key.keyCode = 0x4B00;
  app->onEvent(key);
  command(CalendarCmd);
  theDesktop->current->relocate(Rect(40, 2, 62, 12));
  command(AsciiTableCmd);
  command(CalculatorCmd);
  // The event above was handed straight to the application, while the same key still waits at the
  // host. It is dropped here so that no later modal run takes it.
  host().discardKeys();

  // Index 0 is the front window. The windows were opened viewer first and calculator last, so
  // before[0] is the calculator and before[4] the viewer.
  const std::vector<View*> before = desktopWindows();
  ASSERT_EQ(before.size(), 5u);
  std::vector<std::vector<uint8_t>> forms;
  std::vector<Rect> places;
  std::vector<std::string> titles;
  for (View* w : before) {
    // Bytes, places and titles are copied now because the retrieve closes these windows, and the
    // pointers in `before` must not be followed after it.
    forms.push_back(storedForm(w));
    places.push_back(w->bounds());
    titles.push_back(titleOf(w));
  }

  command(SaveDesktopCmd);
  ASSERT_TRUE(std::filesystem::exists(DesktopFileName));
  // Nothing left behind but the desktop file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 2); // + notes.txt

  // Move one, close another, then retrieve.
  before[0]->relocate(Rect(0, 0, 30, 16));
  // Sent to the one window and not through command(), since a close given to the application is
  // meant for the focused window.
  sendMessage(before[1], CommandEvent, CloseCmd, nullptr);
  command(RetrieveDesktopCmd);

  const std::vector<View*> after = desktopWindows();
  ASSERT_EQ(after.size(), 5u);
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(titleOf(after[i]), titles[i]) << i;
    EXPECT_EQ(after[i]->bounds(), places[i]) << titles[i];
    EXPECT_EQ(storedForm(after[i]), forms[i]) << titles[i];
  }
  EXPECT_EQ(theDesktop->current, after[0]);
  // The viewer was opened first and so comes back at the bottom of the stack. It must be in front
  // before its text can be looked for on the screen.
  after.back()->bringToFront();
  EXPECT_NE(screenString().find("line two"), std::string::npos) << screenString();
}

// A desktop file is a row of window records ended by a null object, so with no windows the null
// record is the whole file. Retrieving it is a success, not an error: both windows opened since
// are closed and none is loaded.
TEST_F(DesktopFile, AnEmptyDesktopIsTheNullObjectAndRetrievingItClosesAllWindows) {
  command(SaveDesktopCmd);
  MemoryStream nullRecord;
  nullRecord.writeObject(nullptr);
  EXPECT_EQ(fileBytes(DesktopFileName), nullRecord.bytes());

  command(PuzzleCmd);
  command(CalendarCmd);
  command(RetrieveDesktopCmd);
  EXPECT_EQ(desktopWindows().size(), 0u);
}

// One way to spoil a good file, and what the retrieve must then say and leave. windowsLeft counts
// the windows whose records were complete before the damage.
struct BadFileCase {
  const char* what;
  size_t keep;  // bytes of the good file kept (SIZE_MAX: all)
  bool foreign; // the bytes are replaced by a record of another kind
  const char* message;
  size_t windowsLeft;
};

// The front window is stored first, so the puzzle's size marks where the calendar's record starts.
// A cut 10 bytes further on leaves the puzzle alone. A cut of just the last byte leaves both
// windows, yet is still reported because the end mark is not whole.
TEST_F(DesktopFile, DamagedTruncatedOrForeignFilesAreReportedAndKeepWhatWasRead) {
  command(CalendarCmd);
  command(PuzzleCmd); // front
  command(SaveDesktopCmd);
  const std::vector<uint8_t> good = fileBytes(DesktopFileName);
  const size_t firstRecord = storedForm(theDesktop->current).size();
  // Keeps the first cut inside the file; a larger `keep` would run past the end of `good` when the
  // bytes are copied.
  ASSERT_GT(good.size(), firstRecord + 10);

  const BadFileCase cases[] = {
      {"cut inside the second window", firstRecord + 10, false, "Error reading desktop file", 1},
      {"cut before the end mark", good.size() - 1, false, "Error reading desktop file", 2},
      {"cut inside the first window", 7, false, "Error reading desktop file", 0},
      {"an unknown type id", 0, true, "Error reading desktop file", 0},
      {"an empty file", 0, false, "Error reading desktop file", 0},
  };
  // Each case starts with the windows the one before it left. The retrieve closes them first, so
  // the counts run 1, 2, 0, 0, 0 and do not add up.
  for (const BadFileCase& c : cases) {
    std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(c.keep));
    if (c.foreign) {
      bytes = {0x39, 0x30, 1, 2, 3, 4, 5, 6};
    }
    writeBytes(DesktopFileName, bytes);
    const std::string shot = screenDuring(RetrieveDesktopCmd);
    EXPECT_NE(shot.find(c.message), std::string::npos) << c.what << "\n" << shot;
    EXPECT_EQ(desktopWindows().size(), c.windowsLeft) << c.what;
  }
}

// The records are well formed and properly ended, so only the kind of object is wrong. Reading
// without an error is not enough: what was read must also be a window.
TEST_F(DesktopFile, AFileOfOtherObjectsThanWindowsIsRefused) {
  MemoryStream s;
  Background background(Rect(0, 0, 10, 10), 0xB1);
  s.writeObject(&background);
  s.writeObject(nullptr);
  writeBytes(DesktopFileName, s.bytes());
  const std::string shot = screenDuring(RetrieveDesktopCmd);
  EXPECT_NE(shot.find("Error reading desktop file"), std::string::npos) << shot;
  EXPECT_EQ(theDesktop->subviewCount(), 1) << "only the desktop's own background";
}

// The file is opened before any window is closed, so a failure here keeps the puzzle, unlike a
// damaged file, which is found out only after the old windows are gone.
TEST_F(DesktopFile, AMissingFileSaysItCouldNotBeOpened) {
  command(PuzzleCmd);
  const std::string shot = screenDuring(RetrieveDesktopCmd);
  EXPECT_NE(shot.find("Could not open desktop file"), std::string::npos) << shot;
  EXPECT_EQ(desktopWindows().size(), 1u);

  // A folder of that name is no desktop file either: the windows stay.
  std::filesystem::create_directory(DesktopFileName);
  const std::string folderShot = screenDuring(RetrieveDesktopCmd);
  EXPECT_NE(folderShot.find("Could not open desktop file"), std::string::npos) << folderShot;
  EXPECT_EQ(desktopWindows().size(), 1u);
}

// Opening a FIFO for reading normally blocks until a writer comes, which would hang the program.
// The watchdog ends such a wait and remembers it, so a blocking open fails the test and does not
// stall it.
TEST_F(DesktopFile, AFifoOrADeviceIsNoDesktopFileAndNothingWaitsOnIt) {
  command(PuzzleCmd);
  {
    test::FifoWatchdog fifo(DesktopFileName);
    const std::string shot = screenDuring(RetrieveDesktopCmd);
    EXPECT_NE(shot.find("Could not open desktop file"), std::string::npos) << shot;
    EXPECT_FALSE(fifo.releasedAWait()) << "the retrieve waited for a writer";
    EXPECT_EQ(desktopWindows().size(), 1u);
  }
  // A link to a device (a terminal would give the keyboard's bytes) is refused too.
  std::filesystem::create_symlink("/dev/null", DesktopFileName);
  // The null device reads as an empty file. Taken as one, it would give the reading error and
  // close the puzzle, as the empty file case above does.
  const std::string shot = screenDuring(RetrieveDesktopCmd);
  EXPECT_NE(shot.find("Could not open desktop file"), std::string::npos) << shot;
  EXPECT_EQ(desktopWindows().size(), 1u);
}

TEST_F(DesktopFile, ASaveToAFifoNobodyReadsSaysSoAtOnceAndLeavesTheFifo) {
  command(PuzzleCmd);
  test::FifoWatchdog fifo(DesktopFileName, std::chrono::milliseconds(2000),
                          test::FifoWatchdog::Waiting::Writer);
  const std::string shot = screenDuring(SaveDesktopCmd);
  EXPECT_NE(shot.find("Could not create QVDEMO.DSK."), std::string::npos) << shot;
  EXPECT_EQ(shot.find("Critical disk error"), std::string::npos) << shot;
  EXPECT_FALSE(fifo.releasedAWait()) << "the save waited for a reader";
  EXPECT_TRUE(std::filesystem::is_fifo(DesktopFileName));
}

// Retrieved viewers bring their stored numbers with them, so the counter has to move past the
// highest of these. Left at 1, it would hand out a number again that a loaded window may already
// have.
TEST_F(DesktopFile, NewViewersAfterARetrieveTakeNumbersNoWindowHas) {
  const std::string path = writeFile("n.txt", "n\n");
  for (int i = 0; i < 3; ++i) {
    app->viewFile(path);
  }
  std::vector<int16_t> numbers;
  for (View* w : desktopWindows()) {
    numbers.push_back(static_cast<Window*>(w)->number);
  }
  const int16_t highest = *std::max_element(numbers.begin(), numbers.end());
  command(SaveDesktopCmd);
  fileWindowCounter = 1; // as in a demo just started
  command(RetrieveDesktopCmd);
  ASSERT_EQ(desktopWindows().size(), 3u);
  app->viewFile(path);
  auto* added = dynamic_cast<Window*>(theDesktop->current);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->number, highest + 1);
}

TEST_F(DesktopFile, LowMemoryStopsARetrieveWithItsMessageAndASaveSilently) {
  command(PuzzleCmd);
  command(SaveDesktopCmd);
  const std::vector<uint8_t> saved = fileBytes(DesktopFileName);
  command(CalendarCmd);
  const size_t budget = heapBudget;
  // The cache area lies at the heap's end: emptied around each move of the end.
  stopMemory();
  // The budget is set to what the heap already uses, which leaves no room for anything new.
  heapBudget = heapModel().heapTop();
  startMemory();
  const std::string shot = screenDuring(RetrieveDesktopCmd);
  // The save must open no message box. If one does appear, its first idle pass reports the
  // failure, and the starved run is later ended with Esc.
  app->atIdle = [&] { ADD_FAILURE() << "a save at low memory shows something"; };
  command(SaveDesktopCmd);
  app->atIdle = nullptr;
  stopMemory();
  heapBudget = budget;
  startMemory();
  EXPECT_NE(shot.find("Not enough memory available to"), std::string::npos) << shot;
  // The file holds only the puzzle while the desktop has the calendar too, so a count of two rules
  // out both a closing and a load. For the same reason a save that went through would have changed
  // the file's bytes.
  EXPECT_EQ(desktopWindows().size(), 2u) << "nothing closed, nothing loaded";
  EXPECT_EQ(fileBytes(DesktopFileName), saved);
}

// A save writes a temporary file and then moves it over the old name. The test makes first the one
// step fail, then the other.
TEST_F(DesktopFile, AFailedSaveSaysSoAndKeepsTheDesktopSavedBefore) {
  command(PuzzleCmd);
  command(SaveDesktopCmd);
  const std::vector<uint8_t> saved = fileBytes(DesktopFileName);
  command(CalendarCmd);

  // The temporary file cannot be made: a folder holds its name.
  const std::string temporary = SafeFileWriter::temporaryNameFor(DesktopFileName, getpid());
  std::filesystem::create_directory(temporary);
  std::string shot = screenDuring(SaveDesktopCmd);
  EXPECT_NE(shot.find("Could not create QVDEMO.DSK."), std::string::npos) << shot;
  EXPECT_EQ(fileBytes(DesktopFileName), saved);
  // Frees the temporary name, so that the second save gets as far as replacing the desktop file.
  std::filesystem::remove(temporary);

  // The new file cannot replace the old name: a folder with something in it holds it.
  std::filesystem::remove(DesktopFileName);
  std::filesystem::create_directories(std::string(DesktopFileName) + "/inside");
  shot = screenDuring(SaveDesktopCmd);
  EXPECT_NE(shot.find("Could not create QVDEMO.DSK."), std::string::npos) << shot;
  EXPECT_FALSE(std::filesystem::exists(temporary)) << "the partial file is removed";
}

// The retrieve asks the open windows to close and loads even if one refuses. The saved calendar
// replaces the open one and goes behind the fixed window, although it arrives later.
TEST_F(DesktopFile, AWindowThatCannotCloseStaysInFrontOfTheLoadedOnes) {
  command(CalendarCmd);
  command(SaveDesktopCmd);
  auto* fixed = new Window(Rect(30, 5, 60, 15), "Fixed", 0);
  fixed->flags &= static_cast<uint8_t>(~CanClose);
  theDesktop->addSubview(fixed);
  command(RetrieveDesktopCmd);
  const std::vector<View*> windows = desktopWindows();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0], fixed);
  EXPECT_EQ(titleOf(windows[1]), "Calendar");
}

TEST_F(DesktopFile, AViewerWhoseFileIsGoneIsDroppedAndTheRestLoad) {
  app->viewFile(writeFile("gone.txt", "soon gone\n"));
  command(PuzzleCmd);
  command(SaveDesktopCmd);
  std::filesystem::remove(folder_ / "gone.txt");
  std::string shot;
  // The viewer opens its file again while it is being loaded, so its message comes up in the
  // middle of the retrieve. The box's own text is read because a long path may wrap on the screen.
  app->atIdle = [&] {
    shot = modalText();
    app->atIdle = nullptr;
    host().pressKey(KbEsc);
  };
  command(RetrieveDesktopCmd);
  app->atIdle = nullptr;
  EXPECT_NE(shot.find("/gone.txt."), std::string::npos) << "the viewer names the file it misses\n"
                                                        << shot;
  const std::vector<View*> windows = desktopWindows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(titleOf(windows[0]), "Puzzle");
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

// Every byte of a saved desktop of each kind of window, in turn set to 0xFF and to 0:
// each retrieve ends, with the windows read or a message, and the desktop draws.
TEST_F(DesktopFile, EveryDamagedByteIsSurvived) {
  app->viewFile(writeFile("notes.txt", "line one\nline two\n"));
  command(PuzzleCmd);
  command(CalendarCmd);
  command(AsciiTableCmd);
  command(CalculatorCmd);
  command(SaveDesktopCmd);
  const std::vector<uint8_t> good = fileBytes(DesktopFileName);
  // Without a file of some size the loop below would pass having tried next to nothing.
  ASSERT_GT(good.size(), 100u);
  // Stays set for the whole loop, since one retrieve may show several messages and each needs its
  // own Esc.
  app->atIdle = [&] { host().pressKey(KbEsc); };
  for (size_t i = 0; i < good.size(); ++i) {
    for (uint8_t value : {uint8_t{0xFF}, uint8_t{0}}) {
      std::vector<uint8_t> bytes = good;
      bytes[i] = value;
      writeBytes(DesktopFileName, bytes);
      command(RetrieveDesktopCmd);
      // Damaged bytes may load as a window with odd bounds or contents, which could do harm only
      // when it is drawn.
      app->redrawSubviews();
      // An Esc pressed but not used must not reach the next round.
      host().discardKeys();
    }
  }
  app->atIdle = nullptr;
}

} // namespace
} // namespace qv::test
