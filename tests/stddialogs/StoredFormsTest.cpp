// Stored forms of the standard dialogs: hand-written fixtures for the byte
// layouts of their own records, round trips of the three dialogs (each loaded
// dialog works: the file list and the tree are read afresh, the colour dialog
// edits a palette again), and damaged counts that must fail cleanly.
#include <gtest/gtest.h>

#include <array>

#include "StdDialogTestSupport.h"
#include <quillview/devices/host/HostDirectory.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/StaticText.h>
#include <quillview/objects/Collection.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/stddialogs/ChDirDialog.h>
#include <quillview/stddialogs/ColorDialog.h>
#include <quillview/stddialogs/FileDialog.h>
#include <quillview/views/ViewRegistration.h>

namespace qv::test {
namespace {

// Takes ints so that hex values and characters can be listed together without casts. Each one is
// narrowed to its low 8 bits, so 0xFF stays 255 and 'G' becomes 0x47.
std::vector<uint8_t> bytesOf(std::initializer_list<int> values) {
  return std::vector<uint8_t>(values.begin(), values.end());
}
// Adds the raw characters only, with no length byte and no terminator. A fixture for a
// length-prefixed string must therefore push the length itself, just before this call.
void append(std::vector<uint8_t>& to, std::string_view text) {
  to.insert(to.end(), text.begin(), text.end());
}

// Writes the object, rewinds so that reading starts at its type id, and reads a second object
// back. The stream belongs to the caller, who can still inspect the stored bytes afterwards. The
// result is null when loading fails or yields another type, and since EXPECT does not stop the
// test, callers must assert on it before use. They also destroy the loaded object.
template <class T> T* roundTrip(const BaseObject* object, MemoryStream& stream) {
  stream.writeObject(object);
  EXPECT_TRUE(stream.ok());
  stream.seek(0);
  BaseObject* loaded = stream.readObject();
  EXPECT_TRUE(stream.ok()) << stream.status;
  T* typed = dynamic_cast<T*>(loaded);
  EXPECT_NE(typed, nullptr);
  return typed;
}

class StoredFormsTest : public StdDialogTest {
protected:
  // The base constructor has already created the application and registered the standard dialogs.
  // These calls add the collections, views and controls that the stored forms are made of.
  StoredFormsTest() {
    registerCollections();
    registerViews();
    registerDialogs();
  }
  // Outlives any DirectoryGuard local to a test body, so the current directory is put back before
  // this folder is removed.
  TempTree tree;
};

TEST_F(StoredFormsTest, FileEntryCollectionLayout) {
  auto* entries = new FileEntryCollection(5, 5);
  // The date is passed before the time, but the record holds the time first: 0x70E0 then 0x1865
  // gives E0 70 65 18.
  entries->insert(new FileEntry(makeFileEntry("a.txt", FaArchive, 0x1865, 0x70E0, 1234)));
  entries->insert(new FileEntry(makeFileEntry("..", FaDirectory, 0x0021, 0, 0)));
  MemoryStream out;
  out.writeObject(entries);
  // Multi-byte numbers are little-endian: type id 61 is 3D 00, and size 1234 (0x04D2) takes four
  // bytes, D2 04 00 00. The limit is stored as 2, the number of entries, although the collection
  // was built with 5, 5.
  std::vector<uint8_t> expected =
      bytesOf({0x3D, 0x00,                         // type id 61
               0x02, 0x00, 0x02, 0x00, 0x05, 0x00, // count, limit, delta
               0x20, 0xE0, 0x70, 0x65, 0x18,       // archive, time, date
               0xD2, 0x04, 0x00, 0x00, 0x05});     // 1234, name length
  append(expected, "a.txt");
  // The second entry up to its name: attribute 10, time 00 00, date 21 00, four bytes of size,
  // then name length 2.
  for (int b : {0x10, 0x00, 0x00, 0x21, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}) {
    expected.push_back(static_cast<uint8_t>(b));
  }
  append(expected, "..");
  expected.push_back(0x00); // duplicates
  EXPECT_EQ(out.bytes(), expected);

  // Loads from the hand-written bytes and not from what was just written, so a matching mistake in
  // writer and reader cannot hide.
  MemoryStream in(expected);
  auto* loaded = dynamic_cast<FileEntryCollection*>(in.readObject());
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->size(), 2);
  EXPECT_EQ(loaded->at(0)->name, "a.txt");
  EXPECT_EQ(loaded->at(0)->size, 1234);
  EXPECT_EQ(loaded->at(0)->date(), 0x1865);
  EXPECT_EQ(loaded->at(1)->name, "..");
  loaded->destroy();
  entries->destroy();

  // A count the stream cannot hold fails before anything is allocated.
  std::vector<uint8_t> damaged = bytesOf({0x3D, 0x00, 0xFF, 0x7F, 0x00, 0x00, 0x05, 0x00, 0x20});
  // FF 7F claims 32767 entries while a single byte follows the header.
  MemoryStream bad(damaged);
  EXPECT_EQ(bad.readObject(), nullptr);
  EXPECT_NE(bad.status, StreamOk);
}

TEST_F(StoredFormsTest, DirEntryCollectionLayout) {
  auto* lines = new DirEntryCollection(5, 5);
  lines->add("Drives", "Drives");
  lines->add("\xC0\xC4\xC2/", "/");
  MemoryStream out;
  out.writeObject(lines);
  // Type id 65, count 2, limit 5, delta 5, then the first length byte. Each line is two
  // length-prefixed strings, the text displayed and then the directory. Unlike the file entries,
  // the limit stays at 5 and no duplicates byte ends the form.
  std::vector<uint8_t> expected = bytesOf({0x41, 0x00, 0x02, 0x00, 0x05, 0x00, 0x05, 0x00, 0x06});
  append(expected, "Drives");
  expected.push_back(6);
  append(expected, "Drives");
  expected.push_back(4);
  append(expected, "\xC0\xC4\xC2/");
  expected.push_back(1);
  append(expected, "/");
  EXPECT_EQ(out.bytes(), expected);
  lines->destroy();
}

TEST_F(StoredFormsTest, DirEntryCollectionHoldsAnyNumberOfLinesAndStoresTheFirst32767) {
  auto* lines = new DirEntryCollection(5, 5);
  lines->add("Drives", "Drives");
  lines->addLine(0, PathGraphics, "/", -1, "/");
  lines->addLine(2, PathGraphics, "home", 1, "home");
  for (int i = 0; i < 40000; ++i) {
    const std::string name = "d" + std::to_string(i);
    lines->addLine(4, i == 0 ? FirstSubGraphics : FurtherSubGraphics, name, 2, name);
  }
  // The shown name and the directory name differ here: 0x82 is the code page 437 byte for the
  // letter, C3 A9 its UTF-8 form on disk.
  lines->addLine(4, FurtherSubGraphics, "caf\x82", 2, "caf\xC3\xA9");
  lines->closeLastBranch();
  ASSERT_EQ(lines->size(), 40004);
  EXPECT_EQ(lines->count, 0) << "the base array stays unused";
  // The literal is split because "d0" would otherwise be read as more hex digits of the \xC4
  // escape. The same goes for "caf" and "d32763" below.
  EXPECT_EQ(lines->entryAt(3)->displayText, "    \xC0\xC2\xC4"
                                            "d0");
  EXPECT_EQ(lines->entryAt(3)->directory, "/home/d0");
  // Closing the branch turned the tee 0xC3 of the last line into the corner 0xC0. The fifth space
  // comes from the graphics, after an indent of four.
  EXPECT_EQ(lines->entryAt(40003)->displayText, "     \xC0\xC4"
                                                "caf\x82")
      << "the branch closes";
  EXPECT_EQ(lines->entryAt(40003)->directory, "/home/caf\xC3\xA9");
  // Lines run from 0 to 40003, so the index equal to the size yields an empty optional.
  EXPECT_FALSE(lines->entryAt(40004).has_value());

  MemoryStream out;
  out.writeObject(lines);
  out.seek(0);
  auto* loaded = dynamic_cast<DirEntryCollection*>(out.readObject());
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->size(), 0x7FFF);
  // The last stored line is index 32766. Three lines come before d0, so it is d32763.
  EXPECT_EQ(loaded->entryAt(0x7FFE)->directory, "/home/d32763");
  // This line was in the middle of the branch when stored, so it keeps its tee 0xC3; cutting the
  // list at 32767 does not close the branch again.
  EXPECT_EQ(loaded->entryAt(0x7FFE)->displayText, "    \x20\xC3\xC4"
                                                  "d32763");
  loaded->destroy();
  lines->destroy();
}

TEST_F(StoredFormsTest, ALoadedTreeDrawsItsGraphicsApartFromNamesStartingWithAnyByte) {
  // Names starting with bytes that would complete a graphic byte's UTF-8
  // (0x80-0xBF after 0xC2 or 0xC4): loaded, each line shows as it was built.
  auto* lines = new DirEntryCollection(5, 5);
  lines->add("Drives", "Drives");
  lines->addLine(0, PathGraphics, "\x80top", -1, "/\x80top");
  // The graphics end in 0xC4, and C4 A9 is a valid UTF-8 pair. Decoding the line as one string
  // would swallow the last graphic together with the first byte of the name.
  lines->addLine(2, FirstSubGraphics, "\xA9x", 1, "\xA9x");
  lines->addLine(2, FurtherSubGraphics, "\x82", 1, "\x82");
  lines->addLine(2, FurtherSubGraphics, "\xBF\xBF", 1, "\xBF\xBF");
  lines->closeLastBranch();
  lines->addLine(4, PathGraphics, "\x80", 2, "\x80");
  lines->closeLastBranch();
  MemoryStream stream;
  auto* loaded = roundTrip<DirEntryCollection>(lines, stream);
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->size(), lines->size());
  for (int i = 0; i < lines->size(); ++i) {
    EXPECT_EQ(loaded->shownTextAt(i), lines->shownTextAt(i)) << "line " << i;
    EXPECT_EQ(loaded->entryAt(i)->displayText, lines->entryAt(i)->displayText) << "line " << i;
    EXPECT_EQ(loaded->entryAt(i)->directory, lines->entryAt(i)->directory) << "line " << i;
  }
  // The three graphics appear as UTF-8 box characters, while 0xA9 remains a raw byte of the name.
  EXPECT_EQ(loaded->shownTextAt(2), "  \u2514\u252C\u2500\xA9x");
  loaded->destroy();
  lines->destroy();
}

TEST_F(StoredFormsTest, FileDialogLoadsAndReadsTheDirectoryAfresh) {
  tree.file("one.pas");
  tree.file("two.txt");
  DirectoryGuard here(tree.path());
  // NoLoadDirectory keeps the stored dialog from reading the folder, so the list checked below
  // comes from loading. The guard must already be in place, as the loaded dialog reads the current
  // directory.
  auto* stored = new FileDialog("*.pas", "Open a File", "~N~ame",
                                WithOpenButton | WithHelpButton | NoLoadDirectory, 100);
  stored->helpNumber = 31;
  MemoryStream stream;
  auto* loaded = roundTrip<FileDialog>(stored, stream);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->wildCard, "*.pas");
  EXPECT_EQ(loaded->helpNumber, 31);
  EXPECT_EQ(loaded->subviewCount(), stored->subviewCount());
  ASSERT_NE(loaded->fileName, nullptr);
  ASSERT_NE(loaded->fileList, nullptr);
  // Comparing positions shows that the loaded pointers refer to the same children as before, not
  // merely to some view of the right type.
  EXPECT_EQ(loaded->indexOfSubview(loaded->fileName), stored->indexOfSubview(stored->fileName));
  EXPECT_EQ(loaded->indexOfSubview(loaded->fileList), stored->indexOfSubview(stored->fileList));
  EXPECT_EQ(loaded->directory, tree.path() + "/");
  EXPECT_EQ(loaded->fileList->range, 2) << "one.pas and ..";
  EXPECT_EQ(loaded->fileList->itemText(0, 255), "one.pas");
  EXPECT_EQ(loaded->fileName->maxLength, MaxFileNameLength);

  // The wildcard travels in a field of 80 bytes, after the window's form.
  const std::vector<uint8_t>& bytes = stream.bytes();
  // A length byte and the text, padded with zeros: 1 + 5 + 74 makes the 80 bytes.
  std::vector<uint8_t> field = bytesOf({5});
  append(field, "*.pas");
  field.resize(StoredWildCardBytes, 0);
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), field.begin(), field.end()), bytes.end());
  loaded->destroy();
  stored->destroy();
}

TEST_F(StoredFormsTest, ChDirDialogLoadsAndBuildsTheTreeAfresh) {
  tree.dir("child");
  DirectoryGuard here(tree.path());
  auto* stored = new ChDirDialog(ChDirNoLoad | ChDirHelpButton, 101);
  // An empty list here proves that the tree found after loading was built by the load.
  EXPECT_EQ(stored->dirList->range, 0);
  MemoryStream stream;
  auto* loaded = roundTrip<ChDirDialog>(stored, stream);
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->dirList, nullptr);
  ASSERT_NE(loaded->dirInput, nullptr);
  ASSERT_NE(loaded->okButton, nullptr);
  ASSERT_NE(loaded->chDirButton, nullptr);
  EXPECT_EQ(loaded->okButton->command, OkCmd);
  EXPECT_EQ(loaded->chDirButton->command, ChangeDirCmd);
  EXPECT_EQ(loaded->dirInput->text, tree.path());
  EXPECT_EQ(loaded->dirList->dir, tree.path());
  EXPECT_TRUE(loaded->dirList->itemText(loaded->dirList->range - 1, 255).ends_with("child"));
  loaded->destroy();
  stored->destroy();
}

TEST_F(StoredFormsTest, ColorDialogKeepsGroupsAndPaletteAndWorksAgain) {
  auto* stored = new ColorDialog(
      "\x17\x1F",
      makeColorGroup("Menus", makeColorItem("Normal", 2, makeColorItem("Selected", 5, nullptr)),
                     makeColorGroup("Empty", nullptr, nullptr)));
  MemoryStream stream;
  auto* loaded = roundTrip<ColorDialog>(stored, stream);
  ASSERT_NE(loaded, nullptr);
  // The tail of the stored form: the palette copy, a length byte and its entries.
  const std::vector<uint8_t>& bytes = stream.bytes();
  // Entries are counted from 1 because index 0 holds the length, which is why pal[0] is 2 below.
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 3, bytes.end()), bytesOf({2, 0x17, 0x1F}));
  // The group pane's groups, as the pane stores them.
  std::vector<uint8_t> groups = bytesOf({2, 0, 5});
  append(groups, "Menus");
  for (int b : {2, 0, 6}) {
    groups.push_back(static_cast<uint8_t>(b));
  }
  append(groups, "Normal");
  // The palette index of "Normal", followed by the length of "Selected".
  groups.push_back(2);
  groups.push_back(8);
  append(groups, "Selected");
  // The first 5 is the palette index of "Selected"; the second is the length of "Empty", whose
  // item count of zero takes the last two bytes.
  groups.push_back(5);
  groups.push_back(5);
  append(groups, "Empty");
  groups.push_back(0);
  groups.push_back(0);
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), groups.begin(), groups.end()), bytes.end());

  const View* parts[] = {loaded->display,  loaded->groups, loaded->forLabel,  loaded->forSel,
                         loaded->bakLabel, loaded->bakSel, loaded->monoLabel, loaded->monoSel};
  for (const View* v : parts) {
    EXPECT_NE(v, nullptr);
  }
  EXPECT_EQ(loaded->pal[0], 2);
  EXPECT_EQ(loaded->display->color, nullptr) << "attached again at run time";
  EXPECT_EQ(loaded->display->text, "Text ");
  EXPECT_EQ(loaded->forSel->selType, ForegroundSelector);
  EXPECT_EQ(loaded->bakSel->selType, BackgroundSelector);
  EXPECT_EQ(loaded->monoSel->state & Visible, 0);

  // The stored palette has only two entries while "Selected" uses entry 5, so a record of five
  // entries is imported before any item is focused.
  std::array<uint8_t, ColorPaletteDataLength> rec{};
  rec[0] = 5;
  rec[5] = 0x4E;
  loaded->importData(rec);
  loaded->groups->focusItem(0);
  ASSERT_NE(loaded->display->color, nullptr);
  EXPECT_EQ(*loaded->display->color, rec[2]) << "the first item of Menus";
  // Entry 5 holds 0x4E: the low four bits give foreground 0xE, the high four background 0x4.
  loaded->attachEntry(5);
  EXPECT_EQ(loaded->forSel->color, 0xE);
  EXPECT_EQ(loaded->bakSel->color, 0x4);
  loaded->destroy();
  stored->destroy();
}

TEST_F(StoredFormsTest, DamagedGroupCountFailsCleanly) {
  auto* pane = new ColorGroupPane(Rect(0, 0, 10, 5), nullptr,
                                  makeColorGroup("G", makeColorItem("I", 1, nullptr), nullptr));
  MemoryStream stream;
  stream.writeObject(pane);
  pane->destroy();
  std::vector<uint8_t> bytes = stream.bytes();
  // The group count sits after the list pane's form: 01 00 01 'G'.
  std::vector<uint8_t> groupStart = bytesOf({1, 0, 1, 'G'});
  auto at = std::search(bytes.begin(), bytes.end(), groupStart.begin(), groupStart.end());
  ASSERT_NE(at, bytes.end());
  // Only the two count bytes change, from 1 to FF FF; the single group after them stays intact, so
  // the count alone must cause the failure.
  at[0] = 0xFF;
  at[1] = 0xFF;
  MemoryStream in(bytes);
  EXPECT_EQ(in.readObject(), nullptr);
  EXPECT_NE(in.status, StreamOk);
}

} // namespace
} // namespace qv::test
