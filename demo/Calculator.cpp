/*
 * Works as a pocket calculator whose display view does the arithmetic. Keys and button broadcasts
 * both end in CalcDisplay::processKey, which edits the number as text or, on an operator, applies
 * the pending one through calculate and showResult. The state is the status, the text, its sign,
 * the pending operator and the left operand; an operator takes effect only when the next one
 * arrives, so 2 + 3 = adds at the equals sign. The same state goes to a stream, with the operand
 * as a 6-byte real.
 */
#include "Calculator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <quillview/dialogs/Button.h>
#include <quillview/objects/Stream.h>
#include <quillview/objects/TypeIds.h>

namespace qv {

namespace {

constexpr uint8_t DisplayPalette[] = {19};
// The button titles, in button order: 27 is drawn as a left arrow, 241 as plus-minus.
constexpr std::string_view KeySet = "C\x1B%\xF1"
                                    "789/456*123-0.=+";
constexpr uint8_t CarriageReturn = 13;
constexpr uint8_t Backspace = 8;
constexpr uint8_t Escape = 27;
constexpr uint8_t PlusMinus = 241;
// "%.10f" of a value with more than 15 digits before the point is longer than this.
constexpr size_t MaxResultText = 26;
constexpr int FractionBits = 39;

bool isOperatorKey(uint8_t k) {
  return k == '+' || k == '-' || k == '*' || k == '/' || k == '=' || k == '%' ||
         k == CarriageReturn;
}

uint8_t upperCase(uint8_t k) { return k >= 'a' && k <= 'z' ? static_cast<uint8_t>(k - 32) : k; }

} // namespace

// Splits the value into a power of two and a fraction of 39 bits. For 10, frexp gives 0.625 and 4:
// the exponent byte is 132 and the fraction 0.25 * 2^39, so the last byte is 0x20, or 0xA0 for
// -10. Zero and NaN give six zero bytes.
std::array<uint8_t, 6> toReal48(double value) {
  std::array<uint8_t, 6> bytes{};
  if (value == 0 || std::isnan(value)) {
    return bytes;
  }
  const bool negative = std::signbit(value);
  int exponent = 0;
  const double mantissa = std::frexp(std::fabs(value), &exponent); // [0.5, 1)
  int biased = exponent + 128;
  uint64_t fraction =
      std::isinf(value)
          ? 0
          : static_cast<uint64_t>(std::llround(std::ldexp(2 * mantissa - 1, FractionBits)));
  if (fraction >> FractionBits != 0) { // rounded up to the next power of two
    fraction = 0;
    ++biased;
  }
  if (biased < 1) {
    return bytes;
  }
  if (biased > 255 || std::isinf(value)) {
    biased = 255;
    fraction = (uint64_t{1} << FractionBits) - 1;
  }
  bytes[0] = static_cast<uint8_t>(biased);
  for (size_t i = 1; i <= 5; ++i) {
    bytes[i] = static_cast<uint8_t>(fraction >> (8 * (i - 1)));
  }
  bytes[5] = static_cast<uint8_t>((bytes[5] & 0x7F) | (negative ? 0x80 : 0));
  return bytes;
}

// Undoes toReal48: exponent byte 132 and fraction 0.25 give 1.25 * 2^3 = 10. A zero exponent byte
// means zero whatever the rest holds.
double fromReal48(const std::array<uint8_t, 6>& bytes) {
  if (bytes[0] == 0) {
    return 0;
  }
  uint64_t fraction = bytes[5] & 0x7Fu;
  for (size_t i = 4; i >= 1; --i) {
    fraction = (fraction << 8) | bytes[i];
  }
  const double magnitude =
      std::ldexp(1 + std::ldexp(static_cast<double>(fraction), -FractionBits), bytes[0] - 129);
  return (bytes[5] & 0x80) != 0 ? -magnitude : magnitude;
}

CalcDisplay::CalcDisplay(const Rect& bounds) : View(bounds) {
  options |= Selectable;
  eventMask = KeyPress | BroadcastEvent;
  // Sets the number to "0" and the operator to '=', which a stored display needs: the loading
  // constructor rejects an empty number and an operator of 0.
  clear();
}

CalcDisplay::CalcDisplay(Stream& s) : View(s) {
  status = s.readU8();
  const uint8_t length = s.readU8();
  char digits[MaxCalcDigits] = {};
  s.read(digits, sizeof digits);
  // The length is clamped to the 15 bytes read before the checks below, so a bad length cannot
  // read past the array.
  number.assign(digits, std::min<size_t>(length, MaxCalcDigits));
  sign = static_cast<char>(s.readU8());
  pendingOperator = static_cast<char>(s.readU8());
  std::array<uint8_t, 6> real{};
  s.read(real.data(), real.size());
  operand = fromReal48(real);
  if (!s.ok()) {
    return;
  }
  if (status > CalcError || length > MaxCalcDigits || number.empty() ||
      (sign != ' ' && sign != '-') || !isOperatorKey(static_cast<uint8_t>(pendingOperator))) {
    s.invalidData(status > CalcError ? status : length);
  }
}

void CalcDisplay::store(Stream& s) const {
  View::store(s);
  s.writeU8(status);
  char digits[MaxCalcDigits] = {};
  const size_t length = std::min(number.size(), MaxCalcDigits);
  number.copy(digits, length);
  s.writeU8(static_cast<uint8_t>(length));
  s.write(digits, sizeof digits);
  s.writeU8(static_cast<uint8_t>(sign));
  s.writeU8(static_cast<uint8_t>(pendingOperator));
  const std::array<uint8_t, 6> real = toReal48(operand);
  s.write(real.data(), real.size());
}

Palette CalcDisplay::palette() const { return Palette(DisplayPalette); }

void CalcDisplay::clear() {
  status = CalcFirst;
  number = "0";
  sign = ' ';
  pendingOperator = '=';
}

// Starts a new number only after a result or an operator; while one is being typed it leaves the
// text alone, so each editing key can call it first.
void CalcDisplay::startEntry() {
  if (status == CalcFirst) {
    status = CalcValid;
    number = "0";
    sign = ' ';
  }
}

void CalcDisplay::showError() {
  status = CalcError;
  number = "Error";
  sign = ' ';
}

void CalcDisplay::showResult(double r) {
  if (!std::isfinite(r)) {
    showError();
    return;
  }
  const int length = std::snprintf(nullptr, 0, "%.10f", r);
  std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
  std::snprintf(text.data(), text.size() + 1, "%.10f", r);
  sign = ' ';
  if (!text.empty() && text[0] == '-') {
    text.erase(0, 1);
    sign = '-';
  }
  if (text.size() > MaxResultText) {
    showError();
    return;
  }
  // Ten decimals are printed every time, so the point stops this loop: 100.0000000000 becomes
  // "100." and then "100", and 12.5000000000 becomes "12.5".
  while (!text.empty() && text.back() == '0') {
    text.pop_back();
  }
  if (!text.empty() && text.back() == '.') {
    text.pop_back();
  }
  if (text.empty()) {
    text = "0";
  }
  number = text.substr(0, MaxCalcDigits);
  // A result that rounds to zero is shown as an unsigned zero.
  if (number == "0") {
    sign = ' ';
  }
}

double CalcDisplay::displayValue() const {
  const std::string text = (sign == '-' ? "-" : "") + number;
  return std::strtod(text.c_str(), nullptr);
}

void CalcDisplay::processKey(uint8_t key) {
  uint8_t k = upperCase(key);
  // In the error state every key but C becomes a space, which no branch below handles.
  if (status == CalcError && k != 'C') {
    k = ' ';
  }
  if (k >= '0' && k <= '9') {
    startEntry();
    // A lone zero gives way to the digit, so 0 then 7 reads 7, while "0." keeps its zero.
    if (number == "0") {
      number.clear();
    }
    if (number.size() < MaxCalcDigits) {
      number += static_cast<char>(k);
    }
  } else if (k == '.') {
    startEntry();
    if (number.find('.') == std::string::npos && number.size() < MaxCalcDigits) {
      number += '.';
    }
  } else if (k == Backspace || k == Escape) {
    startEntry();
    if (number.size() <= 1) {
      number = "0";
    } else {
      number.pop_back();
    }
  } else if (k == '_' || k == PlusMinus) {
    sign = sign == ' ' ? '-' : ' ';
  } else if (isOperatorKey(k)) {
    // Only a typed number triggers the calculation, so 5 + * just replaces the pending plus.
    if (status == CalcValid) {
      // Set before calculate, which may end in CalcError; set afterwards it would wipe out that
      // state.
      status = CalcFirst;
      calculate(k == '%');
    }
    pendingOperator = static_cast<char>(k);
    operand = displayValue();
  } else if (k == 'C') {
    clear();
  }
  refresh();
}

// 200 + 10 % turns 10 into 20 and shows 220; 200 * 10 % uses 0.1 and shows 20. After '=', '%' or
// carriage return there is nothing to apply, so the number stays as typed.
void CalcDisplay::calculate(bool percent) {
  double r = displayValue();
  if (percent) {
    if (pendingOperator == '+' || pendingOperator == '-') {
      r = operand * r / 100;
    } else if (pendingOperator == '*' || pendingOperator == '/') {
      r = r / 100;
    }
  }
  switch (pendingOperator) {
  case '+': showResult(operand + r); break;
  case '-': showResult(operand - r); break;
  case '*': showResult(operand * r); break;
  case '/':
    if (r == 0) {
      showError();
    } else {
      showResult(operand / r);
    }
    break;
  default: break;
  }
}

void CalcDisplay::draw() {
  const uint8_t colour = mapColour(1);
  const int w = size.x;
  // Right-aligned with one blank cell at the end: at 18 wide, a 3-digit number has its sign in
  // column 13 and its digits in 14 to 16.
  const int p = w - static_cast<int>(number.size()) - 2;
  DrawBuffer line;
  line.putRepeated(0, ' ', colour, static_cast<uint16_t>(w));
  line.putChar(p, static_cast<uint8_t>(sign));
  line.putString(p + 1, number, 0);
  writeCells(0, 0, w, 1, line);
}

void CalcDisplay::onEvent(Event& e) {
  View::onEvent(e);
  if (e.what == KeyPress) {
    processKey(e.charCode());
    consumeEvent(e);
  } else if (e.what == BroadcastEvent && e.message.command == CalcButtonCmd) {
    const auto* button = dynamic_cast<const Button*>(static_cast<View*>(e.message.infoPtr));
    if (button != nullptr && !button->title.empty()) {
      processKey(static_cast<uint8_t>(button->title[0]));
    }
    consumeEvent(e);
  }
}

CalcDialog::CalcDialog() : Dialog(Rect(5, 3, 29, 18), "Calculator") {
  options |= FirstClick;
  for (int i = 0; i < 20; ++i) {
    const int x = (i % 4) * 5 + 2;
    const int y = (i / 4) * 2 + 4;
    auto* button = new Button(Rect(x, y, x + 5, y + 2), KeySet.substr(static_cast<size_t>(i), 1),
                              CalcButtonCmd, BroadcastOnPress);
    // The buttons cannot take the focus, so key presses keep going to the display.
    button->options &= static_cast<uint16_t>(~Selectable);
    addSubview(button);
  }
  addSubview(new CalcDisplay(Rect(3, 2, 21, 3)));
}

void CalcDialog::sizeRange(Point& min, Point& max) {
  min = Point(24, 15);
  max = min;
}

void registerCalculator() {
  static StreamRegistration records[] = {
      registrationFor<CalcDisplay>(CalcDisplayTypeId),
      registrationFor<CalcDialog>(CalcDialogTypeId),
  };
  registerTypes(records);
}

} // namespace qv
