// Points and rectangles in character cells. A rectangle's top-left corner is
// inclusive and its bottom-right corner exclusive; grow and intersect collapse
// an empty result to (0,0,0,0) so emptiness has a single representation.
#pragma once

#include <cstdint>

namespace qv {

struct Point {
  int16_t x = 0;
  int16_t y = 0;

  constexpr Point() = default;
  constexpr Point(int x0, int y0) : x(static_cast<int16_t>(x0)), y(static_cast<int16_t>(y0)) {}

  constexpr Point operator+(Point other) const { return {x + other.x, y + other.y}; }
  constexpr Point operator-(Point other) const { return {x - other.x, y - other.y}; }
  constexpr Point& operator+=(Point other) { return *this = *this + other; }
  constexpr Point& operator-=(Point other) { return *this = *this - other; }
  constexpr bool operator==(const Point&) const = default;
};

struct Rect {
  Point a;
  Point b;

  constexpr Rect() = default;
  constexpr Rect(int ax, int ay, int bx, int by) : a(ax, ay), b(bx, by) {}
  constexpr Rect(Point topLeft, Point bottomRight) : a(topLeft), b(bottomRight) {}

  constexpr void assign(int ax, int ay, int bx, int by) { *this = Rect(ax, ay, bx, by); }
  constexpr void move(int dx, int dy) {
    a = {a.x + dx, a.y + dy};
    b = {b.x + dx, b.y + dy};
  }
  // A - d, B + d; an empty result becomes (0,0,0,0).
  constexpr void grow(int dx, int dy) {
    a = {a.x - dx, a.y - dy};
    b = {b.x + dx, b.y + dy};
    normalizeEmpty();
  }
  // The overlap of both; an empty overlap becomes (0,0,0,0).
  constexpr void intersect(const Rect& r) {
    a = {a.x > r.a.x ? a.x : r.a.x, a.y > r.a.y ? a.y : r.a.y};
    b = {b.x < r.b.x ? b.x : r.b.x, b.y < r.b.y ? b.y : r.b.y};
    normalizeEmpty();
  }
  // The smallest rectangle holding both; never collapsed.
  constexpr void unite(const Rect& r) {
    a = {a.x < r.a.x ? a.x : r.a.x, a.y < r.a.y ? a.y : r.a.y};
    b = {b.x > r.b.x ? b.x : r.b.x, b.y > r.b.y ? b.y : r.b.y};
  }
  constexpr bool contains(Point p) const {
    return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y;
  }
  constexpr bool empty() const { return a.x >= b.x || a.y >= b.y; }
  constexpr int width() const { return b.x - a.x; }
  constexpr int height() const { return b.y - a.y; }
  constexpr bool operator==(const Rect&) const = default;

private:
  constexpr void normalizeEmpty() {
    if (empty()) {
      *this = Rect();
    }
  }
};

} // namespace qv
