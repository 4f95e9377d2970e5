// The calculator: the arithmetic and display rules as a table of key sequences,
// the buttons by mouse and the keys through the dialog, the 6-byte real of the
// stored form, and the dialog's round trip in the middle of a calculation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ToolsTestKit.h"
#include <quillview/dialogs/Button.h>

namespace qv::test {
namespace {

// Key codes go into a CalcDisplay one at a time, and the tests compare its sign and number, joined
// by shown(), with the expected text. The first tests feed processKey() directly on a bare
// display; the fixture opens a whole dialog and turns button titles into mouse clicks, or queues
// keys for the application. A blank sign is left out of the joined text, so a positive five reads
// "5" and not " 5". The last tests check the six-byte operand and the stored block byte by byte,
// and expect records with impossible values to be refused.
std::string shown(const CalcDisplay& d) { return (d.sign == '-' ? "-" : "") + d.number; }

TEST(CalcDisplayKeys, SequencesAndTheirDisplays) {
  struct Case {
    const char* keys;
    const char* display;
  };
  // Calculation runs left to right without precedence, so 2+3*4= gives 5*4 = 20. A percent after +
  // or - is taken of the first operand: 200+10% adds 20. A result is rounded to ten decimals and
  // the next step works on the rounded value, so 1/3=*3= gives 0.9999999999. The number holds at
  // most 15 characters, the point included: 123456789/7= is shortened to 17636684.142857, and a
  // sixteen-digit result is an error.
  const Case cases[] = {
      {"", "0"},
      {"7/2=", "3.5"},
      {"1/3=", "0.3333333333"},
      {"1/3=*3=", "0.9999999999"},
      {"8/0=", "Error"},
      {"8/0=5+.\b_", "Error"},
      {"8/0=C", "0"},
      {"8/0=c7", "7"},
      {"200+10%", "220"},
      {"200*10%", "20"},
      {"200-10%", "180"},
      {"50/10%", "500"},
      {"1234567890123456", "123456789012345"},
      {"999999999999999+1=", "Error"},
      {"999999999999999+0=", "999999999999999"},
      {"99999999*99999999=", "Error"},
      {"7\b", "0"},
      {"7+2=\b", "0"},
      {"123\b", "12"},
      {"123\x1b", "12"},
      {"5_", "-5"},
      {"5\xF1\xF1", "5"},
      {"3-5=", "-2"},
      {"3-5=_", "2"},
      {"3-5=_+1=", "3"},
      {"2+3*4=", "20"},
      {"2+*3=", "6"},
      {"6*7\r", "42"},
      {"1.5.5", "1.55"},
      {".5+.25=", "0.75"},
      {"0.1+0.2=", "0.3"},
      {"12C", "0"},
      {"5=3", "3"},
      {"5=+2=", "7"},
      {"2/3=", "0.6666666667"},
      {"123456.789*1000=", "123456789"},
      {"1234567.1234567*1=", "1234567.1234567"},
      {"123456789/7=", "17636684.142857"},
      {"0.0000000001/3=", "0"},
      {"0.0000000001_/3=", "0"},
      {"9x", "9"},
  };
  for (const Case& c : cases) {
    // A new display for each row keeps an error or a pending operator from leaking into the next
    // sequence.
    CalcDisplay d(Rect(0, 0, 18, 1));
    for (const char* k = c.keys; *k != 0; ++k) {
      // The cast delivers the sign key \xF1 as 0xF1 even where char is signed and holds it as a
      // negative value.
      d.processKey(static_cast<uint8_t>(*k));
    }
    EXPECT_EQ(shown(d), c.display) << "keys \"" << c.keys << "\"";
  }
}

TEST(CalcDisplayKeys, StatesOfTheMachine) {
  CalcDisplay d(Rect(0, 0, 18, 1));
  EXPECT_EQ(d.status, CalcFirst);
  EXPECT_EQ(d.pendingOperator, '=');
  d.processKey('4');
  EXPECT_EQ(d.status, CalcValid);
  d.processKey('*');
  EXPECT_EQ(d.status, CalcFirst);
  EXPECT_EQ(d.pendingOperator, '*');
  // The operator key has moved the number into operand, which leaves the display free for the
  // second number.
  EXPECT_EQ(d.operand, 4);
  d.processKey('/'); // replaces the pending operator only
  EXPECT_EQ(d.pendingOperator, '/');
  // The pending operator is the division by now, so the chain ends as 4/0.
  d.processKey('0');
  d.processKey('=');
  EXPECT_EQ(d.status, CalcError);
  EXPECT_EQ(d.sign, ' ');
}

class CalcDialogTest : public ToolTest {
protected:
  void SetUp() override {
    dialog = open(new CalcDialog());
    display = dynamic_cast<CalcDisplay*>(dialog->current);
    // A fatal failure in SetUp keeps googletest from running the test body, so the tests can use
    // display without a check of their own.
    ASSERT_NE(display, nullptr);
  }
  // Looks a button up by its one-character title and gives null when there is none. The backspace
  // and sign buttons carry the raw codes 0x1B and 0xF1 as titles, which the screen shows as an
  // arrow and a plus-minus sign.
  Button* button(char title) {
    return dynamic_cast<Button*>(dialog->findSubview([&](View* v) {
      auto* b = dynamic_cast<Button*>(v);
      return b != nullptr && b->title == std::string(1, title);
    }));
  }
  // Clicks the buttons named by the string, one after the other, at a point one column inside
  // each. A missing button ends this helper but not the calling test, since a googletest assertion
  // returns only from the function it stands in.
  void press(const char* titles) {
    for (const char* t = titles; *t != 0; ++t) {
      Button* b = button(*t);
      ASSERT_NE(b, nullptr) << *t;
      const Point p = b->toGlobal(Point(1, 0));
      click(p.x, p.y);
    }
  }
  // The display's row in screen coordinates, worked out afresh on each call so that it follows the
  // dialog when that moves or is replaced.
  Rect displayArea() const {
    const Point o = display->toGlobal(Point(0, 0));
    return Rect(o.x, o.y, o.x + display->size.x, o.y + 1);
  }

  CalcDialog* dialog = nullptr;
  CalcDisplay* display = nullptr;
};

TEST_F(CalcDialogTest, FirstScreen) {
  EXPECT_EQ(dialog->title, "Calculator");
  EXPECT_EQ(dialog->bounds(), Rect(5, 3, 29, 18));
  // With this option a click that activates the window also acts on the view under it; the test
  // with the inactive calculator depends on it.
  EXPECT_NE(dialog->options & FirstClick, 0);
  EXPECT_EQ(display->bounds(), Rect(3, 2, 21, 3));
  EXPECT_EQ(display->eventMask, KeyPress | BroadcastEvent);
  // The dialog starts at row 3 of the desktop, which is row 4 of the screen because the menu bar
  // takes row 0. Fourteen of its fifteen rows are compared; the bottom frame row is left out.
  test::expectScreen(host(),
                     {
                         "╔═[■]═ Calculator ═════╗",
                         "║                      ║",
                         "║                  0   ║",
                         "║                      ║",
                         "║   C ▄  ← ▄  % ▄  ± ▄ ║",
                         "║   ▀▀▀  ▀▀▀  ▀▀▀  ▀▀▀ ║",
                         "║   7 ▄  8 ▄  9 ▄  / ▄ ║",
                         "║   ▀▀▀  ▀▀▀  ▀▀▀  ▀▀▀ ║",
                         "║   4 ▄  5 ▄  6 ▄  * ▄ ║",
                         "║   ▀▀▀  ▀▀▀  ▀▀▀  ▀▀▀ ║",
                         "║   1 ▄  2 ▄  3 ▄  - ▄ ║",
                         "║   ▀▀▀  ▀▀▀  ▀▀▀  ▀▀▀ ║",
                         "║   0 ▄  . ▄  = ▄  + ▄ ║",
                         "║   ▀▀▀  ▀▀▀  ▀▀▀  ▀▀▀ ║",
                     },
                     Rect(5, 4, 29, 18));
  // The display in entry 19 of the dialog's palette, across its whole width.
  const test::AttributeLegend legend = {{'d', display->mapColour(1)}};
  test::expectAttributes(host(), {std::string(18, 'd')}, legend, displayArea());
  // No button takes the focus.
  dialog->forEachSubview([&](View* v) {
    if (v != display) {
      // With no other selectable subview, clicks and Tab leave the display current, so typed keys
      // keep reaching it.
      EXPECT_EQ(v->options & Selectable, 0);
    }
  });
}

TEST_F(CalcDialogTest, ButtonsByMouse) {
  press("7/2=");
  // The number is right-aligned with one blank after it: in 18 columns, "3.5" takes columns 14 to
  // 16.
  EXPECT_EQ(test::screenRows(host(), displayArea())[0], "              3.5 ");
  press("\xF1");
  EXPECT_EQ(test::screenRows(host(), displayArea())[0], "             -3.5 ");
  press("\x1B"); // backspace after a result: a new number
  EXPECT_EQ(shown(*display), "0");
  press("8/0=");
  EXPECT_EQ(test::screenRows(host(), displayArea())[0], "            Error ");
  press("%C");
  EXPECT_EQ(shown(*display), "0");
  EXPECT_EQ(display, dialog->current);
}

TEST_F(CalcDialogTest, ClickOnTheInactiveCalculatorAlsoPressesTheButton) {
  auto* other = open(new CalendarWindow());
  // The calendar opens on columns 1 to 22 and the calculator on 5 to 28, so without the move it
  // would cover buttons that press() has to hit.
  other->moveOrigin(40, 2);
  ASSERT_EQ(theDesktop->current, other);
  press("9");
  EXPECT_EQ(theDesktop->current, dialog);
  EXPECT_EQ(shown(*display), "9");
}

TEST_F(CalcDialogTest, KeysReachTheDisplayEscapeIncluded) {
  host().typeText("12+3");
  while (host().keysWaiting() > 0) {
    Event e;
    app->fetchEvent(e);
    app->onEvent(e);
  }
  sendKey(KbEnter); // carriage return ends the chain
  EXPECT_EQ(shown(*display), "15");
  sendKeys({KbEsc, KbTab});
  EXPECT_EQ(shown(*display), "0");
  EXPECT_EQ(pendingEvent.what, NoEvent); // Esc did not cancel the dialog
  EXPECT_EQ(theDesktop->current, dialog);
}

TEST(CalcReal, SixByteRealLayout) {
  struct Case {
    double value;
    std::array<uint8_t, 6> bytes;
  };
  // The first byte is the exponent, 0x81 standing for 2^0; the top bit of the last byte is the
  // sign, and the leading 1 of the fraction is not stored. So 10 = 1.25 * 2^3 gives 0x84 and 0x20,
  // and -2 gives 0x82 and 0x80.
  const Case cases[] = {
      {0, {0, 0, 0, 0, 0, 0}},         {1, {0x81, 0, 0, 0, 0, 0}},
      {0.5, {0x80, 0, 0, 0, 0, 0}},    {-2, {0x82, 0, 0, 0, 0, 0x80}},
      {3.5, {0x82, 0, 0, 0, 0, 0x60}}, {10, {0x84, 0, 0, 0, 0, 0x20}},
      {200, {0x88, 0, 0, 0, 0, 0x48}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toReal48(c.value), c.bytes) << c.value;
    EXPECT_EQ(fromReal48(c.bytes), c.value) << c.value;
  }
  // Fifteen significant digits survive with the 39-bit fraction's precision.
  for (double v : {0.1, 123456789012345.0, -0.3333333333, 1e-10}) {
    // The tolerance is a share of the value, about 2e-12 of it. A fixed one that suits
    // 123456789012345 would let any result pass for 1e-10.
    EXPECT_NEAR(fromReal48(toReal48(v)), v, std::fabs(v) * std::ldexp(1.0, -39)) << v;
  }
  // Beyond the range: the largest magnitude, or zero.
  EXPECT_EQ(toReal48(1e300)[0], 0xFF);
  EXPECT_EQ(toReal48(1e-300)[0], 0);
}

TEST_F(CalcDialogTest, RoundTripInTheMiddleOfACalculation) {
  for (char k : std::string("200+10")) {
    display->processKey(static_cast<uint8_t>(k));
  }
  MemoryStream s;
  CalcDialog* loaded = roundTrip(dialog, &s);
  ASSERT_NE(loaded, nullptr);
  auto* d = dynamic_cast<CalcDisplay*>(loaded->current);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->status, CalcValid);
  EXPECT_EQ(d->number, "10");
  EXPECT_EQ(d->pendingOperator, '+');
  EXPECT_EQ(d->operand, 200);
  EXPECT_EQ(loaded->subviewCount(), 22); // the frame, twenty buttons, the display
  // The old dialog goes before the loaded one takes its place, and both fixture pointers are set
  // anew, because display pointed into the destroyed dialog.
  dialog->destroy();
  dialog = open(loaded);
  display = d;
  // The percent needs the operand 200 and the pending + from the record: 200 + 20 = 220.
  press("%");
  EXPECT_EQ(shown(*display), "220");
}

// The display's 25-byte block after the View's 22 bytes: status, number, sign,
// operator, operand.
TEST(CalcDisplayStore, BlockLayout) {
  CalcDisplay d(Rect(3, 2, 21, 3));
  for (char k : std::string("200+1.5_")) {
    d.processKey(static_cast<uint8_t>(k));
  }
  MemoryStream s;
  d.store(s);
  // Skips the part written by the View base, so that only the display's own bytes are compared.
  const std::vector<uint8_t> block(s.bytes().begin() + 22, s.bytes().end());
  const std::vector<uint8_t> expected = {
      0x01,                                                             // valid
      0x03, '1',  '.',  '5',  0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // number
      '-',  '+',                                                        // sign, operator
      0x88, 0x00, 0x00, 0x00, 0x00, 0x48,                               // 200
  };
  EXPECT_EQ(block, expected);
}

TEST(CalcDisplayStore, StatesTheDisplayCannotBeInAreRefused) {
  struct Case {
    const char* name;
    uint8_t status, length, sign, op;
  };
  const Case cases[] = {
      {"status 3", 3, 1, ' ', '='},         {"number longer than 15", 1, 16, ' ', '='},
      {"empty number", 1, 0, ' ', '='},     {"sign neither blank nor minus", 1, 1, '+', '='},
      {"unknown operator", 1, 1, ' ', 'x'},
  };
  for (const Case& c : cases) {
    MemoryStream s;
    // A plain View writes the base part, and the display's block follows by hand with one field
    // out of range per case.
    View(Rect(0, 0, 18, 1)).store(s);
    s.writeU8(c.status);
    s.writeU8(c.length);
    const char digits[15] = {'7', '7', '7', '7', '7', '7', '7', '7',
                             '7', '7', '7', '7', '7', '7', '7'};
    // Fifteen bytes are written whatever the length byte claims, so the record is never short and
    // the refusal comes from the bad field alone.
    s.write(digits, sizeof digits);
    s.writeU8(c.sign);
    s.writeU8(c.op);
    const std::array<uint8_t, 6> zero{};
    s.write(zero.data(), zero.size());
    s.seek(0);
    // The constructor reports a bad record through the stream's status, so the object still exists
    // after a refusal.
    CalcDisplay loaded(s);
    EXPECT_EQ(s.status, StreamInvalidData) << c.name;
  }
}

TEST_F(CalcDialogTest, EveryCutRecordIsRefused) { expectEveryCutRefused(dialog); }

} // namespace
} // namespace qv::test
