// The C++ the designer writes for a dialog compiles with the build's compiler
// against the framework's headers and library, and the dialog it builds stores
// exactly as the designed one; its data struct has the dialog's record size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CodeGenerator.h"
#include "DialogDesign.h"
#include "ResourceDocument.h"
#include "support/FileBytes.h"
#include "support/TestFolder.h"
#include <quillview/devices/host/HeadlessHost.h>
#include <quillview/devices/host/Host.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/objects/MemoryStream.h>

namespace qv::test {
namespace {

// The test program: builds the dialog with the generated function, stores it and
// compares the bytes with the designed dialog's stored form.
std::string checkProgram(const std::string& header, const std::string& id) {
  // The exit status names the check that failed: 2 for a wrong argument count, 3 when the
  // generated function answers null, 4 when the data struct's size differs from dataLength(), 1
  // when the stored bytes differ. A dialog without data skips the size check, since an empty
  // struct still has a size of at least 1 in C++. The generated header is included first, so it
  // must bring in whatever it needs itself. On a difference the bytes built are left beside the
  // expected ones in a ".got" file.
  return "#include \"" + header + "\"\n" + R"(
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>
#include <quillview/devices/host/HeadlessHost.h>
#include <quillview/devices/host/Host.h>
#include <quillview/editor/Editor.h>
#include <quillview/objects/Collection.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/views/ViewRegistration.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  qv::HeadlessHost host(80, 25);
  qv::installHost(&host);
  qv::registerCollections();
  qv::registerViews();
  qv::registerDialogs();
  qv::registerEditorTypes();
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<unsigned char> expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  qv::Dialog* d = make)" +
         id + R"(();
  if (d == nullptr) return 3;
  if (sizeof()" +
         id + R"(Data) != d->dataLength() && d->dataLength() != 0) return 4;
  qv::MemoryStream out;
  out.writeObject(d);
  d->destroy();
  const bool same = out.bytes().size() == expected.size() &&
                    std::equal(expected.begin(), expected.end(), out.bytes().begin());
  if (!same) {
    std::printf("stored %zu bytes, designed %zu\n", out.bytes().size(), expected.size());
    std::ofstream got(std::string(argv[1]) + ".got", std::ios::binary);
    got.write(reinterpret_cast<const char*>(out.bytes().data()), static_cast<std::streamsize>(out.bytes().size()));
  }
  qv::installHost(nullptr);
  return same ? 0 : 1;
}
)";
}

// Gives the test process a headless host and the registered types, which it needs to load, design
// and store dialogs itself. The compiled program is a process of its own and sets up both again.
class CodeTest : public ::testing::Test {
protected:
  CodeTest() {
    installHost(&host_);
    registerDesignerTypes();
  }
  // The body runs before the members are destroyed, so the host is taken out while host_ still
  // exists.
  ~CodeTest() override { installHost(nullptr); }

  // Writes, compiles and runs the program for `d`; answers its exit status.
  int compileAndRun(Dialog& d, const std::string& name) {
    const std::string dir = testFolder("qvdesign_code_");
    // The paths go into the shell commands without quotes, so a name such as "Every control" must
    // lose its space first. The same identifier has to match the function and struct names in the
    // generated header, as checkProgram pastes it into both.
    const std::string id = identifierFor(name);
    writeText(dir + "/" + id + ".h", generateDialogCode(d, name));
    writeText(dir + "/" + id + "_main.cpp", checkProgram(id + ".h", id));
    MemoryStream stored;
    stored.writeObject(&d);
    // The string is built from a range, so zero bytes in the stored form do not cut it short.
    writeText(dir + "/" + id + ".bin", std::string(stored.bytes().begin(), stored.bytes().end()));
    const std::string exe = dir + "/" + id + "_check";
    // A shared library is found where the build left it.
    const std::string libraryDir = std::filesystem::path(QV_QUILLVIEW_LIB).parent_path().string();
    // The library stands after the source file because a linker takes from a static library only
    // what is already asked for. Compiler messages go to the log, which is shown if the build
    // fails.
    const std::string compile = std::string(QV_CXX) + " -std=c++20 " + QV_CXX_FLAGS + " -I" +
                                QV_BINARY_DIR + "/framework/include/all " + dir + "/" + id +
                                "_main.cpp -o " + exe + " " + QV_QUILLVIEW_LIB + " -Wl,-rpath," +
                                libraryDir + " " + QV_UTF8PROC_LIBS + " 2>" + dir + "/" + id +
                                ".log";
    if (std::system(compile.c_str()) != 0) {
      std::ifstream log(dir + "/" + id + ".log");
      ADD_FAILURE() << "the generated code does not compile:\n" << log.rdbuf();
      return -1;
    }
    // std::system answers a wait status. A command ended by a signal has no exit status, so it
    // gives -1, which cannot be mistaken for one of the program's own results.
    const int status = std::system((exe + " " + dir + "/" + id + ".bin").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The same screen size as in the checking program, so both dialogs are made under equal
  // conditions.
  HeadlessHost host_{80, 25};
};

TEST_F(CodeTest, TheDemoAboutBoxAndADialogOfEveryPaletteControlRebuildTheirStoredForms) {
  ResourceDocument doc;
  std::string error;
  ASSERT_TRUE(doc.open(std::string(QV_BINARY_DIR) + "/rezgen/QVRDEMO.REZ", error)) << error;
  // The cast gives null for a resource that did not load or is no dialog, and the assertion then
  // stops the test before the reference is taken.
  auto* about = dynamic_cast<Dialog*>(doc.at(doc.find("AboutDialog")).object);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(compileAndRun(*about, "AboutDialog"), 0);

  // The second dialog is built through the designer's own operations instead of being read from a
  // file. Each step is asserted because the later ones build on the controls and the selection
  // before them.
  DialogDesign design(new Dialog(Rect(0, 0, 64, 20), "Every control"));
  ASSERT_TRUE(design.add(ControlKind::InputLine, Point{14, 2}));
  ASSERT_TRUE(design.add(ControlKind::History, Point{34, 2}));
  design.select(0);
  ASSERT_TRUE(design.add(ControlKind::Label, Point{2, 2}));
  ASSERT_TRUE(design.add(ControlKind::CheckBoxes, Point{2, 4}));
  ASSERT_TRUE(design.add(ControlKind::RadioButtons, Point{20, 4}));
  ASSERT_TRUE(design.add(ControlKind::ListBox, Point{2, 8}));
  ASSERT_TRUE(design.add(ControlKind::Memo, Point{26, 8}));
  ASSERT_TRUE(design.add(ControlKind::StaticText, Point{2, 14}));
  ASSERT_TRUE(design.add(ControlKind::Button, Point{50, 16}));
  // Made the default button as the properties dialog makes it.
  ASSERT_TRUE(design.change([](View& v) {
    // The casts hold only while the view being changed is the button just added, so no other
    // control may be added or selected in between.
    static_cast<Button&>(v).flags = IsDefault;
    static_cast<Button&>(v).amDefault = true;
  }));
  // The tab order changed: the button before the static text.
  ASSERT_TRUE(design.moveInTabOrder(-1));
  EXPECT_EQ(compileAndRun(*design.dialog(), "Every control"), 0);
}

TEST_F(CodeTest, AClassWithoutAGeneratorIsSaidAndTheFunctionAnswersNone) {
  ResourceDocument doc;
  std::string error;
  ASSERT_TRUE(doc.open(std::string(QV_BINARY_DIR) + "/formgen/PARTS.QVF", error)) << error;
  auto* form = dynamic_cast<Dialog*>(doc.at(doc.find("FormDialog")).object);
  ASSERT_NE(form, nullptr);
  const std::string code = generateDialogCode(*form, "FormDialog");
  // The comment in the generated code names both the class and its rectangle, so the control can
  // be found in the form and written by hand.
  EXPECT_NE(code.find("// NumberInputLine at qv::Rect(11, 2, 19, 3): no generator for this class."),
            std::string::npos);
  // The function returns before the disabled part, so a caller gets null and not a dialog that
  // lacks a control. checkProgram would report that as status 3; here only the text is looked at
  // and nothing is compiled.
  EXPECT_NE(code.find("  return nullptr;\n#if 0\n"), std::string::npos);
  // An identifier may not begin with a digit, so an underscore goes in front; the space and the
  // hyphen each become one too.
  EXPECT_EQ(identifierFor("9 lives-dialog"), "_9_lives_dialog");
}

} // namespace
} // namespace qv::test
