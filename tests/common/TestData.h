/*
 * Builds Data.dat text from a table of default line values, letting tests override single lines by
 * number, cut the file short with count, or change the line ending.
 */
#pragma once
// A valid Data.dat to start from; tests change single lines.
#include <map>
#include <string>

namespace test_data {

inline std::string DataText(const std::map<int, std::string>& changes = {}, int count = 50,
                            const std::string& eol = "\r\n") {
  std::map<int, std::string> lines = {
      {1, "Ocean"},  {2, "OceanSection"}, {3, "Press F12"}, {4, "www.example.com"}, {5, "Web"},
      {6, "me@example.com"}, {7, "Mail"}, {9, "True"},   {11, "255"}, {12, "0"},  {13, "0"},
      {14, "0"},     {15, "255"},  {16, "0"},  {17, "0"},  {18, "0"},  {19, "0"},  {20, "255"},
      {21, "True"},  {23, "3"},    {24, "2"},  {25, "True"}, {26, "True"}, {28, "FILE"},
      {29, "0"},     {30, "1"},    {31, "30"}, {32, "1"},  {33, "2"},  {34, "-1"},
      {39, "http://example.com/f12"}, {49, "1234"},
  };
  for (const auto& [n, text] : changes) lines[n] = text;
  std::string out;
  // Lines run from 1 to count; numbers absent from the table come out empty, and overrides past
  // count are dropped.
  for (int n = 1; n <= count; ++n) out += (lines.count(n) ? lines[n] : std::string()) + eol;
  return out;
}

}  // namespace test_data
