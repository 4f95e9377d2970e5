// "PARTS.QVF" as formgen writes it: the parts form loaded by key and checked
// control by control, its quantity field's limits on the headless host, and
// the five sample records in key order, also byte by byte at the record's head.
#include "FormTestSupport.h"

#include "DataForm.h"
#include "FormRegistration.h"
#include "NumberInputLine.h"
#include "PartsData.h"
#include "RecordCollection.h"

#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/FormattedText.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/ListBox.h>
#include <quillview/editor/Editor.h>
#include <quillview/editor/Memo.h>
#include <quillview/objects/Collection.h>
#include <quillview/objects/FileStream.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/objects/ResourceFile.h>
#include <quillview/views/Frame.h>
#include <quillview/views/ScrollBar.h>
#include <quillview/views/ViewRegistration.h>

#include <fstream>
#include <iterator>
#include <typeindex>
#include <vector>

namespace qv::test {
namespace {

// Checks a parts file by reading back what writePartsFile produced. The file is written once for
// the whole suite; each test then registers the stored types, opens the file as a resource file
// and mostly fetches its objects by key through load(). The form and the records are examined as
// live objects, and the records also as raw bytes at the place the resource index gives. The last
// test leaves the file aside and sends small forms through memory streams, to see which of them
// can be read back.
class PartsFileTest : public FormTest {
protected:
  static void SetUpTestSuite() {
    // This runs before any fixture object exists, so it needs a device session of its own, which
    // ends before the first test starts one. The process id in the folder name keeps test programs
    // running at the same time from sharing a file.
    test::DeviceSession session(80, 25, test::DeviceSession::Start::LayerOnly);
    path_ = processFolder("formgen") + "/PARTS.QVF";
    writePartsFile(path_);
  }

  PartsFileTest() {
    // A stored object begins with a type id, and the stream can rebuild it once that type is
    // registered, so all of this comes before the first load.
    registerCollections();
    registerViews();
    registerDialogs();
    registerFormTypes();
    registerEditorTypes();
    resources = new ResourceFile(new BufferedFileStream(path_, OpenForReading, 1024));
  }
  // Runs before the base class destructor, so the resource file is gone before the application is
  // destroyed.
  ~PartsFileTest() override { resources->destroy(); }

  // The caller owns the object and has to destroy it. An object of another class gives null; the
  // checks here record the failure but do not stop the test, because a function that returns a
  // value cannot use ASSERT, so callers test the pointer themselves.
  template <class T> T* load(std::string_view key) {
    BaseObject* object = resources->get(key);
    EXPECT_TRUE(resources->stream->ok()) << key;
    auto* result = dynamic_cast<T*>(object);
    EXPECT_NE(result, nullptr) << key;
    return result;
  }

  static std::string path_;
  ResourceFile* resources = nullptr;
};
std::string PartsFileTest::path_;

TEST_F(PartsFileTest, HoldsTheFormAndTheRecordsUnderTheirKeys) {
  ASSERT_EQ(resources->count(), 2);
  EXPECT_EQ(resources->keyAt(0), "FormData");
  EXPECT_EQ(resources->keyAt(1), "FormDialog");
}

TEST_F(PartsFileTest, FormIsThePartsForm) {
  DataForm* form = load<DataForm>("FormDialog");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->bounds(), Rect(1, 1, 37, 18));
  EXPECT_EQ(form->title, "Parts");
  EXPECT_EQ(form->keyWidth, 8);
  // The fields together fill one record exactly: 4 bytes of part number, 4 of quantity, 2 of
  // description length and 512 of description make 522.
  EXPECT_EQ(form->dataLength(), PartRecordSize);
  std::vector<std::type_index> classes;
  // The visit starts with the view inserted last, so the frame, inserted first, ends the list.
  // typeid looks at the object itself, so a class derived from an expected one would not match.
  form->forEachSubview([&](View* v) { classes.emplace_back(typeid(*v)); });
  EXPECT_EQ(classes, (std::vector<std::type_index>{typeid(Button), typeid(Button), typeid(Label),
                                                   typeid(Memo), typeid(ScrollBar), typeid(Label),
                                                   typeid(NumberInputLine), typeid(Label),
                                                   typeid(NumberInputLine), typeid(Frame)}));
  // subviewAt counts from 1 in the same order as the list above: 1 is Cancel, 2 Save, 4 the memo,
  // 5 its scroll bar, 7 the quantity and 9 the part number.
  auto* cancel = dynamic_cast<Button*>(form->subviewAt(1));
  auto* save = dynamic_cast<Button*>(form->subviewAt(2));
  auto* memo = dynamic_cast<Memo*>(form->subviewAt(4));
  auto* quantity = dynamic_cast<NumberInputLine*>(form->subviewAt(7));
  auto* part = dynamic_cast<NumberInputLine*>(form->subviewAt(9));
  ASSERT_TRUE(cancel && save && memo && quantity && part);
  EXPECT_EQ(save->title, "~S~ave");
  EXPECT_EQ(save->command, SaveFormCmd);
  EXPECT_EQ(save->flags, IsDefault);
  EXPECT_EQ(cancel->title, "Cancel");
  EXPECT_EQ(cancel->command, CancelCmd);
  EXPECT_EQ(cancel->flags, 0);
  EXPECT_EQ(memo->bounds(), Rect(2, 7, 32, 13));
  EXPECT_EQ(memo->verticalScrollBar, form->subviewAt(5));
  EXPECT_EQ(memo->horizontalScrollBar, nullptr);
  EXPECT_EQ(memo->dataLength(), 2 + PartDescriptionSize);
  struct Limits {
    Rect bounds;
    uint16_t maxLength;
    int32_t minimum;
    int32_t maximum;
  };
  // Six characters are just enough for the quantity's minimum, -99999, sign included. The part
  // number's range ends at 9999 and needs no more than four.
  for (auto [field, expected] :
       {std::pair{part, Limits{Rect(11, 2, 19, 3), 6, 0, 9999}},
        std::pair{quantity, Limits{Rect(11, 4, 19, 5), 6, -99999, 99999}}}) {
    EXPECT_EQ(field->bounds(), expected.bounds);
    EXPECT_EQ(field->maxLength, expected.maxLength);
    EXPECT_EQ(field->minimum, expected.minimum);
    EXPECT_EQ(field->maximum, expected.maximum);
  }
  struct LabelCase {
    int at;
    const char* text;
    View* link;
  };
  for (const LabelCase& k : {LabelCase{3, "~D~escription", memo}, LabelCase{6, "~Q~ty", quantity},
                             LabelCase{8, "~P~art", part}}) {
    auto* label = dynamic_cast<Label*>(form->subviewAt(k.at));
    ASSERT_NE(label, nullptr) << k.text;
    EXPECT_EQ(label->text, k.text);
    // Comparing addresses shows that the link was restored to the control within this loaded form.
    EXPECT_EQ(label->link, k.link) << k.text;
  }
  // The focus the builder left is the one stored.
  DataForm* built = makePartsForm();
  // The two forms are separate objects, so the focused controls are compared by position and not
  // by address.
  EXPECT_EQ(form->indexOfSubview(form->current), built->indexOfSubview(built->current));
  built->destroy();
  form->destroy();
}

TEST_F(PartsFileTest, LoadedQuantityTakesNothingBelowItsMinimum) {
  DataForm* form = load<DataForm>("FormDialog");
  ASSERT_NE(form, nullptr);
  theDesktop->addSubview(form);
  auto* quantity = dynamic_cast<NumberInputLine*>(form->subviewAt(7));
  ASSERT_NE(quantity, nullptr);
  quantity->makeCurrent();
  quantity->setText("-99999");
  EXPECT_TRUE(quantity->validate(OkCmd));
  // Typed in full, "-100000" loses its last digit: the field holds six characters.
  quantity->setText("");
  // Keys go through the field's own typing, where setText would replace the text at once. The cast
  // to uint8_t keeps a char with its high bit set from being sign-extended into the key code.
  for (char c : std::string("-100000")) {
    sendKey(quantity, static_cast<uint16_t>(static_cast<uint8_t>(c)));
  }
  EXPECT_EQ(quantity->text, "-10000");
  // No six-character number lies below -99999, so a refusal can be provoked here just by raising
  // the minimum above the text.
  quantity->setText("-99999");
  quantity->minimum = -99998; // one more than the loaded limit refuses it
  app->answers = {OkCmd};
  EXPECT_FALSE(quantity->validate(OkCmd));
  ASSERT_EQ(app->boxes.size(), 1u);
  EXPECT_EQ(app->boxes[0].text, "Number must be from -99998 to 99999.");
  form->destroy();
}

// The expected lengths count each line break as two bytes: part 1 has lines of 25, 24 and 18
// characters and two breaks, 25 + 2 + 24 + 2 + 18 = 71.
TEST_F(PartsFileTest, RecordsAreTheSamplesInKeyOrder) {
  auto* records = load<RecordCollection>("FormData");
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(records->itemSize, PartRecordSize);
  EXPECT_EQ(records->keyKind, IntegerKey);
  EXPECT_FALSE(records->duplicates);
  EXPECT_EQ(records->limit, 15);
  EXPECT_EQ(records->delta, 5);
  struct Expected {
    int32_t part;
    int32_t quantity;
    size_t length;
    std::string description;
  };
  const Expected expected[] = {
      {1, 1036, 71, "Government standard issue\r\nand certified by FAA for\r\ninternational use."},
      {2, -123, 80,
       "Catalytic version for\r\nmeeting stricter emission\r\nstandards in industrial areas."},
      {45, 8567, 24, "Prototype for new model."},
      {2034, 13, 15, "Hybrid version."},
      {2035, 33, 75,
       "Warbling mini version with\r\nmodified mechanisms for\r\nhandling streamliners."},
  };
  ASSERT_EQ(records->count, 5);
  for (int16_t i = 0; i < records->count; ++i) {
    const auto* r = static_cast<const uint8_t*>(records->itemAt(i));
    const Expected& e = expected[i];
    EXPECT_EQ(readLittleInt32(r), e.part);
    EXPECT_EQ(readLittleInt32(r + PartQuantityOffset), e.quantity) << e.part;
    EXPECT_EQ(partDescription(r), e.description) << e.part;
    EXPECT_EQ(partDescription(r).size(), e.length) << e.part;
    // What follows the text must be zero up to the end of the record, so that no leftover memory
    // gets into the file. For part 45 that is 512 - 24 = 488 bytes.
    const std::vector<uint8_t> rest(r + PartDescriptionOffset + e.length, r + PartRecordSize);
    EXPECT_EQ(rest, std::vector<uint8_t>(rest.size(), 0)) << e.part;
  }
  records->destroy();
}

TEST_F(PartsFileTest, RecordsResourceBeginsAndEndsAsStored) {
  std::ifstream in(path_, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  const ResourceEntry* entry = nullptr;
  for (int16_t i = 0; i < resources->count(); ++i) {
    if (resources->keyAt(i) == "FormData") {
      entry = resources->index.entryAt(i);
    }
  }
  ASSERT_NE(entry, nullptr);
  // Type id 2, item size 2, then count, limit and delta at 2 each, five records of 522, and one
  // byte each for duplicates and key kind: 2622 bytes in all.
  ASSERT_EQ(entry->size, 2 + 2 + 6 + 5 * 522 + 1 + 1);
  // Stops the test if the file is shorter than the index claims, as the iterators and subscripts
  // below would run past the end of the bytes.
  ASSERT_LE(static_cast<size_t>(entry->pos + entry->size), bytes.size());
  // Type id 10050, item size 522, count 5, limit 15, delta 5, then part 1:
  // number 1, quantity 1036, description length 71, "Gov".
  const std::vector<uint8_t> head = {0x42, 0x27, 0x0A, 0x02, 0x05, 0x00, 0x0F, 0x00,
                                     0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0C, 0x04,
                                     0x00, 0x00, 0x47, 0x00, 'G',  'o',  'v'};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + entry->pos,
                                 bytes.begin() + entry->pos + static_cast<int>(head.size())),
            head);
  // Duplicates false, key kind 1.
  EXPECT_EQ(bytes[entry->pos + entry->size - 2], 0);
  EXPECT_EQ(bytes[entry->pos + entry->size - 1], 1);
}

// A stored form whose controls take references as data (a list box's
// collection, a formatted text's parameters) would read them from the records
// of the file: such a form is refused; a formatted text without parameters is not.
TEST_F(PartsFileTest, FormsWhoseDataHoldsReferencesAreRefused) {
  struct Case {
    const char* name;
    View* control;
    bool loads;
  };
  // The two formatted texts differ in their parameter count, 1 against 0, and that decides whether
  // the form loads.
  for (const Case& c : {Case{"list box", new ListBox(Rect(1, 1, 10, 5), 1, nullptr), false},
                        Case{"formatted text with a parameter",
                             new FormattedText(Rect(1, 1, 20, 2), "%d parts", 1), false},
                        Case{"formatted text without parameters",
                             new FormattedText(Rect(1, 1, 20, 2), "Parts", 0), true}}) {
    auto* form = new DataForm(Rect(0, 0, 30, 10), "Form");
    form->addSubview(c.control);
    MemoryStream out;
    out.writeObject(form);
    // Destroying the form takes its control along, so what is read next comes from the bytes
    // alone.
    form->destroy();
    MemoryStream in(out.bytes());
    BaseObject* loaded = in.readObject();
    // Writing such a form is not what is refused: the reading stream reports the error and hands
    // back null.
    EXPECT_EQ(loaded != nullptr, c.loads) << c.name;
    EXPECT_EQ(in.ok(), c.loads) << c.name;
    destroy(loaded);
  }
}

} // namespace
} // namespace qv::test
