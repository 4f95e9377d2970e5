// A dialog that cannot be resized keeps its size and its controls' places when
// the terminal is made smaller than the dialog and then larger again.
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "app/Desktop.h"
#include "dialogs/Button.h"
#include "dialogs/Dialog.h"

namespace qv::test {
namespace {

class DialogSizeTest : public DialogTest {};

TEST_F(DialogSizeTest, AFixedDialogKeepsItsSizeWhenTheScreenShrinksAndGrowsAgain) {
  auto* dialog = new Dialog(Rect(10, 3, 50, 18), "Fixed");
  auto* ok = new Button(Rect(15, 12, 25, 14), "O~K~", OkCmd, IsDefault);
  dialog->addSubview(ok);
  theDesktop->addSubview(dialog);
  host().setSize(30, 10);
  ASSERT_TRUE(app->takeScreenSize());
  EXPECT_EQ(dialog->size, Point(40, 15));
  host().setSize(80, 25);
  ASSERT_TRUE(app->takeScreenSize());
  EXPECT_EQ(dialog->bounds(), Rect(10, 3, 50, 18));
  EXPECT_EQ(ok->bounds(), Rect(15, 12, 25, 14));
  dialog->destroy();
}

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
