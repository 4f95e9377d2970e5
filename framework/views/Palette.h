// A palette: a row of colour indexes that maps a view's colour index i
// (counted from 1) to an index of its owner's palette; at the root of the tree
// the entries are screen attributes. A Palette only refers to entries kept
// elsewhere (usually a constant array of the view class, or the application's
// table that the colour dialog edits); it never owns or copies them.
// A default-made Palette is "none": the view passes indexes on unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv {

class Palette {
public:
  // None.
  constexpr Palette() = default;
  constexpr Palette(const uint8_t* entries, size_t length) : entries_(entries), length_(length) {}
  template <size_t N>
  constexpr Palette(const uint8_t (&entries)[N]) : entries_(entries), length_(N) {}
  template <size_t N>
  constexpr Palette(const std::array<uint8_t, N>& entries) : entries_(entries.data()), length_(N) {}
  // The characters of `entries` read as bytes; the text must outlive the palette.
  explicit Palette(std::string_view entries)
      : entries_(reinterpret_cast<const uint8_t*>(entries.data())), length_(entries.size()) {}

  constexpr bool isNone() const { return entries_ == nullptr; }
  constexpr size_t length() const { return length_; }
  // Entry `index`, counted from 1; 0 for an index outside 1..length().
  constexpr uint8_t operator[](size_t index) const {
    return index >= 1 && index <= length_ ? entries_[index - 1] : 0;
  }
  constexpr const uint8_t* data() const { return entries_; }

private:
  const uint8_t* entries_ = nullptr;
  size_t length_ = 0;
};

} // namespace qv
