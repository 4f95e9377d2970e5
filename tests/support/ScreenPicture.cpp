/*
 * Turns a rectangle of the headless screen into rows of text or of attribute letters and checks
 * them against the rows a test expects. Both kinds of check end in one comparison, which stops at
 * the first difference and puts both pictures in its message. The matching functions hand back an
 * assertion result, while the expecting ones record a failure that lets the test go on.
 */
#include "support/ScreenPicture.h"

#include <algorithm>
#include <sstream>

#include <quillview/devices/host/CodePage437.h>
#include <quillview/devices/host/TextRule.h>

namespace qv::test {
namespace {

// An empty area means the whole screen; another is clipped to it, so the loops over it read only
// cells that exist. On an 80 x 25 screen, (70, 20, 90, 30) becomes (70, 20, 80, 25), the right and
// bottom edges being exclusive.
Rect wholeOr(const HeadlessHost& host, Rect area) {
  const Rect screen(0, 0, host.width(), host.height());
  if (area.empty()) {
    return screen;
  }
  area.intersect(screen);
  return area;
}

// Splits UTF-8 text into one string a character.
std::vector<std::string> characters(const std::string& row) {
  std::vector<std::string> out;
  for (size_t i = 0; i < row.size();) {
    size_t n = 1;
    const auto lead = static_cast<uint8_t>(row[i]);
    // The lead byte gives the length: 0xE2 starts a three-byte character. A byte below 0xC0 counts
    // as one, even a stray continuation byte, so the loop moves on whatever the input.
    if (lead >= 0xF0) {
      n = 4;
    } else if (lead >= 0xE0) {
      n = 3;
    } else if (lead >= 0xC0) {
      n = 2;
    }
    out.push_back(row.substr(i, n));
    i += n;
  }
  return out;
}

std::string describeCell(const std::string& glyph) { return "'" + glyph + "'"; }

// Both pictures, quoted, the differing row marked with a caret under its column.
std::string picture(const char* title, const std::vector<std::string>& rows, int badRow,
                    int badColumn) {
  std::ostringstream out;
  out << title << ":\n";
  for (size_t y = 0; y < rows.size(); ++y) {
    out << (static_cast<int>(y) == badRow ? ">" : " ");
    // The width applies to the next output only, so it is set again for each row.
    out.width(3);
    out << y << " \"" << rows[y] << "\"\n";
    if (static_cast<int>(y) == badRow && badColumn >= 0) {
      // Six spaces match what precedes the text above: the marker, three places for the row
      // number, a space and the quote.
      out << "      " << std::string(static_cast<size_t>(badColumn), ' ') << "^\n";
    }
  }
  return out.str();
}

::testing::AssertionResult compare(const std::vector<std::string>& actual,
                                   const std::vector<std::string>& expected,
                                   const std::string& what) {
  // Going to the longer of the two lets a row that one side lacks be compared as an empty one.
  const size_t rows = std::max(actual.size(), expected.size());
  for (size_t y = 0; y < rows; ++y) {
    const std::vector<std::string> a =
        y < actual.size() ? characters(actual[y]) : std::vector<std::string>();
    const std::vector<std::string> e =
        y < expected.size() ? characters(expected[y]) : std::vector<std::string>();
    const size_t columns = std::max(a.size(), e.size());
    for (size_t x = 0; x < columns; ++x) {
      // A row that ends early differs at its first absent column, so trailing spaces count.
      // Columns here are characters, not bytes.
      if (x >= a.size() || x >= e.size() || a[x] != e[x]) {
        std::ostringstream msg;
        msg << what << " differs at row " << y << ", column " << x << ": expected "
            << (x < e.size() ? describeCell(e[x]) : std::string("end of row")) << ", actual "
            << (x < a.size() ? describeCell(a[x]) : std::string("end of row"));
        if (y >= expected.size() || y >= actual.size()) {
          msg << " (expected " << expected.size() << " rows, actual " << actual.size() << ")";
        }
        msg << "\n"
            << picture("expected", expected, static_cast<int>(y), static_cast<int>(x))
            << picture("actual", actual, static_cast<int>(y), static_cast<int>(x));
        return ::testing::AssertionFailure() << msg.str();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

} // namespace

// The rows start at the area's corner, so row 0 of a mismatch is the area's top row. A row holding
// wide clusters can have fewer characters than the area has cells.
std::vector<std::string> screenRows(const HeadlessHost& host, Rect area) {
  area = wholeOr(host, area);
  std::vector<std::string> rows;
  for (int y = area.a.y; y < area.b.y; ++y) {
    std::string row;
    for (int x = area.a.x; x < area.b.x; ++x) {
      // A wide cluster is its text once; the right half adds nothing, except at
      // the area's left edge, where it stands for the half that is in the area.
      const Cell c = host.cell(x, y);
      if (x == area.a.x && cellIsContinuation(c)) {
        row += ' ';
      } else {
        text::appendCellText(row, c);
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

::testing::AssertionResult screenMatches(const HeadlessHost& host,
                                         const std::vector<std::string>& expected, Rect area) {
  return compare(screenRows(host, area), expected, "screen");
}

::testing::AssertionResult attributesMatch(const HeadlessHost& host,
                                           const std::vector<std::string>& expected,
                                           const AttributeLegend& legend, Rect area) {
  area = wholeOr(host, area);
  // The actual picture uses the legend's letters where an attribute has one, else
  // '#', so the difference reads in the test's terms; the hex values follow it.
  std::vector<std::string> actual;
  for (int y = area.a.y; y < area.b.y; ++y) {
    const size_t row = static_cast<size_t>(y - area.a.y);
    // Expected attributes are indexed by byte, one for each cell, so they must be single-byte
    // characters.
    const std::string e = row < expected.size() ? expected[row] : std::string();
    std::string a;
    for (int x = area.a.x; x < area.b.x; ++x) {
      const auto attr = cellAttribute(host.cell(x, y));
      const size_t column = static_cast<size_t>(x - area.a.x);
      const char want = column < e.size() ? e[column] : '\0';
      const auto wanted = legend.find(want);
      // The wanted letter is echoed when it fits, so two letters with the same attribute don't
      // clash in the comparison. A character the legend lacks accepts any attribute, as '?' does.
      // Past the end of the expected row nothing is wanted, and the cell's own letter shows up as
      // the difference.
      if (want != '\0' && (want == '?' || wanted == legend.end() || wanted->second == attr)) {
        a.push_back(want);
        continue;
      }
      char letter = 0;
      // With several letters for one attribute, the first in the legend's order is shown.
      for (const auto& [l, value] : legend) {
        if (value == attr) {
          letter = l;
          break;
        }
      }
      if (letter != 0) {
        a.push_back(letter);
      } else {
        a.push_back('#');
      }
    }
    actual.push_back(std::move(a));
  }
  auto result = compare(actual, expected, "attributes");
  if (!result) {
    result << "actual attributes in hex:\n";
    const std::vector<std::string> hexRows = host.attributes();
    for (int y = area.a.y; y < area.b.y; ++y) {
      // These rows cover the whole screen with two digits a cell, so an area 5 wide from column 10
      // takes 10 digits from offset 20. The row number printed is the screen's, not the area's.
      result << "  " << y << " "
             << hexRows[static_cast<size_t>(y)].substr(static_cast<size_t>(area.a.x) * 2,
                                                       static_cast<size_t>(area.width()) * 2)
             << "\n";
    }
  }
  return result;
}

void expectScreen(const HeadlessHost& host, const std::vector<std::string>& expected, Rect area,
                  std::source_location where) {
  if (auto result = screenMatches(host, expected, area); !result) {
    // Reported at the location passed in, so the failure points at the check in the test and not
    // at this helper.
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << result.message();
  }
}

void expectAttributes(const HeadlessHost& host, const std::vector<std::string>& expected,
                      const AttributeLegend& legend, Rect area, std::source_location where) {
  if (auto result = attributesMatch(host, expected, legend, area); !result) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << result.message();
  }
}

} // namespace qv::test
