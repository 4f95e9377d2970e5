// The pocket calculator: a modeless dialog with twenty one-character buttons and
// a one-line display. The display holds the whole state and does the work; it
// takes characters from the keyboard and from the buttons, which all broadcast
// one command (100) and are told apart by their titles.
//
// Results are shown with at most 15 characters; a division by zero or a result
// with more than 15 digits before the point is the error state, left only by "C".
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <quillview/dialogs/Dialog.h>

namespace qv {

class Stream;

// Broadcast by every calculator button; info is the button.
constexpr uint16_t CalcButtonCmd = 100;
constexpr size_t MaxCalcDigits = 15;

// The states of the display.
constexpr uint8_t CalcFirst = 0; // the next digit starts a new number
constexpr uint8_t CalcValid = 1; // a number is being typed
constexpr uint8_t CalcError = 2;

// The 6-byte real of the stored form: exponent (bias 129, 0 = zero), then a
// 39-bit fraction with an implied leading 1, least significant byte first, the
// top bit of the last byte the sign. Values beyond its range are stored as its
// largest magnitude; values too small for it as zero.
std::array<uint8_t, 6> toReal48(double value);
double fromReal48(const std::array<uint8_t, 6>& bytes);

class CalcDisplay : public View {
public:
  // Selectable; takes only key presses and broadcasts; cleared.
  explicit CalcDisplay(const Rect& bounds);
  // The View's stored form, then status, number (16 bytes), sign, operator and
  // operand. A state the display cannot be in puts the stream into StreamInvalidData.
  explicit CalcDisplay(Stream& s);

  void draw() override;
  // Entry 19 of the dialog's palette.
  Palette palette() const override;
  void onEvent(Event& e) override;
  void store(Stream& s) const override;

  // One key of the calculator: a digit, ".", backspace or Esc, "_" or 241 (sign),
  // an operator "+-*/=%" or carriage return, or "C"; anything else does nothing.
  void processKey(uint8_t key);
  void clear();

  uint8_t status = CalcFirst;
  std::string number;       // digits without the sign, at most 15 characters
  char sign = ' ';          // ' ' or '-'
  char pendingOperator = 0; // one of + - * / % = or 13
  double operand = 0;

private:
  void startEntry();
  void showError();
  void showResult(double r);
  // Shows the pending operator applied to the operand and the number shown; with
  // `percent` that number is a percentage (of the operand, for + and -).
  void calculate(bool percent);
  double displayValue() const;
};

class CalcDialog : public Dialog {
public:
  // (5,3)-(29,18), "Calculator", first click; the twenty buttons and the display.
  CalcDialog();
  explicit CalcDialog(Stream& s) : Dialog(s) {}

  // Always the keypad's own size: a desktop made smaller than the calculator must
  // not cut it, since it never grows back (grow mode 0).
  void sizeRange(Point& min, Point& max) override;
};

// Registers CalcDisplay (10040) and CalcDialog (10041); later calls do nothing.
void registerCalculator();

} // namespace qv
