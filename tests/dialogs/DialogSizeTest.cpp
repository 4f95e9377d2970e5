// A resizable dialog keeps to its size range. (A fixed dialog on a terminal
// shrunk and grown again is a case of tests/demo/ShrinkAndGrowTest.cpp.)
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include <quillview/app/Desktop.h>
#include <quillview/dialogs/Dialog.h>

namespace qv::test {
namespace {

class DialogSizeTest : public DialogTest {};

TEST_F(DialogSizeTest, AResizableDialogStillFollowsItsSizeRange) {
  auto* dialog = new Dialog(Rect(10, 3, 50, 18), "Sizable");
  dialog->flags |= CanResize;
  theDesktop->addSubview(dialog);
  Rect r(10, 3, 14, 5);
  dialog->relocate(r);
  EXPECT_EQ(dialog->size, Point(16, 6)); // the window minimum
  dialog->destroy();
}

} // namespace
} // namespace qv::test
