/*
 * Builds a screen saver package folder from a BuildRequest. MakePlan reads every option through
 * Values and checks it, then assembles the Data.dat text line by line. It also reads the movie and
 * its digest, and lists the files to copy under their package names, checking their names and
 * first bytes. Build then checks the target, writes everything into a hidden staging folder beside
 * it and runs CheckPackage on that folder. If there are no errors it swaps the staging folder in
 * with a rename. On any exception it removes the staging folder and any parent folders it made.
 * Every refusal is a PackError naming the option it came from.
 */
#include <array>
#include <functional>
#include <ostream>
#include <random>
#include <sstream>

#include "Build.h"
#include "common/DataFile.h"
#include "common/Digest.h"
#include "common/IntText.h"
#include "common/SideFiles.h"
#include "common/Text.h"

namespace pack {

namespace {

using Lines = std::array<std::string, common::line::Count>;

// Data.dat lines are numbered from 1, so n must lie between 1 and common::line::Count.
std::string& At(Lines& lines, int n) { return lines[static_cast<std::size_t>(n - 1)]; }

// One value of the request, with where it came from for messages.
class Values {
 public:
  explicit Values(const BuildRequest& r) : r_(r) {}
  std::optional<std::string> Get(const std::string& key) const {
    auto it = r_.values.find(key);
    if (it == r_.values.end()) return std::nullopt;
    return it->second;
  }
  // The default applies only when the key is absent. A given empty value is returned as it is.
  std::string Or(const std::string& key, std::string def) const { return Get(key).value_or(std::move(def)); }
  // The message starts with the origin recorded for the key, or with "--key" when there is none,
  // as in "--name: it is empty".
  [[noreturn]] void Fail(const std::string& key, const std::string& problem) const {
    auto it = r_.origins.find(key);
    throw PackError((it != r_.origins.end() ? it->second : "--" + key) + ": " + problem);
  }

 private:
  const BuildRequest& r_;
};

std::string Quote(std::string_view s) { return "'" + std::string(s) + "'"; }

// Strips only blanks and tabs. A value made only of them becomes empty.
std::string Trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// Text for one line of Data.dat: anything but a line end.
std::string TextValue(const Values& v, const std::string& key, std::string def) {
  std::string text = v.Or(key, std::move(def));
  // The explicit length 3 puts the NUL into the set; without it the view would stop at the NUL.
  if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
    v.Fail(key, "a line break or NUL cannot be stored in Data.dat");
  return text;
}

// Picks one of the named choices; the result is the text for Data.dat.
std::string Choice(const Values& v, const std::string& key, const std::string& def,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> choices) {
  // Matching ignores case and surrounding blanks, so " HIGH " for quality gives "3". The error
  // message quotes the raw value and lists every name.
  const std::string given = common::LowerAZ(Trim(v.Or(key, def)));
  std::string names;
  for (const auto& [name, code] : choices) {
    if (given == name) return std::string(code);
    names += (names.empty() ? "" : ", ") + std::string(name);
  }
  // Fail never returns, so there is no return after it.
  v.Fail(key, Quote(v.Or(key, def)) + " is not one of " + names);
}

bool YesNo(const Values& v, const std::string& key, bool def) {
  return Choice(v, key, def ? "yes" : "no",
                {{"yes", "1"}, {"no", "0"}, {"true", "1"}, {"false", "0"}, {"on", "1"}, {"off", "0"}}) == "1";
}

// An absent key returns def without a range check. A given value must parse and lie within lo to
// hi, both bounds included.
std::int32_t Number(const Values& v, const std::string& key, std::int32_t def, std::int32_t lo, std::int32_t hi) {
  const auto text = v.Get(key);
  if (!text) return def;
  const auto n = common::TryStrToInt(Trim(*text));
  if (!n) v.Fail(key, Quote(*text) + " is not a number");
  if (*n < lo || *n > hi) v.Fail(key, std::to_string(*n) + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
  return *n;
}

// "R,G,B", each part 0 to 255.
std::array<std::int32_t, 3> Color(const Values& v, const std::string& key, std::string_view def) {
  const std::string text = v.Or(key, std::string(def));
  std::array<std::int32_t, 3> parts{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto comma = text.find(',', at);
    // Parts 0 and 1 must end at a comma and part 2 must not, so "1,2" and "1,2,3,4" are both
    // refused. "10, 20 ,30" gives 10, 20 and 30 after trimming.
    if ((comma == std::string::npos) != (i == 2)) v.Fail(key, Quote(text) + " is not R,G,B");
    const std::string part = Trim(std::string_view(text).substr(at, comma == std::string::npos ? text.npos : comma - at));
    const auto n = common::TryStrToInt(part);
    if (!n) v.Fail(key, "colour part " + Quote(part) + " is not a number");
    if (*n < 0 || *n > 255) v.Fail(key, "colour part " + std::to_string(*n) + " is outside 0 to 255");
    parts[i] = *n;
    at = comma + 1;
  }
  return parts;
}

// Writes R, G and B on three lines in a row, starting at firstLine.
void PutColor(Lines& lines, int firstLine, const std::array<std::int32_t, 3>& c) {
  for (int i = 0; i < 3; ++i) At(lines, firstLine + i) = std::to_string(c[static_cast<std::size_t>(i)]);
}

std::string RandomSuffix() {
  // Seeded once per process. Its hex value keeps the staging and old-folder names from clashing
  // between runs.
  static std::mt19937_64 gen{std::random_device{}()};
  std::ostringstream s;
  s << std::hex << gen();
  return s.str();
}

// Sources copied into the package, with the name each gets there.
struct Copy {
  fs::path source;
  std::string name;
  std::string option;  // for messages
};

// Checks a file's first bytes so a wrong file is refused before building.
void CheckKind(const Copy& c, std::string_view what, std::initializer_list<std::string_view> signatures) {
  const std::string head = ReadFile(c.source).substr(0, 4);
  for (auto s : signatures)
    if (head.compare(0, s.size(), s) == 0) return;
  throw PackError(c.option + ": " + Quote(c.source.string()) + " is not " + std::string(what));
}

// Everything to write, worked out and checked before anything is written.
struct Plan {
  fs::path out;
  std::string projectName;
  std::string data;
  std::string movie;
  std::uint32_t digest = 0;
  std::vector<Copy> copies;
};

// Does all reading and checking before any write, so bad input leaves the disk untouched.
Plan MakePlan(const BuildRequest& request, const fs::path& exeDir) {
  const Values v(request);
  Plan plan;
  const auto movieOption = v.Get("movie");
  if (!movieOption) throw PackError("build needs --movie FILE");
  const auto outOption = v.Get("out");
  if (!outOption || outOption->empty()) throw PackError("build needs --out DIR");
  plan.out = fs::absolute(fs::path(*outOption)).lexically_normal();
  // A trailing separator leaves the normalised path with an empty filename. Taking the parent
  // turns "C:/pkg/" into "C:/pkg", which Build needs for its staging name.
  if (!plan.out.has_filename()) plan.out = plan.out.parent_path();

  const fs::path moviePath(*movieOption);
  std::error_code ec;
  // The error_code form makes a missing path fail through Fail, with the option's origin, rather
  // than as a filesystem exception.
  if (!fs::is_regular_file(moviePath, ec)) v.Fail("movie", Quote(*movieOption) + " does not exist or is not a file");
  plan.movie = ReadFile(moviePath);
  if (plan.movie.compare(0, 3, "FWS") != 0 && plan.movie.compare(0, 3, "CWS") != 0 &&
      plan.movie.compare(0, 3, "ZWS") != 0)
    v.Fail("movie", Quote(*movieOption) + " is not a Flash movie");
  plan.digest = common::MovieDigestOfBytes(plan.movie);

  // Data.dat, line by line.
  Lines lines;
  // The name defaults to the movie's stem and must be a valid file name, because the icon and
  // saver copies are named after it.
  plan.projectName = TextValue(v, "name", moviePath.stem().string());
  if (auto problem = FileNameProblem(plan.projectName); !problem.empty())
    v.Fail("name", Quote(plan.projectName) + ": " + problem);
  const std::string section = TextValue(v, "section", plan.projectName);
  // A ']' would close the INI section header early.
  if (section.empty() || section.find(']') != std::string::npos)
    v.Fail("section", Quote(section) + ": an INI section name must not be empty or hold ']'");
  At(lines, common::line::ProjectName) = plan.projectName;
  At(lines, common::line::ProjectSection) = section;
  At(lines, common::line::BannerText) = TextValue(v, "banner-text", "");
  At(lines, common::line::WebAddress) = TextValue(v, "web-address", "");
  At(lines, common::line::WebCaption) = TextValue(v, "web-caption", "");
  At(lines, common::line::EmailAddress) = TextValue(v, "mail-address", "");
  At(lines, common::line::EmailCaption) = TextValue(v, "mail-caption", "");
  const std::string background = Trim(v.Or("background", "movie"));
  // Only "movie", in any case, uses the movie's background and writes black. Any other value must
  // be R,G,B.
  if (common::LowerAZ(background) == "movie") {
    At(lines, common::line::UseMovieBackground) = "True";
    PutColor(lines, common::line::BackgroundRed, {0, 0, 0});
  } else {
    At(lines, common::line::UseMovieBackground) = "False";
    PutColor(lines, common::line::BackgroundRed, Color(v, "background", ""));
  }
  At(lines, common::line::Reserved14) = "0";
  PutColor(lines, common::line::BannerRed, Color(v, "banner-color", "0,0,0"));
  PutColor(lines, common::line::BannerTextRed, Color(v, "banner-text-color", "255,255,255"));
  At(lines, common::line::InteractiveMovie) = YesNo(v, "interactive", false) ? "True" : "False";
  At(lines, common::line::MovieQuality) =
      Choice(v, "quality", "3",
             {{"0", "0"}, {"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"},
              {"low", "0"}, {"autolow", "1"}, {"autohigh", "2"}, {"high", "3"}, {"best", "4"}});
  At(lines, common::line::SoundMode) = Choice(v, "sound", "volume", {{"silent", "0"}, {"system", "1"}, {"volume", "2"}});
  At(lines, common::line::HideCursor) = YesNo(v, "hide-cursor", true) ? "True" : "False";
  At(lines, common::line::PreviewMovie) = YesNo(v, "preview-movie", false) ? "True" : "False";
  At(lines, common::line::MovieSource) = TextValue(v, "movie-source", "FILE");
  // The stored values are inverted: yes writes "0" and no writes "1", here and for path-repeats.
  At(lines, common::line::PathStartsAtOnce) = YesNo(v, "path-at-once", true) ? "0" : "1";
  At(lines, common::line::PathRepeats) = YesNo(v, "path-repeats", true) ? "0" : "1";
  // The saver's timer counts milliseconds in 32 bits.
  At(lines, common::line::RestartDelay) = std::to_string(Number(v, "restart-delay", 30, 0, 2147483));
  // With no explicit choice, a given config-bmp wins over config-swf. An explicit choice must
  // match a file that was given.
  const std::string pictureDefault = v.Get("config-bmp") ? "picture" : v.Get("config-swf") ? "config-movie" : "movie";
  const std::string picture = Choice(v, "settings-picture", pictureDefault,
                                     {{"movie", "0"}, {"picture", "1"}, {"config-movie", "2"}, {"none", "3"}});
  if (picture == "1" && !v.Get("config-bmp")) v.Fail("settings-picture", "'picture' needs --config-bmp");
  if (picture == "2" && !v.Get("config-swf")) v.Fail("settings-picture", "'config-movie' needs --config-swf");
  At(lines, common::line::SettingsPicture) = picture;
  At(lines, common::line::MovieScale) =
      Choice(v, "scale", "show-all", {{"show-all", "2"}, {"exact-fit", "1"}, {"no-scale", "0"}});
  At(lines, common::line::DisplayMode) = Choice(
      v, "display-mode", "none", {{"none", "-1"}, {"640x480", "0"}, {"800x600", "1"}, {"1024x768", "2"}});
  At(lines, common::line::F12Address) = TextValue(v, "f12-address", "");
  At(lines, common::line::MovieDigest) = common::DigestText(plan.digest);
  // All Count lines are written, empty ones included, each ending in CRLF.
  for (const std::string& l : lines) plan.data += l + "\r\n";

  // Files copied under fixed names.
  for (const FileOption& f : FileOptions()) {
    auto source = v.Get(f.option);
    if (!source) continue;
    // The icon's entry has no fixed name, so it takes the project name plus the icon extension.
    std::string name = f.name ? f.name : plan.projectName + common::kIconExtension;
    plan.copies.push_back({fs::path(*source), std::move(name), "--" + std::string(f.option)});
  }
  for (const std::string& extra : request.extraFiles) {
    const fs::path p(extra);
    plan.copies.push_back({p, p.filename().string(), "--file"});
  }
  if (!request.noPrograms) {
    const fs::path programs = v.Get("programs") ? fs::path(*v.Get("programs"))
                                                : (exeDir / ".." / ".." / "win64" / "bin").lexically_normal();
    const auto saver = FindFile(programs, "saver.exe");
    const auto setup = FindFile(programs, "setup.exe");
    if (!saver || !setup)
      throw PackError(std::string(!saver ? "saver.exe" : "setup.exe") + " not found in " + Quote(programs.string()) +
                      " (give --programs DIR, or --no-programs to build without the Windows programs)");
    plan.copies.push_back({*saver, plan.projectName + common::kSaverExtension, "--programs"});
    plan.copies.push_back({*setup, common::kSetupProgramFile, "--programs"});
  }
  // Starts with the two files written directly, so no copy may take their names either.
  std::vector<std::string> names = {common::kDataFile, common::kMovieFile};
  for (const Copy& c : plan.copies) {
    if (!fs::is_regular_file(c.source, ec))
      throw PackError(c.option + ": " + Quote(c.source.string()) + " does not exist or is not a file");
    if (FileNameProblem(c.name) != "") throw PackError(c.option + ": " + Quote(c.name) + " cannot be a package file name");
    for (const std::string& n : names)
      if (SameFileName(n, c.name)) throw PackError(c.option + ": the package would hold two files named " + Quote(c.name));
    names.push_back(c.name);
    // Content checks go by the target name, except for the icon, which goes by its option.
    if (c.name == common::kConfigBitmapFile || c.name == common::kPreviewBitmapFile ||
        c.name == common::kContactsBitmapFile)
      CheckKind(c, "a Windows bitmap", {"BM"});
    else if (c.name == common::kConfigMovieFile)
      CheckKind(c, "a Flash movie", {"FWS", "CWS", "ZWS"});
    else if (c.option == "--icon")
      CheckKind(c, "a Windows icon", {std::string_view("\0\0\1\0", 4)});
  }
  return plan;
}

// Missing folders above path, nearest first.
std::vector<fs::path> MissingFolders(fs::path path) {
  std::vector<fs::path> missing;
  std::error_code ec;
  while (!path.empty() && !fs::exists(path, ec)) {
    missing.push_back(path);
    if (path == path.parent_path()) break;
    path = path.parent_path();
  }
  return missing;
}

// Puts the finished folder in place of out: a rename, so out is either the
// old folder or the complete new one.
void SwapIn(const fs::path& staged, const fs::path& out) {
  std::error_code ec;
  if (!fs::exists(out, ec)) {
    fs::rename(staged, out);
    return;
  }
  if (fs::is_empty(out, ec)) {
    fs::remove(out);
    fs::rename(staged, out);
    return;
  }
  const fs::path old = out.parent_path() / ("." + out.filename().string() + ".old-" + RandomSuffix());
  fs::rename(out, old);
  try {
    fs::rename(staged, out);
  } catch (...) {
    fs::rename(old, out, ec);
    throw;
  }
  fs::remove_all(old, ec);
}

}  // namespace

// Built once. A null name means the file is named after the project.
const std::vector<FileOption>& FileOptions() {
  static const std::vector<FileOption> options = {
      {"config-bmp", common::kConfigBitmapFile, "picture for the settings dialog"},
      {"config-swf", common::kConfigMovieFile, "movie for the settings dialog"},
      {"preview-bmp", common::kPreviewBitmapFile, "still picture for the Display Properties preview"},
      {"contacts-bmp", common::kContactsBitmapFile, "picture for the tray program"},
      {"icon", nullptr, "icon, stored as NAME.ico"},
      {"settings-txt", common::kSettingsTextFile, "text shown in the settings dialog"},
      {"path-dat", common::kPathFile, "scripted mouse path (X:Y:N or CLICK lines)"},
      {"readme-txt", common::kReadmeFile, "read-me text"},
      {"install-dat", common::kWizardSettingsFile, "install wizard texts and pages"},
      {"after-txt", common::kAfterFile, "after-install settings"},
      {"extras-txt", common::kExtrasFile, "list of extra files setup installs"},
  };
  return options;
}

// Returns the empty string when the name is acceptable, or otherwise the reason it is not.
std::string FileNameProblem(const std::string& name) {
  if (name.empty()) return "it is empty";
  for (unsigned char c : name) {
    if (c < 0x20) return "it holds a control character";
    if (std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
      return std::string("Windows forbids '") + static_cast<char>(c) + "' in file names";
  }
  if (name.back() == '.' || name.back() == ' ') return "Windows drops a trailing dot or blank from file names";
  // Device names are checked on the part before the first dot with ASCII upper case. So "nul.txt"
  // and "Com1.dat" are refused, while "COM0" and "CONSOLE" pass.
  const std::string upper = common::UpperAZ(name.substr(0, name.find('.')));
  static const std::array<std::string_view, 4> devices = {"CON", "PRN", "AUX", "NUL"};
  for (auto d : devices)
    if (upper == d) return "it is a Windows device name";
  if (upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
      upper[3] >= '1' && upper[3] <= '9')
    return "it is a Windows device name";
  return {};
}

int Build(const BuildRequest& request, const fs::path& exeDir, std::ostream& out, std::ostream& err) {
  Plan plan = MakePlan(request, exeDir);
  std::error_code ec;
  if (fs::exists(plan.out, ec)) {
    if (!fs::is_directory(plan.out, ec)) throw PackError(Quote(plan.out.string()) + " exists and is not a folder");
    if (!fs::is_empty(plan.out, ec) && !request.force)
      throw PackError(Quote(plan.out.string()) + " exists and is not empty (use --force to replace it)");
  }
  const fs::path parent = plan.out.parent_path();
  // Worked out before create_directories, so that on failure only the folders this call made are
  // removed.
  const std::vector<fs::path> created = MissingFolders(parent);
  // The staging folder sits in the same parent, so SwapIn only has to rename within one folder.
  const fs::path staged = parent / ("." + plan.out.filename().string() + ".tmp-" + RandomSuffix());
  try {
    fs::create_directories(parent);
    fs::create_directory(staged);
    WriteFile(staged / common::kDataFile, plan.data);
    WriteFile(staged / common::kMovieFile, plan.movie);
    for (const Copy& c : plan.copies) fs::copy_file(c.source, staged / c.name);
    const auto findings = CheckPackage(staged, CheckOptions{!request.noPrograms});
    for (const Finding& f : findings) {
      if (f.level == Finding::Level::Error) err << "error: " << f.text << "\n";
      if (f.level == Finding::Level::Warning) err << "warning: " << f.text << "\n";
    }
    // Warnings are only printed. Any error throws, and the catch removes the staging folder.
    if (HasErrors(findings)) throw PackError("the package would not play; nothing was written");
    SwapIn(staged, plan.out);
  } catch (...) {
    fs::remove_all(staged, ec);
    for (const fs::path& p : created) fs::remove(p, ec);  // only removes them while empty
    throw;
  }
  // The count adds 2 for Data.dat and the movie, which are written but not listed in copies.
  out << "built " << plan.out.string() << " for " << plan.projectName << ": " << plan.copies.size() + 2
      << " files" << (request.noPrograms ? ", without the Windows programs" : "") << ", movie digest "
      << plan.digest << "\n";
  return 0;
}

}  // namespace pack
