// Scores the engine against the reference corpus (reference screenshots and
// trace logs). conformance_baseline.txt lists every case that passed: a listed
// case that fails fails the test, so a new failure cannot hide behind a new
// pass; a case that newly passes is only reported, to be added to the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "TestImage.h"
#include "swf/Player.h"

namespace swf {
namespace {

namespace fs = std::filesystem;

// One pass condition for an image: tolerance is handed to test::Compare, and the image passes when
// the sizes match and the outlier count it reports is at most maxOutliers.
struct Check {
  int tolerance = 0;
  long maxOutliers = 0;
};

// One named reference image. RunCase uses base only when checks is empty; otherwise every entry of
// checks must pass.
struct Comparison {
  int trigger = 0;  // iteration number; 0 = after the last one
  Check base;
  std::vector<Check> checks;
  bool knownFailure = false;
};

// Settings read from a case's test.toml. A key that is absent keeps its default here: 1 frame,
// "high" quality, and no viewport override.
struct CaseSpec {
  // Set from num_frames or num_ticks. If both appear, the one written last wins.
  int frames = 1;
  std::string quality = "high";
  // Zero means RunCase uses the stage width or height instead.
  int viewportW = 0, viewportH = 0;
  bool logFetch = false;  // navigation requests go into the trace, as the reference logged them
  // Trace lines that are a number alone may differ from the reference by epsilon.
  bool bareNumbers = false;
  double epsilon = 0;
  // Keyed by comparison name. The name is also the stem of <name>.expected.png and the argument a
  // captureImage fscommand must carry.
  std::map<std::string, Comparison> comparisons;
};

// Strips only spaces, tabs and carriage returns, so "  a b\r" becomes "a b". An all-blank string
// gives "".
std::string Trim(std::string s) {
  auto b = s.find_first_not_of(" \t\r");
  auto e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Splits a dotted key, honouring quoted parts: image_comparisons."output.01".trigger
std::vector<std::string> KeyPath(const std::string& key) {
  // For image_comparisons."output.01".trigger this yields {image_comparisons, output.01, trigger}:
  // the quotes are dropped and the dot inside them is kept.
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  for (char c : key) {
    if (c == '"') quoted = !quoted;
    else if (c == '.' && !quoted) { out.push_back(Trim(cur)); cur.clear(); }
    else cur += c;
  }
  // The last part is pushed after the loop, so a key without a dot gives one element and an empty
  // key gives one empty element.
  out.push_back(Trim(cur));
  return out;
}

// A '#' between quotes is kept, so name = "a#b" # c becomes name = "a#b" followed by a space.
std::string StripComment(const std::string& line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '#' && !quoted) return line.substr(0, i);
  }
  return line;
}

// Value of `name = ...` inside an inline table text.
std::string InlineField(const std::string& table, const std::string& name) {
  // Braces become commas so the first and last fields split like the middle ones. For { width =
  // 200, height = 200 } and "width", the part " width = 200" yields 200.
  std::string body = table;
  std::replace(body.begin(), body.end(), '{', ',');
  std::replace(body.begin(), body.end(), '}', ',');
  std::stringstream ss(body);
  std::string part;
  while (std::getline(ss, part, ',')) {
    auto eq = part.find('=');
    if (eq == std::string::npos) continue;
    if (Trim(part.substr(0, eq)) == name) {
      std::string v = Trim(part.substr(eq + 1));
      if (v.size() >= 2 && v.front() == '"') v = v.substr(1, v.size() - 2);
      return v;
    }
  }
  // An absent field gives "", which callers treat as "keep the default".
  return "";
}

// The small part of TOML the corpus settings use.
CaseSpec ParseToml(const std::string& text) {
  CaseSpec spec;
  // Path of the current [header], put in front of every key read below it.
  std::vector<std::string> table;
  // Points into one comparison's checks vector. It stays valid because only a new [[...checks]]
  // header grows that vector, and that header also resets the pointer; std::map nodes do not move
  // on insert.
  Check* currentCheck = nullptr;
  std::stringstream in(text);
  std::string raw, line;
  while (std::getline(in, raw)) {
    // Comments are stripped per physical line before joining, and lines are joined without a
    // separator, so a '#' on one line never hides the next.
    line += StripComment(raw);
    // Inline tables may span lines: join until the braces balance.
    if (std::count(line.begin(), line.end(), '{') > std::count(line.begin(), line.end(), '}')) continue;
    std::string l = Trim(line);
    line.clear();
    if (l.empty()) continue;
    // Tested before the single-bracket form, because "[[" also starts with '['.
    // [[image_comparisons."output.01".checks]] gives a three-part path and appends a default
    // Check.
    if (l.rfind("[[", 0) == 0) {
      table = KeyPath(l.substr(2, l.find("]]") - 2));
      currentCheck = nullptr;
      if (table.size() == 3 && table[0] == "image_comparisons" && table[2] == "checks") {
        auto& c = spec.comparisons[table[1]];
        c.checks.emplace_back();
        currentCheck = &c.checks.back();
      }
      continue;
    }
    if (l[0] == '[') {
      table = KeyPath(l.substr(1, l.find(']') - 1));
      currentCheck = nullptr;
      // Indexing creates the comparison even if no keys follow, so it is still compared, with
      // tolerance 0 and 0 outliers allowed.
      if (table.size() == 2 && table[0] == "image_comparisons") spec.comparisons[table[1]];
      continue;
    }
    auto eq = l.find('=');
    // Lines without '=' are ignored. Keys that match no branch below are ignored too.
    if (eq == std::string::npos) continue;
    // Under [image_comparisons.output], "tolerance" becomes {image_comparisons, output,
    // tolerance}. That is the same shape a top-level image_comparisons."output.01".trigger
    // produces.
    std::vector<std::string> key = table;
    for (auto& k : KeyPath(l.substr(0, eq))) key.push_back(k);
    std::string value = Trim(l.substr(eq + 1));
    // atol reads a leading number and gives 0 for text that is not numeric.
    auto num = [&] { return std::atol(value.c_str()); };
    if (key.size() == 1 && (key[0] == "num_frames" || key[0] == "num_ticks")) {
      spec.frames = static_cast<int>(num());
    } else if (key.size() == 1 && key[0] == "log_fetch") {
      spec.logFetch = value == "true";
    } else if (key.size() == 3 && key[0] == "image_comparisons") {
      Comparison& c = spec.comparisons[key[1]];
      if (key[2] == "tolerance") c.base.tolerance = static_cast<int>(num());
      else if (key[2] == "max_outliers") c.base.maxOutliers = num();
      else if (key[2] == "trigger") c.trigger = value.find("last_frame") != std::string::npos ? 0 : static_cast<int>(num());
      else if (key[2] == "known_failure") c.knownFailure = value == "true";
    } else if (key.size() == 4 && key[2] == "checks" && currentCheck) {
      if (key[3] == "tolerance") currentCheck->tolerance = static_cast<int>(num());
      else if (key[3] == "max_outliers") currentCheck->maxOutliers = num();
    } else if (key.size() == 2 && key[0] == "approximations" && key[1] == "bare_numbers") {
      spec.bareNumbers = value == "true";
    } else if (key.size() == 2 && key[0] == "approximations" && key[1] == "epsilon") {
      spec.epsilon = std::strtod(value.c_str(), nullptr);
    } else if (key.size() == 2 && key[0] == "player_options" && key[1] == "with_renderer") {
      // Only quality is read from this inline table. If it is absent, "high" stays.
      std::string q = InlineField(value, "quality");
      if (!q.empty()) spec.quality = q;
    } else if (key.size() == 2 && key[0] == "player_options" && key[1] == "viewport_dimensions") {
      // A missing width or height parses as 0, which keeps the stage size for that axis.
      spec.viewportW = std::atoi(InlineField(value, "width").c_str());
      spec.viewportH = std::atoi(InlineField(value, "height").c_str());
    }
  }
  return spec;
}

TEST(ConformanceToml, ReadsTheFieldsTheCorpusUses) {
  CaseSpec s = ParseToml(R"(num_ticks = 10
image_comparisons."output.01".trigger = 1
[image_comparisons.output]
tolerance = 3 # comment
max_outliers = 20
[[image_comparisons."output.01".checks]]
tolerance = 20
max_outliers = 5000
[[image_comparisons."output.01".checks]]
tolerance = 130
[player_options]
with_renderer = { optional = false,
  quality = "low" }
viewport_dimensions = { width = 200, height = 200, scale_factor = 1 }
[approximations]
bare_numbers = true
epsilon = 0.051
)");
  EXPECT_TRUE(s.bareNumbers);
  EXPECT_DOUBLE_EQ(s.epsilon, 0.051);
  EXPECT_EQ(s.frames, 10);
  EXPECT_EQ(s.quality, "low");
  EXPECT_EQ(s.viewportW, 200);
  ASSERT_EQ(s.comparisons.size(), 2u);
  EXPECT_EQ(s.comparisons["output"].base.tolerance, 3);
  EXPECT_EQ(s.comparisons["output"].base.maxOutliers, 20);
  // "output" has no trigger key, so it keeps 0.
  EXPECT_EQ(s.comparisons["output"].trigger, 0);
  const Comparison& c = s.comparisons["output.01"];
  EXPECT_EQ(c.trigger, 1);
  ASSERT_EQ(c.checks.size(), 2u);
  EXPECT_EQ(c.checks[0].maxOutliers, 5000);
  EXPECT_EQ(c.checks[1].tolerance, 130);
}

// pass starts true and is cleared only by a failing check. detail collects one summary per check
// run.
struct CaseResult {
  bool pass = true;
  std::string detail;
};

CaseResult RunCase(const fs::path& dir) {
  CaseResult result;
  // A missing test.toml reads as empty text and gives the default spec.
  std::ifstream t(dir / "test.toml");
  CaseSpec spec = ParseToml(std::string(std::istreambuf_iterator<char>(t), {}));
  std::ifstream f(dir / "test.swf", std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());

  Player p;
  // Only "low" maps to Low; any other quality runs as High.
  p.SetQuality(spec.quality == "low" ? "Low" : "High");
  bool quit = false;
  std::vector<std::string> captures;
  // Called during Advance. captures holds only the commands from the current iteration, because
  // the loop clears it first.
  p.onFSCommand = [&](const std::string& cmd, const std::string& args) {
    if (cmd == "quit") quit = true;
    if (cmd == "captureImage") captures.push_back(args);
  };
  // Only Load is guarded. An exception from Advance or from an image comparison leaves RunCase.
  try {
    p.Load(bytes);
  } catch (const std::exception& e) {
    return {false, std::string("load failed: ") + e.what()};
  }
  int w = spec.viewportW ? spec.viewportW : p.StageWidth();
  int h = spec.viewportH ? spec.viewportH : p.StageHeight();

  // Renders the player's state at the moment of the call, so when compare runs decides which frame
  // is judged.
  auto compare = [&](const std::string& name, const Comparison& c) {
    test::Image expected = test::LoadPng((dir / (name + ".expected.png")).string());
    test::Image actual = test::RenderImage(p, w, h);
    // GLINTREX_CONFORMANCE_DUMP=<folder> saves each rendered frame as
    // <case>.<comparison>.png, to view beside the reference.
    if (const char* dump = std::getenv("GLINTREX_CONFORMANCE_DUMP"); dump && *dump) {
      fs::create_directories(dump);
      test::SavePng(actual, (fs::path(dump) / (dir.filename().string() + "." + name + ".png")).string());
    }
    // Explicit checks replace base; they do not add to it.
    std::vector<Check> checks = c.checks.empty() ? std::vector<Check>{c.base} : c.checks;
    for (const Check& k : checks) {
      test::Diff d = test::Compare(expected, actual, k.tolerance);
      // A size mismatch fails whatever the outlier count.
      bool ok = d.sizeMatches && static_cast<long>(d.outliers) <= k.maxOutliers;
      if (!ok) result.pass = false;
      result.detail += " " + name + (ok ? ":ok" : ":FAIL") + "(outliers " + std::to_string(d.outliers) +
                       "/" + std::to_string(k.maxOutliers) + " tol " + std::to_string(k.tolerance) +
                       ", max diff " + std::to_string(d.maxDiff) + ")";
    }
  };
  // Makes each comparison run at most once. captureImage is handled before trigger in the same
  // iteration, and anything left runs after the loop.
  std::map<std::string, bool> done;
  // With frames = 10, a comparison with trigger 3 renders after the third Advance. One with
  // trigger 0 renders after the tenth, or after the iteration where "quit" arrived.
  for (int i = 1; i <= spec.frames && !quit; ++i) {
    captures.clear();
    p.Advance();
    // Capture names that have no comparison in the spec are ignored.
    for (const std::string& name : captures)
      if (spec.comparisons.count(name) && !done[name]) {
        compare(name, spec.comparisons[name]);
        done[name] = true;
      }
    for (auto& [name, c] : spec.comparisons)
      if (c.trigger == i && !done[name]) {
        compare(name, c);
        done[name] = true;
      }
  }
  // Also catches triggers greater than frames and captures that never arrived; these are judged
  // against the final state.
  for (auto& [name, c] : spec.comparisons)
    if (!done[name]) compare(name, c);
  return result;
}

// The corpus beside the project. Whether it must be there is decided when
// the build is configured (GLINTREX_CONFORMANCE_REQUIRED): then a missing
// corpus fails instead of skipping.
fs::path CorpusFolder(const std::string& corpus) { return fs::path(GLINTREX_CONFORMANCE_DIR) / corpus; }

// Only subfolders that hold test.swf count. Sorting makes run order and printed output repeatable.
std::vector<fs::path> CaseFolders(const fs::path& folder) {
  std::vector<fs::path> cases;
  for (auto& e : fs::directory_iterator(folder))
    if (fs::exists(e.path() / "test.swf")) cases.push_back(e.path());
  std::sort(cases.begin(), cases.end());
  return cases;
}

// Empty when the corpus can be run; otherwise why not.
std::string MissingCorpus(const fs::path& folder) {
  std::error_code ec;
  // The error_code overload reports a missing or unreadable path instead of throwing. This matters
  // because CaseFolders' directory_iterator would throw.
  if (!fs::is_directory(folder, ec)) return "corpus not found at " + folder.string();
  if (CaseFolders(folder).empty()) return "corpus at " + folder.string() + " holds no case";
  return {};
}

// FAIL() returns from the test, so GTEST_SKIP is reached only when the corpus is not required.
#define REQUIRE_CORPUS(folder)                                                                   \
  if (auto missing = MissingCorpus(folder); !missing.empty()) {                                 \
    if (GLINTREX_CONFORMANCE_REQUIRED)                                                           \
      FAIL() << missing << " (configure with -DGLINTREX_CONFORMANCE_REQUIRED=OFF to skip it)"; \
    GTEST_SKIP() << missing;                                                                     \
  }

const char* const kPassingList = "tests/swf/conformance_baseline.txt";

// "corpus/case" of every case that passed when the list was last updated.
std::set<std::string> PassingList() {
  std::set<std::string> cases;
  // A missing file yields an empty set, which CheckAgainstList rejects.
  std::ifstream f(std::string(GLINTREX_SWF_TEST_DIR) + "/conformance_baseline.txt");
  std::string line;
  while (std::getline(f, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    // A malformed line is reported but still inserted, so it shows up later as "not in the
    // corpus".
    if (line.find('/') == std::string::npos || line.find(' ') != std::string::npos)
      ADD_FAILURE() << kPassingList << ": '" << line << "' is not <corpus>/<case>";
    cases.insert(line);
  }
  return cases;
}

// Compares one corpus's results (case name -> passed) with the list.
void CheckAgainstList(const std::string& corpus, const std::map<std::string, bool>& results) {
  // The list is read again for each corpus test. An empty list stops the test here, before any
  // case is judged against it.
  const std::set<std::string> listed = PassingList();
  ASSERT_FALSE(listed.empty()) << "no passing cases read from " << kPassingList;
  int passing = 0;
  for (const auto& [name, pass] : results) {
    const std::string key = corpus + "/" + name;
    // A bool adds as 0 or 1.
    passing += pass;
    // A new pass only prints a note and never fails the test.
    if (pass && !listed.count(key))
      std::cout << "NEW PASS " << key << ": add it to " << kPassingList << "\n";
    if (!pass && listed.count(key)) ADD_FAILURE() << key << " is listed as passing in " << kPassingList << " and now fails";
  }
  const std::string prefix = corpus + "/";
  // The set is ordered, so entries for one corpus are contiguous from lower_bound(prefix).
  // "visual/" does not reach "visual_as3flag/..." because '/' sorts before '_'.
  for (auto it = listed.lower_bound(prefix); it != listed.end() && it->compare(0, prefix.size(), prefix) == 0; ++it)
    if (!results.count(it->substr(prefix.size())))
      ADD_FAILURE() << *it << " is listed as passing in " << kPassingList << " but is not in the corpus";
  std::cout << corpus << ": " << passing << "/" << results.size() << " passing\n";
}

// The parameter is a corpus folder name under GLINTREX_CONFORMANCE_DIR and the prefix of its
// entries in the list.
class Conformance : public ::testing::TestWithParam<const char*> {};

TEST_P(Conformance, ListedCasesStillPass) {
  const fs::path folder = CorpusFolder(GetParam());
  REQUIRE_CORPUS(folder);
  std::map<std::string, bool> results;
  for (const fs::path& c : CaseFolders(folder)) {
    CaseResult r = RunCase(c);
    results[c.filename().string()] = r.pass;
    std::cout << (r.pass ? "PASS " : "FAIL ") << c.filename().string() << r.detail << "\n";
  }
  CheckAgainstList(GetParam(), results);
}

// Each corpus runs as its own test instance against the same list file.
INSTANTIATE_TEST_SUITE_P(Corpus, Conformance, ::testing::Values("visual", "visual_as3flag"));

// "  line N\n    expected: ...\n    actual:   ...\n" for the first line that differs.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  // Called only for failing cases. If every line matches and both texts end together, they can
  // differ only in whether the last line ends with a newline.
  std::stringstream e(expected), a(actual);
  std::string le, la;
  for (int n = 1;; ++n) {
    bool he = static_cast<bool>(std::getline(e, le)), ha = static_cast<bool>(std::getline(a, la));
    if (!he && !ha) return "  (differs only in the final newline)\n";
    if (he != ha || le != la)
      return "  line " + std::to_string(n) + "\n    expected: " + (he ? le : "<end>") +
             "\n    actual:   " + (ha ? la : "<end>") + "\n";
  }
}

// A line that is a number and nothing else.
bool BareNumber(const std::string& line, double& out) {
  // Leading blanks are rejected because strtod would skip them. An empty line is rejected because
  // strtod would consume nothing and still reach the end.
  if (line.empty() || std::isspace(static_cast<unsigned char>(line[0]))) return false;
  char* end = nullptr;
  out = std::strtod(line.c_str(), &end);
  // The whole line must be consumed, so "1.5x" and "x 1.5" are not numbers. "NaN" parses, but it
  // is never within epsilon of anything.
  return end == line.c_str() + line.size();
}

// The logs agree line by line, numbers alone on their line within epsilon.
bool SameWithin(const std::string& expected, const std::string& actual, double epsilon) {
  std::stringstream e(expected), a(actual);
  std::string le, la;
  while (true) {
    bool he = static_cast<bool>(std::getline(e, le)), ha = static_cast<bool>(std::getline(a, la));
    if (he != ha) return false;
    // Both logs ended together. Comparing their last characters demands the same final newline, so
    // "1\n" against "1" fails; if either text is empty, only both empty passes.
    if (!he) return expected.size() && actual.size() ? expected.back() == actual.back() : expected == actual;
    double x, y;
    // Unequal lines pass only as two bare numbers close enough. 1.5 against 1.55 differs by 0.05,
    // which is at most 0.051.
    if (le != la && !(BareNumber(le, x) && BareNumber(la, y) && std::abs(x - y) <= epsilon)) return false;
  }
}

// Each row lists two logs and whether SameWithin accepts them with epsilon 0.051.
TEST(ConformanceTrace, NumbersAloneOnALineMatchWithinEpsilon) {
  struct Row {
    const char* expected;
    const char* actual;
    bool same;
  } rows[] = {
      {"a\n1.5\n", "a\n1.55\n", true},
      {"a\n1.5\n", "a\n1.6\n", false},
      {"x 1.5\n", "x 1.55\n", false},  // only whole lines are numbers
      {"1.5\n", "1.5\n2\n", false},
      {"-3\n", "-3.05\n", true},
      {"NaN\n", "0\n", false},
      {"1\n", "1", false},
  };
  for (const Row& r : rows) EXPECT_EQ(SameWithin(r.expected, r.actual, 0.051), r.same) << r.expected << r.actual;
}

// Trace output of the script corpus, compared exactly with the reference log
// (or within the corpus's own epsilon where it allows one).
// GLINTREX_TRACE_DIFF=1 prints the first differing line of every failing case.
TEST(ConformanceTrace, ListedCasesStillPass) {
  const fs::path folder = CorpusFolder("avm1");
  REQUIRE_CORPUS(folder);
  std::map<std::string, bool> results;
  for (const fs::path& dir : CaseFolders(folder)) {
    std::ifstream t(dir / "test.toml");
    CaseSpec spec = ParseToml(std::string(std::istreambuf_iterator<char>(t), {}));
    std::ifstream f(dir / "test.swf", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::ifstream o(dir / "output.txt", std::ios::binary);
    std::string expected(std::istreambuf_iterator<char>(o), {});
    // Only the reference holds carriage returns to strip, because actual is built with '\n' alone.
    expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
    std::string actual;
    bool quit = false;
    Player p;
    // Each trace line gets its own newline, matching the reference log's line layout.
    p.onTrace = [&](const std::string& line) { actual += line + "\n"; };
    // Once "quit" arrives, quit stays true.
    p.onFSCommand = [&](const std::string& cmd, const std::string&) { quit = quit || cmd == "quit"; };
    // The reference output was recorded on a Linux player of version 32.
    p.playerVersion = "LNX 32,0,0,0";
    // Navigation is written into the trace in the reference's layout only when log_fetch is true;
    // otherwise no navigation handler is set.
    if (spec.logFetch)
      p.onNavigate = [&](const UrlRequest& r) {
        actual += "Navigator::navigate_to_url:\n  URL: " + r.url + "\n  Target: " + r.target + "\n";
        if (!r.method.empty()) actual += "  Method: " + r.method + "\n";
        for (const auto& [name, value] : r.variables) actual += "  Param: " + name + "=" + value + "\n";
      };
    bool pass = false;
    try {
      p.Load(bytes);
      // Advance runs spec.frames times unless quit stops it earlier.
      for (int i = 0; i < spec.frames && !quit; ++i) p.Advance();
      // Exact equality is tried first. With bare_numbers but no epsilon, epsilon is 0, so "1.0"
      // and "1" still match as equal numbers.
      pass = actual == expected || (spec.bareNumbers && SameWithin(expected, actual, spec.epsilon));
    } catch (const std::exception&) {
    }
    results[dir.filename().string()] = pass;
    // GLINTREX_TRACE_DUMP=<folder> saves each case's trace as <case>.txt.
    if (const char* dump = std::getenv("GLINTREX_TRACE_DUMP"); dump && *dump) {
      fs::create_directories(dump);
      std::ofstream(fs::path(dump) / (dir.filename().string() + ".txt"), std::ios::binary) << actual;
    }
    std::cout << (pass ? "PASS " : "FAIL ") << dir.filename().string() << "\n";
    // GLINTREX_TRACE_DIFF only needs to be set; its value is not read.
    if (!pass && std::getenv("GLINTREX_TRACE_DIFF")) std::cout << FirstDifference(expected, actual);
  }
  CheckAgainstList("avm1", results);
}

}  // namespace
}  // namespace swf
