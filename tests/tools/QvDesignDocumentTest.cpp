// The designer's resource document: what it lists, that saving an unchanged file
// through the framework's stored forms writes the same bytes, that an executable
// keeps its image, and the key operations.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ResourceDocument.h"
#include "support/FileBytes.h"
#include <quillview/devices/host/HeadlessHost.h>
#include <quillview/devices/host/Host.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/objects/MemoryStream.h>

namespace qv::test {
namespace {

std::string tempPath(const std::string& name) {
  const char* dir = std::getenv("QV_TEST_TMP");
  std::string base = dir != nullptr ? dir : "/tmp";
  std::filesystem::create_directories(base);
  // Named after the test too: the tests of a program run side by side.
  return base + "/qvdesign_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
         "_" + name;
}

class DocumentTest : public ::testing::Test {
protected:
  DocumentTest() {
    installHost(&host_);
    registerDesignerTypes();
  }
  ~DocumentTest() override { installHost(nullptr); }
  HeadlessHost host_{80, 25};
};

struct RoundTrip {
  const char* file;
  std::vector<std::string> keys; // in the order the records were put
  std::vector<std::string> kinds;
};

TEST_F(DocumentTest, EveryResourceLoadsAndAnUnchangedSaveWritesTheSameBytes) {
  const std::vector<RoundTrip> cases = {
      {"/rezgen/QVRDEMO.REZ",
       {"MenuBar", "StatusLine", "FileOpenDialog", "AboutDialog", "ColorSelectDialog",
        "ChDirDialog"},
       {"MenuBar", "StatusLine", "FileDialog", "Dialog", "ColorDialog", "ChDirDialog"}},
      {"/formgen/PARTS.QVF", {"FormDialog", "FormData"}, {"DataForm", "RecordCollection"}},
      // The demo's executable: the image before the block is kept as it is.
      {"/demo/qvdemo",
       {"MenuBar", "StatusLine", "FileOpenDialog", "AboutDialog", "ColorSelectDialog",
        "ChDirDialog"},
       {"MenuBar", "StatusLine", "FileDialog", "Dialog", "ColorDialog", "ChDirDialog"}},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = std::string(QV_BINARY_DIR) + c.file;
    const std::vector<uint8_t> original = fileBytes(path);
    ASSERT_FALSE(original.empty());
    ResourceDocument doc;
    std::string error;
    ASSERT_TRUE(doc.open(path, error)) << error;
    ASSERT_EQ(doc.count(), static_cast<int>(c.keys.size()));
    for (int i = 0; i < doc.count(); ++i) {
      EXPECT_EQ(doc.at(i).key, c.keys[static_cast<size_t>(i)]);
      EXPECT_EQ(doc.kind(i), c.kinds[static_cast<size_t>(i)]);
      // Loaded, so the save below stores it through its registration.
      ASSERT_NE(doc.at(i).object, nullptr) << doc.at(i).key;
      // What the designer edits stores back as it was read; the standard dialogs
      // fill their lists on loading and are kept as read unless edited.
      const std::string kind = doc.kind(i);
      if (kind == "FileDialog" || kind == "ChDirDialog" || kind == "ColorDialog") {
        continue;
      }
      MemoryStream again;
      again.writeObject(doc.at(i).object);
      EXPECT_TRUE(again.bytes() == doc.at(i).record)
          << doc.at(i).key << " stores " << again.bytes().size() << " bytes of "
          << doc.at(i).record.size();
    }
    // Every resource stored again, as a save after editing each would.
    for (int i = 0; i < doc.count(); ++i) {
      const std::string kind = doc.kind(i);
      if (kind != "FileDialog" && kind != "ChDirDialog" && kind != "ColorDialog") {
        doc.touch(i);
      }
    }
    std::vector<uint8_t> built;
    ASSERT_TRUE(doc.build(built, error)) << error;
    EXPECT_TRUE(built == original) << "built " << built.size() << " bytes of " << original.size();

    const std::string copy = tempPath("roundtrip");
    ASSERT_TRUE(doc.save(copy, error)) << error;
    EXPECT_TRUE(fileBytes(copy) == original);
  }
}

TEST_F(DocumentTest, RenameDuplicateRemoveAndAddSurviveASave) {
  ResourceDocument doc;
  std::string error;
  ASSERT_TRUE(doc.open(std::string(QV_BINARY_DIR) + "/rezgen/QVRDEMO.REZ", error)) << error;
  EXPECT_TRUE(doc.rename("AboutDialog", "About2"));
  EXPECT_FALSE(doc.rename("About2", "MenuBar"));             // taken
  EXPECT_FALSE(doc.rename("Missing", "Other"));              // absent
  EXPECT_FALSE(doc.rename("About2", std::string(256, 'k'))); // too long
  EXPECT_TRUE(doc.duplicate("About2", "AboutCopy"));
  EXPECT_TRUE(doc.remove("ChDirDialog"));
  EXPECT_FALSE(doc.remove("ChDirDialog"));
  EXPECT_TRUE(doc.add("NewDialog", new Dialog(Rect(0, 0, 30, 8), "New")));
  EXPECT_FALSE(doc.add("NewDialog", new Dialog(Rect(0, 0, 30, 8), "Again")));
  EXPECT_TRUE(doc.modified());

  const std::string path = tempPath("edited.rez");
  ASSERT_TRUE(doc.save(path, error)) << error;
  EXPECT_FALSE(doc.modified());
  ResourceDocument back;
  ASSERT_TRUE(back.open(path, error)) << error;
  ASSERT_EQ(back.count(), 7);
  EXPECT_GE(back.find("About2"), 0);
  EXPECT_LT(back.find("AboutDialog"), 0);
  EXPECT_LT(back.find("ChDirDialog"), 0);
  // The copy holds the same stored form under its own key.
  EXPECT_EQ(back.at(back.find("AboutCopy")).record, back.at(back.find("About2")).record);
  auto* made = dynamic_cast<Dialog*>(back.at(back.find("NewDialog")).object);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->title, "New");
}

TEST_F(DocumentTest, DamagedOrForeignFilesAreRefusedAndAMissingFileIsNew) {
  const std::vector<uint8_t> rez = fileBytes(std::string(QV_BINARY_DIR) + "/rezgen/QVRDEMO.REZ");
  ASSERT_GT(rez.size(), 40u);
  std::vector<uint8_t> shortened(rez.begin(), rez.end() - 30); // the index cut
  std::vector<uint8_t> badRecord = rez;
  badRecord[12] = 0xEE; // the menu bar's type id: unknown
  badRecord[13] = 0xEE;
  const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'};
  struct Case {
    std::vector<uint8_t> bytes;
    bool opens;
  };
  const std::vector<Case> cases = {{shortened, false}, {text, false}, {badRecord, true}};
  const std::string path = tempPath("damaged.rez");
  for (const Case& c : cases) {
    writeBytes(path, c.bytes);
    ResourceDocument doc;
    std::string error;
    EXPECT_EQ(doc.open(path, error), c.opens) << error;
    if (!c.opens) {
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(doc.count(), 0);
    }
  }
  // A record of an unknown class is kept byte for byte, and listed as such.
  writeBytes(path, badRecord);
  ResourceDocument doc;
  std::string error;
  ASSERT_TRUE(doc.open(path, error));
  const int menu = doc.find("MenuBar");
  ASSERT_GE(menu, 0);
  EXPECT_EQ(doc.at(menu).object, nullptr);
  EXPECT_EQ(doc.kind(menu), "? (type 61166)");
  std::vector<uint8_t> built;
  ASSERT_TRUE(doc.build(built, error));
  EXPECT_TRUE(built == badRecord);

  ResourceDocument fresh;
  std::filesystem::remove(path);
  ASSERT_TRUE(fresh.open(path, error));
  EXPECT_EQ(fresh.count(), 0);
}

} // namespace
} // namespace qv::test
