#pragma once
// Compares a rendered image with tests/swf/golden/NAME.png;
// GLINTREX_UPDATE_GOLDEN=1 rewrites the image instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestImage.h"

namespace swf::test {

inline void ExpectGolden(const Image& actual, const std::string& name, int tolerance = 2) {
  std::string path = std::string(GLINTREX_SWF_TEST_DIR) + "/golden/" + name + ".png";
  const char* update = std::getenv("GLINTREX_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(SavePng(actual, path)) << path;
    return;
  }
  Image expected = LoadPng(path);
  ASSERT_FALSE(expected.Empty()) << "missing " << path << " (GLINTREX_UPDATE_GOLDEN=1 writes it)";
  Diff d = Compare(expected, actual, tolerance);
  ASSERT_TRUE(d.sizeMatches);
  EXPECT_EQ(d.outliers, 0u) << name << ": largest difference " << d.maxDiff;
  if (d.outliers) SavePng(actual, ::testing::TempDir() + name + ".actual.png");
}

}  // namespace swf::test
