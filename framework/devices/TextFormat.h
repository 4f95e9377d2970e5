// The one formatting routine of the system: a pattern with "%" directives and a
// list of parameter items becomes a string of at most 255 characters. Also the
// writer of messages shown before or after the screen is in use.
//
// Directive grammar: "%", then optionally "0" (zero fill, also the first width
// digit) or "-" (left-aligned), then optional width digits, then "#" (select
// the parameter whose number the width gives, write nothing) or a conversion letter: c, s, d, x
// (upper or lower case); any other letter writes nothing. Every conversion
// consumes one item. "%%" writes "%"; a "%" at the end of the pattern is dropped.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace qv {

constexpr size_t MaxFormattedLength = 255;

// One 32-bit parameter item: a number, a character or a reference to a string
// (none allowed, which shows as an empty text). The item does not own the string.
class FormatArg {
public:
  enum class Kind : uint8_t { Number, Character, String };

  constexpr FormatArg() = default;
  template <std::integral T>
  requires(!std::same_as<T, char> && !std::same_as<T, bool>) constexpr FormatArg(T number)
      : number_(static_cast<int32_t>(number)) {}
  constexpr FormatArg(char c) : kind_(Kind::Character), number_(static_cast<uint8_t>(c)) {}
  constexpr FormatArg(const std::string* s) : kind_(Kind::String), string_(s) {}
  constexpr FormatArg(std::nullptr_t) : kind_(Kind::String) {}

  constexpr Kind kind() const { return kind_; }
  // The item's 32 bits as a number; a string reference reads as 0.
  constexpr int32_t number() const { return kind_ == Kind::String ? 0 : number_; }
  // The referenced string; none for a number, a character or a none reference.
  constexpr const std::string* string() const { return kind_ == Kind::String ? string_ : nullptr; }

private:
  Kind kind_ = Kind::Number;
  int32_t number_ = 0;
  const std::string* string_ = nullptr;
};

// Formats `pattern` with `params` into `result`. The result stops growing at 255
// characters. A directive that reaches past the last item reads it as the number 0.
void formatText(std::string& result, std::string_view pattern, std::span<const FormatArg> params);
// The same, answering the result.
std::string formatText(std::string_view pattern, std::span<const FormatArg> params);
inline std::string formatText(std::string_view pattern, std::initializer_list<FormatArg> params) {
  return formatText(pattern, std::span<const FormatArg>(params.begin(), params.size()));
}

// Writes the characters of `s` to standard output, no line end added. Characters
// 0x80 and up go out as the UTF-8 of their code page 437 glyphs.
void printText(std::string_view s);

} // namespace qv
