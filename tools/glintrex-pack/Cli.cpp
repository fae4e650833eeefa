/*
 * Parses the glintrex-pack command line and dispatches to the build, check and digest commands.
 * PackMain picks the command from the first argument, prints help when asked, and maps exceptions
 * to the exit status: 2 for a Usage error and 1 for a PackError or filesystem error. For build,
 * ParseBuild turns the options into a BuildRequest, then merges a settings file through
 * ReadSettingsFile, which fills only the keys the command line left out. ValueOptions and
 * FileOptions serve as the one list of accepted keys, both for checking input and for printing
 * help.
 */
#include <algorithm>
#include <ostream>

#include "Build.h"
#include "Pack.h"
#include "common/DataFile.h"
#include "common/Digest.h"
#include "common/Text.h"

namespace pack {

namespace {

// One option that takes a value: its name without dashes, the placeholder for its argument, and
// its help text, all printed by BuildHelp.
struct ValueOption {
  const char* name;
  const char* arg;
  const char* help;
};

// Options with a value that a settings file may hold too, as "name = value".
const std::vector<ValueOption>& ValueOptions() {
  // Built once on first use. The order here is the order of the help text, and these names also
  // serve as settings-file keys through IsValueKey.
  static const std::vector<ValueOption> options = {
      {"movie", "FILE", "the Flash movie, copied as Movie.swf (required)"},
      {"name", "TEXT", "project name: NAME.scr, NAME.ini, NAME.ico (default: the movie's file name)"},
      {"section", "TEXT", "section written to GlintrexSaver.ini (default: the name)"},
      {"banner-text", "TEXT", "text of the F12 banner strip (default: none, no banner)"},
      {"banner-color", "R,G,B", "colour of the banner strip, parts 0-255 (default 0,0,0)"},
      {"banner-text-color", "R,G,B", "colour of the banner text (default 255,255,255)"},
      {"web-address", "TEXT", "address the settings dialog opens"},
      {"web-caption", "TEXT", "words before the web address"},
      {"mail-address", "TEXT", "mail address the settings dialog opens"},
      {"mail-caption", "TEXT", "words before the mail address"},
      {"background", "movie|R,G,B", "the movie's own background or a colour (default movie)"},
      {"interactive", "yes|no", "mouse and keys go to the movie and do not end the saver (default no)"},
      {"quality", "0-4", "0 low, 1 autolow, 2 autohigh, 3 high, 4 best, by number or name (default 3)"},
      {"sound", "silent|system|volume", "no sound, system volume untouched, or the volume chosen in the "
                                        "settings dialog (default volume)"},
      {"hide-cursor", "yes|no", "hide the mouse cursor while playing (default yes)"},
      {"preview-movie", "yes|no", "play the movie in the Display Properties preview (default no)"},
      {"movie-source", "TEXT", "movie location used when Movie.swf is absent (default FILE)"},
      {"path-at-once", "yes|no", "the mouse path starts at once, not after the restart delay (default yes)"},
      {"path-repeats", "yes|no", "the path starts over after its last line, instead of waiting the restart "
                                 "delay and restarting the movie (default yes)"},
      {"restart-delay", "SECONDS", "quiet time before the movie restarts (default 30)"},
      {"settings-picture", "movie|picture|config-movie|none",
       "what the settings dialog shows (default: picture with --config-bmp, else config-movie with "
       "--config-swf, else movie)"},
      {"scale", "show-all|exact-fit|no-scale", "how the movie fills the screen (default show-all)"},
      {"display-mode", "none|640x480|800x600|1024x768", "screen resolution while playing (default none)"},
      {"f12-address", "TEXT", "address opened after the saver was ended with F12"},
      {"programs", "DIR", "folder holding saver.exe and setup.exe (default: ../../win64/bin from the folder of "
                          "this tool, which is build/win64/bin in a source build)"},
  };
  return options;
}

// A key is a value key when it names a ValueOption or a FileOption; "out", "settings" and "file"
// are none of these, so each caller tests them separately.
bool IsValueKey(const std::string& key) {
  const auto& v = ValueOptions();
  const auto& f = FileOptions();
  return std::any_of(v.begin(), v.end(), [&](const ValueOption& o) { return key == o.name; }) ||
         std::any_of(f.begin(), f.end(), [&](const FileOption& o) { return key == o.option; });
}

// Keys whose values are paths; ReadSettingsFile rebases relative ones onto the settings file's
// folder, while command-line paths stay as given.
bool IsPathKey(const std::string& key) {
  const auto& f = FileOptions();
  return key == "movie" || key == "programs" || key == "file" ||
         std::any_of(f.begin(), f.end(), [&](const FileOption& o) { return key == o.option; });
}

void GeneralHelp(std::ostream& out) {
  out << "glintrex-pack: builds and checks Glintrex Saver packages\n\n"
         "usage:\n"
         "  glintrex-pack build --movie M.swf --out DIR [options]  make a package folder\n"
         "  glintrex-pack check DIR [--no-programs]               report what the programs will do with a package\n"
         "  glintrex-pack digest FILE                             print the digest of a movie\n"
         "  glintrex-pack COMMAND --help                          help on one command\n";
}

void BuildHelp(std::ostream& out) {
  out << "usage: glintrex-pack build --movie M.swf --out DIR [options] [--settings FILE]\n\n"
         "Makes a complete package folder: Data.dat (50 lines, with the movie's digest), Movie.swf,\n"
         "the files given below, and the Windows programs as NAME.scr and INSTALL.EXE.\n"
         "The folder is built beside DIR and renamed into place at the end, so a failed build\n"
         "leaves nothing behind. Texts are stored byte for byte: Windows reads them in its\n"
         "single-byte code page, so keep them ASCII or write them in that code page.\n\n"
         "  --out DIR            the package folder; must be absent or empty\n"
         "  --force              replace DIR even when it is not empty\n"
         "  --no-programs        leave out NAME.scr and INSTALL.EXE\n"
         "  --settings FILE      read options from FILE: 'key = value' lines with the option names\n"
         "                       below as keys ('#' starts a comment line; a value may be put in\n"
         "                       double quotes to keep blanks; paths are relative to FILE's folder;\n"
         "                       options on the command line win)\n";
  // Help lines come from the option tables, so a new option appears here with no text to edit; a
  // FileOption with a null name is the icon, shown as NAME.ico.
  for (const ValueOption& o : ValueOptions())
    out << "  --" << o.name << " " << o.arg << "\n      " << o.help << "\n";
  for (const FileOption& o : FileOptions())
    out << "  --" << o.option << " FILE\n      " << o.help << ", stored as " << (o.name ? o.name : "NAME.ico") << "\n";
  out << "  --file FILE\n      any other file (TaskTray.exe, RunSaver.exe, extras), stored under its own name;\n"
         "      may be given more than once\n\n"
         "Exit status: 0 built, 1 bad input or a package that would not play, 2 bad command line.\n";
}

void CheckHelp(std::ostream& out) {
  out << "usage: glintrex-pack check DIR [--no-programs]\n\n"
         "Reads the package in DIR as the saver and setup will and reports, as error, warning or\n"
         "note: Data.dat lines that fail to parse (line number and message), a movie digest that\n"
         "does not match line 49, a missing movie, settings that refer to missing files\n"
         "(Config.bmp, Config.swf), Path.Dat lines that cannot be played or a path too short to\n"
         "be used, missing programs (NAME.scr, INSTALL.EXE; skipped with --no-programs).\n\n"
         "Exit status: 0 when the package will play (warnings allowed), 1 otherwise, 2 bad\n"
         "command line.\n";
}

void DigestHelp(std::ostream& out) {
  out << "usage: glintrex-pack digest FILE\n\n"
         "Prints the digest of a movie file as Data.dat line 49 holds it (unsigned decimal).\n"
         "The file is read as 32-bit little-endian words; the digest is the 32-bit wrap-around\n"
         "sum of at most " << common::kDigestMaxWords << " words starting at the middle word (index words/2), always\n"
         "stopping before the last whole word. A file of fewer than 3 words gives 0.\n";
}

// Marks a bad command line; PackMain maps it to exit status 2 instead of the 1 used for other
// PackErrors.
struct Usage : PackError {
  using PackError::PackError;
};

// Strips only blanks and tabs; a string that is all blanks becomes empty.
std::string Trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// Adds the keys of a settings file that the command line did not give.
void ReadSettingsFile(const fs::path& file, BuildRequest& request) {
  std::string text = ReadFile(file);
  // A leading three-byte marker is dropped, so the first key on the first line is read as written.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  const fs::path base = file.parent_path();
  // Counts keys in this file alone, so a key given twice in the file is an error even when the
  // command line also sets it and the file's value would be ignored.
  std::map<std::string, bool> seen;
  std::vector<std::string> files;
  const auto lines = common::SplitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string where = file.string() + " line " + std::to_string(i + 1);
    const std::string line = Trim(lines[i]);
    // The comment test runs after trimming, so indented lines starting with '#' or ';' are skipped
    // too.
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) throw PackError(where + ": expected 'key = value'");
    // Keys are lowercased, so "Name" and "name" are the same key; values keep their case.
    const std::string key = common::LowerAZ(Trim(std::string_view(line).substr(0, eq)));
    std::string value = Trim(std::string_view(line).substr(eq + 1));
    // Quotes come off only as a pair at both ends: the value "\" a b \"" keeps " a b ", blanks
    // included, while a lone quote stays.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // "out", "settings", "force" and "no-programs" count as unknown here, so a settings file
    // cannot set them.
    if (key != "file" && !IsValueKey(key)) throw PackError(where + ": unknown key " + "'" + key + "'");
    // A file "cfg/s.txt" holding "movie = m.swf" yields "cfg/m.swf". Empty values and absolute
    // paths are left unchanged.
    if (IsPathKey(key) && !value.empty() && fs::path(value).is_relative()) value = (base / value).string();
    if (key == "file") {
      files.push_back(value);
      continue;
    }
    // The duplicate test runs before the command-line test below, so it applies to every key in
    // the file.
    if (seen[key]) throw PackError(where + ": '" + key + "' is given twice");
    seen[key] = true;
    // The command line wins; origins records where each kept value came from.
    if (request.values.count(key)) continue;
    request.values[key] = value;
    request.origins[key] = where + " (" + key + ")";
  }
  // Files named in the settings file go ahead of those from the command line, in file order;
  // unlike value keys, both sets are kept.
  request.extraFiles.insert(request.extraFiles.begin(), files.begin(), files.end());
}

// args[0] is the command word, so options start at index 1.
BuildRequest ParseBuild(const std::vector<std::string>& args) {
  BuildRequest request;
  std::optional<std::string> settings;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Every argument must be "--" plus at least one character; plain words are rejected.
    if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) throw Usage("unexpected argument '" + arg + "'");
    std::string key = arg.substr(2);
    std::optional<std::string> value;
    // "--name=Foo" gives key "name" and value "Foo"; "--name=" gives an empty value, which is not
    // treated as a missing one.
    if (auto eq = key.find('='); eq != std::string::npos) {
      value = key.substr(eq + 1);
      key.erase(eq);
    }
    // Flags take no value, so "--force=yes" is rejected.
    if (key == "force" || key == "no-programs") {
      if (value) throw Usage("--" + key + " takes no value");
      (key == "force" ? request.force : request.noPrograms) = true;
      continue;
    }
    if (key != "out" && key != "settings" && key != "file" && !IsValueKey(key))
      throw Usage("unknown option '--" + key + "' (see glintrex-pack build --help)");
    // The next argument is taken even when it starts with "--": "--name --force" sets the name to
    // "--force".
    if (!value) {
      if (i + 1 >= args.size()) throw Usage("--" + key + " needs a value");
      value = args[++i];
    }
    // --file may repeat; every other key is allowed once.
    if (key == "file") {
      request.extraFiles.push_back(*value);
    } else if (key == "settings") {
      if (settings) throw Usage("--settings is given twice");
      settings = *value;
    } else {
      if (request.values.count(key)) throw Usage("--" + key + " is given twice");
      request.values[key] = *value;
      request.origins[key] = "--" + key;
    }
  }
  // The settings file is read only after every option is in, so it can tell which keys the command
  // line set; its own path is used as given.
  if (settings) ReadSettingsFile(*settings, request);
  return request;
}

int Check(const std::vector<std::string>& args, std::ostream& out) {
  std::optional<std::string> folder;
  CheckOptions options;
  // The folder and the flag may come in either order; a second folder is an error.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--no-programs") options.programs = false;
    else if (args[i].compare(0, 2, "--") == 0) throw Usage("unknown option '" + args[i] + "' (see glintrex-pack check --help)");
    else if (folder) throw Usage("check takes one folder");
    else folder = args[i];
  }
  if (!folder) throw Usage("check needs a folder");
  const auto findings = CheckPackage(*folder, options);
  for (const Finding& f : findings) {
    out << (f.level == Finding::Level::Error ? "error: " : f.level == Finding::Level::Warning ? "warning: " : "note: ")
        << f.text << "\n";
  }
  // Only error findings change the verdict and the exit status; warnings still exit with 0.
  const bool ok = !HasErrors(findings);
  out << (ok ? "the package will play\n" : "the package will not play\n");
  return ok ? 0 : 1;
}

int Digest(const std::vector<std::string>& args, std::ostream& out) {
  // Exactly one file must follow the command word.
  if (args.size() != 2) throw Usage("digest takes one file");
  out << common::DigestText(common::MovieDigestOfBytes(ReadFile(args[1]))) << "\n";
  return 0;
}

// Any argument after the command counts, including one meant as a value, so "build --name --help"
// prints help.
bool WantsHelp(const std::vector<std::string>& args) {
  return std::any_of(args.begin() + 1, args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

}  // namespace

int PackMain(const std::vector<std::string>& args, const fs::path& exeDir, std::ostream& out, std::ostream& err) {
  // No arguments at all prints the general help on err with status 2, the same as a bad command
  // line.
  if (args.empty()) {
    GeneralHelp(err);
    return 2;
  }
  const std::string& command = args[0];
  try {
    // "help" works only as the first argument; "--help" after a command is handled by WantsHelp.
    if (command == "--help" || command == "-h" || command == "help") {
      GeneralHelp(out);
      return 0;
    }
    if (command == "build") {
      // The comma operator prints the help and then returns 0.
      if (WantsHelp(args)) return BuildHelp(out), 0;
      return Build(ParseBuild(args), exeDir, out, err);
    }
    if (command == "check") {
      if (WantsHelp(args)) return CheckHelp(out), 0;
      return Check(args, out);
    }
    if (command == "digest") {
      if (WantsHelp(args)) return DigestHelp(out), 0;
      return Digest(args, out);
    }
    throw Usage("unknown command '" + command + "' (build, check or digest)");
  } catch (const Usage& e) {
    err << "glintrex-pack: " << e.what() << "\n";
    return 2;
  } catch (const PackError& e) {
    err << "glintrex-pack: " << e.what() << "\n";
  } catch (const fs::filesystem_error& e) {
    // Prints the system message and the first path involved, and then exits with 1 like a
    // PackError.
    err << "glintrex-pack: " << e.code().message() << ": " << e.path1().string() << "\n";
  }
  return 1;
}

}  // namespace pack
