// Screen pictures for tests: the headless screen compared with rows written as
// text, and its attributes with rows of legend letters. On a difference both
// pictures are printed row by row, quoted, with the first differing cell marked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <source_location>
#include <string>
#include <vector>

#include <quillview/devices/Geometry.h>
#include <quillview/devices/host/HeadlessHost.h>

namespace qv::test {

// Letter -> attribute, for attribute pictures.
using AttributeLegend = std::map<char, uint8_t>;

// The characters of `area` (default: the whole screen) against `expected`, one UTF-8
// row a screen row.
::testing::AssertionResult screenMatches(const HeadlessHost& host,
                                         const std::vector<std::string>& expected,
                                         Rect area = Rect());
// The attributes of `area` against rows of legend letters. A letter missing from the
// legend, or '?', matches any attribute.
::testing::AssertionResult attributesMatch(const HeadlessHost& host,
                                           const std::vector<std::string>& expected,
                                           const AttributeLegend& legend, Rect area = Rect());

// The rows of `area` as UTF-8 text (the whole screen when `area` is empty).
std::vector<std::string> screenRows(const HeadlessHost& host, Rect area = Rect());

void expectScreen(const HeadlessHost& host, const std::vector<std::string>& expected,
                  Rect area = Rect(), std::source_location where = std::source_location::current());
void expectAttributes(const HeadlessHost& host, const std::vector<std::string>& expected,
                      const AttributeLegend& legend, Rect area = Rect(),
                      std::source_location where = std::source_location::current());

} // namespace qv::test
