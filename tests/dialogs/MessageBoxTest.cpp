// Message boxes of every kind: drawn on the desktop, answered by key, their
// buttons laid out centred, the formatted text, and the command returned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/MessageBox.h>

namespace qv::test {
namespace {

class MessageBoxTest : public DialogTest {
protected:
  // Runs `box` and, at its first idle pass, keeps the screen and what the running
  // dialog holds, then queues `answer`.
  uint16_t answer(uint16_t key, const std::function<uint16_t()>& box) {
    app->atIdle = [this, key] {
      if (shown.empty()) {
        shown = host().text();
        boxRows = screenRows(host(), standardBox);
        auto* d = static_cast<Dialog*>(theDesktop->firstSubview());
        title = d->title;
        d->forEachSubview([this](View* v) {
          if (auto* b = dynamic_cast<Button*>(v)) {
            buttons.push_back({b->title, b->origin.x});
          }
        });
        host().pressKey(key);
      }
    };
    const uint16_t result = box();
    app->atIdle = nullptr;
    return result;
  }

  struct ShownButton {
    std::string title;
    int x;
    bool operator==(const ShownButton&) const = default;
  };
  // Where the standard 40 x 9 box lands: ((80 - 40) / 2, (23 - 9) / 2) of the
  // desktop, which starts on screen row 1.
  static constexpr Rect standardBox{20, 8, 60, 17};
  std::vector<std::string> shown;
  std::vector<std::string> boxRows;
  std::string title;
  std::vector<ShownButton> buttons; // front to back: the last inserted first
};

TEST_F(MessageBoxTest, ErrorBoxWithOkIsDrawnCentredOnTheDesktop) {
  const uint16_t result =
      answer(KbEnter, [] { return messageBox("Disk full.", ErrorKind | OkButton); });
  EXPECT_EQ(result, OkCmd);
  const std::vector<std::string> expected = {
      "╔═[■]═══════════ Error ════════════════╗", "║                                      ║",
      "║  Disk full.                          ║", "║                                      ║",
      "║                                      ║", "║                                      ║",
      "║                  OK   ▄              ║", "║                ▀▀▀▀▀▀▀▀              ║",
      "╚══════════════════════════════════════╝",
  };
  EXPECT_EQ(boxRows, expected);
  EXPECT_EQ(buttons, (std::vector<ShownButton>{{"O~K~", 15}}));
  // The box is gone afterwards.
  EXPECT_EQ(theDesktop->firstSubview(), theDesktop->background);
}

struct Kind {
  uint16_t options;
  const char* title;
  std::vector<std::pair<std::string, int>> buttons; // in order, with their columns
  uint16_t enter;                                   // what Enter answers
};

TEST_F(MessageBoxTest, EveryKindAndButtonSet) {
  const std::vector<Kind> kinds = {
      {WarningKind | OkButton | CancelButton, "Warning", {{"O~K~", 9}, {"Cancel", 21}}, OkCmd},
      {ErrorKind | OkButton, "Error", {{"O~K~", 15}}, OkCmd},
      {InformationKind | OkButton, "Information", {{"O~K~", 15}}, OkCmd},
      {ConfirmKind | YesButton | NoButton, "Confirm", {{"~Y~es", 9}, {"~N~o", 21}}, YesCmd},
      {ConfirmKind | YesButton | NoButton | CancelButton,
       "Confirm",
       {{"~Y~es", 3}, {"~N~o", 15}, {"Cancel", 27}},
       YesCmd},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.title);
    shown.clear();
    buttons.clear();
    EXPECT_EQ(answer(KbEnter, [&] { return messageBox("Sure?", k.options); }), k.enter);
    EXPECT_EQ(title, k.title);
    std::vector<ShownButton> expected;
    for (auto it = k.buttons.rbegin(); it != k.buttons.rend(); ++it) {
      expected.push_back({it->first, it->second});
    }
    EXPECT_EQ(buttons, expected);
    // Esc answers CancelCmd whether or not a Cancel button is shown.
    shown.clear();
    buttons.clear();
    EXPECT_EQ(answer(KbEsc, [&] { return messageBox("Sure?", k.options); }), CancelCmd);
  }
}

TEST_F(MessageBoxTest, ButtonsAnswerByHotLetterAndTheTextIsFormatted) {
  const std::string file = "notes.txt";
  EXPECT_EQ(answer(HeadlessHost::keyCodeOf('n'),
                   [&] {
                     return messageBox("Save %s (%d lines)?", {&file, 12},
                                       ConfirmKind | YesButton | NoButton);
                   }),
            NoCmd);
  EXPECT_NE(shown[10].find("Save notes.txt (12 lines)?"), std::string::npos);
}

TEST_F(MessageBoxTest, LongTextIsCutAtTheLastRowOfTheArea) {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += "word ";
  }
  answer(KbEnter, [&] { return messageBox(text, InformationKind | OkButton); });
  // The text area is 35 x 4 (rows 2 to 5 of the box): seven words a row, four rows.
  for (int y = 10; y < 14; ++y) {
    EXPECT_NE(shown[y].find("word word word word word word word"), std::string::npos) << y;
  }
  EXPECT_EQ(shown[14].find("word"), std::string::npos);
}

TEST_F(MessageBoxTest, FourButtonsWidenTheBoxAroundItsCentre) {
  const uint16_t all = YesButton | NoButton | OkButton | CancelButton;
  answer(KbEsc, [&] { return messageBox("All four", WarningKind | all); });
  ASSERT_EQ(buttons.size(), 4u);
  // Total 46: the box becomes 50 wide; the buttons start at (50 - 46) / 2 = 2.
  EXPECT_EQ(buttons.back().x, 2);
  EXPECT_EQ(buttons.front().x, 2 + 36);
}

TEST_F(MessageBoxTest, InRectUsesTheGivenRectangle) {
  answer(KbEnter, [] {
    return messageBoxInRect(Rect(0, 0, 30, 7), "Here", {}, InformationKind | OkButton);
  });
  EXPECT_EQ(shown[1].substr(0, 3), "╔");
  EXPECT_EQ(buttons, (std::vector<ShownButton>{{"O~K~", 10}}));
}

} // namespace
} // namespace qv::test
