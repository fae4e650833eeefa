// The in-memory services keep the rules the programs rely on: Windows paths,
// the profile functions' semantics, the registry's, links that behave as files.
#include <gtest/gtest.h>

#include "common/Errors.h"
#include "tests/support/FakePlatform.h"

namespace {

using platform::RegRoot;
using testing_support::FakePlatform;

// A file is found case-insensitively for A to Z, with either slash, with "." and ".." segments and
// doubled separators, by a bare name resolved against currentFolder, and by a rooted path that has
// no drive.
TEST(FakeFiles, OneFileUnderEveryWindowsSpelling) {
  FakePlatform fake;
  fake.PutFile("C:\\Windows\\Ocean.ini", "x");
  fake.currentFolder = "C:\\Windows";
  for (const char* spelling : {"c:/windows/OCEAN.INI", "C:\\WINDOWS\\.\\Ocean.ini", "C:\\Other\\..\\Windows\\Ocean.ini",
                               "Ocean.ini", "\\Windows\\ocean.ini", "C:\\\\Windows\\\\Ocean.ini"})
    EXPECT_TRUE(fake.Files().FileExists(spelling)) << spelling;
  // A path that continues below a file names nothing.
  EXPECT_FALSE(fake.Files().FileExists("C:\\Windows\\Ocean.ini\\x"));
  // Letters beyond a-z are compared as they are.
  fake.PutFile("C:\\Ünïcødé 名前\\a.txt", "x");
  // Only the case of A to Z is folded: "a.txt" and "A.TXT" match, while the other letters must
  // match byte for byte.
  EXPECT_TRUE(fake.Files().FileExists("c:\\Ünïcødé 名前\\A.TXT"));
  EXPECT_TRUE(fake.Files().FolderExists("C:\\Ünïcødé 名前\\"));
}

TEST(FakeFiles, WritesNeedTheirFolderAndRespectReadOnly) {
  FakePlatform fake;
  auto& files = fake.Files();
  const std::string folder = "C:\\Program Files\\Ünïcødé 名前\\Screen Saver";
  // A write into a missing folder throws FileError, whereas CopyFile reports the same failure by
  // returning false.
  EXPECT_THROW(files.WriteFileBytes(folder + "\\a.txt", "a"), common::FileError);
  EXPECT_FALSE(files.CopyFile("C:\\nothing.txt", folder + "\\a.txt", true));
  // CreateFolder accepts a trailing backslash and also creates each missing parent, as the next
  // check shows.
  ASSERT_TRUE(files.CreateFolder(folder + "\\"));
  EXPECT_TRUE(files.FolderExists("C:\\Program Files\\Ünïcødé 名前"));
  files.WriteFileBytes(folder + "\\a.txt", "old");
  fake.PutFile("C:\\Setup\\a.txt", "new");

  // The rows run in order against the one target file, so each row starts from what the row before
  // it left behind.
  struct Case {
    const char* what;
    bool overwrite, readOnly, ok;
    const char* after;
  } cases[] = {
      {"no overwrite keeps the file", false, false, false, "old"},
      {"overwrite replaces it", true, false, true, "new"},
      {"a read-only file is not replaced", true, true, false, "new"},
  };
  for (const auto& c : cases) {
    // The read-only attribute set here stays set after the loop, which is why the delete below
    // fails until the attribute is reset to Normal.
    if (c.readOnly) files.SetFileAttributes(folder + "\\a.txt", platform::attr::ReadOnly);
    // The target is spelled A.TXT to show that a different case names the same existing file.
    EXPECT_EQ(files.CopyFile("C:\\Setup\\a.txt", folder + "\\A.TXT", c.overwrite), c.ok) << c.what;
    EXPECT_EQ(fake.FileText(folder + "\\a.txt"), c.after) << c.what;
  }
  EXPECT_FALSE(files.DeleteFile(folder + "\\a.txt"));  // still read-only
  files.SetFileAttributes(folder + "\\a.txt", platform::attr::Normal);
  EXPECT_TRUE(files.DeleteFile(folder + "\\a.txt"));
  // A file in the way of a folder.
  fake.PutFile("C:\\Blocked", "x");
  // CreateFolder fails where a file already holds the name of a folder on the path.
  EXPECT_FALSE(files.CreateFolder("C:\\Blocked\\Sub"));
}

TEST(FakeFiles, MoveListAndRemoveFolders) {
  FakePlatform fake;
  auto& files = fake.Files();
  fake.PutFile("C:\\Apps\\One.txt", "1");
  fake.PutFile("C:\\Apps\\Two.TXT", "2");
  fake.PutFile("C:\\Apps\\Sub\\Three.txt", "3");
  // Only files directly in the folder are listed, with their stored case; the Sub folder and its
  // file are left out.
  EXPECT_EQ(files.ListFiles("C:\\apps\\"), (std::vector<std::string>{"One.txt", "Two.TXT"}));
  // MoveFile refuses a target that already exists, even one spelled in another case, and a target
  // whose folder is missing.
  EXPECT_FALSE(files.MoveFile("C:\\Apps\\One.txt", "C:\\Apps\\two.txt"));  // target exists
  EXPECT_FALSE(files.MoveFile("C:\\Apps\\One.txt", "C:\\Nowhere\\One.txt"));
  EXPECT_TRUE(files.MoveFile("C:\\Apps\\One.txt", "C:\\Apps\\Sub\\One.txt"));
  EXPECT_FALSE(files.RemoveFolder("C:\\Apps\\Sub"));  // not empty
  EXPECT_TRUE(files.DeleteFile("C:\\Apps\\Sub\\One.txt"));
  EXPECT_TRUE(files.DeleteFile("C:\\Apps\\Sub\\Three.txt"));
  // RemoveFolder removes only an empty folder.
  EXPECT_FALSE(files.RemoveFolder("C:\\Apps"));  // holds Two.TXT
  EXPECT_TRUE(files.RemoveFolder("C:\\Apps\\Sub"));
  EXPECT_FALSE(files.FolderExists("C:\\Apps\\Sub"));
}

// ReadText returns UTF-8 in every case. A UTF-8 byte order mark is dropped, UTF-16LE with its mark
// is converted, valid UTF-8 passes through, and any other bytes are read as the ANSI code page.
TEST(FakeFiles, TextComesOutAsUtf8) {
  FakePlatform fake;
  struct Case {
    const char* what;
    std::string bytes, text;
  } cases[] = {
      {"ANSI code page", "Caf\xE9 \x80", "Café €"},
      {"UTF-8", "Café 名前", "Café 名前"},
      {"UTF-8 with its mark", "\xEF\xBB\xBFOcean", "Ocean"},
      {"UTF-16LE with its mark", std::string("\xFF\xFE\x0D\x54\x4D\x52", 6), "名前"},
  };
  for (const auto& c : cases) {
    // Each row writes to the same path, and PutFile replaces the file's contents.
    fake.PutFile("C:\\Data.dat", c.bytes);
    EXPECT_EQ(fake.Files().ReadText("C:\\Data.dat"), c.text) << c.what;
  }
}

// Profile semantics: section and key names match in any case, and a replaced key keeps its stored
// spelling (FILE1). A new key goes at the end of its section and a new section at the end of the
// file. A missing key or file gives the default.
TEST(FakeProfile, KeysAndSectionsWhereTheSystemPutsThem) {
  FakePlatform fake;
  auto& ini = fake.Profile();
  const std::string log = "C:\\Savers\\UNINSTALL.INI";
  // The write fails while C:\Savers does not exist; the PutFile that follows creates both the
  // folder and the file.
  EXPECT_FALSE(ini.WriteProfileString(log, "FILES", "FILE1", "a"));  // no such folder
  fake.PutFile(log, "[FILES]\r\nFILE1=a\r\n\r\n[DESKTOP]\r\nSHORTCUT4=x.lnk\r\n");
  EXPECT_TRUE(ini.WriteProfileString(log, "files", "FILE3", "Saver.exe"));
  EXPECT_TRUE(ini.WriteProfileString(log, "DIRECTORIES", "DIRECTORY1", "C:\\Ünïcødé 名前"));
  EXPECT_TRUE(ini.WriteProfileString(log, "Files", "file1", "b"));
  EXPECT_EQ(fake.FileText(log),
            "[FILES]\r\nFILE1=b\r\nFILE3=Saver.exe\r\n\r\n[DESKTOP]\r\nSHORTCUT4=x.lnk\r\n"
            "[DIRECTORIES]\r\nDIRECTORY1=C:\\Ünïcødé 名前\r\n");
  EXPECT_EQ(ini.ReadProfileString(log, "directories", "directory1", "NONE"), "C:\\Ünïcødé 名前");
  EXPECT_EQ(ini.ReadProfileString(log, "FILES", "FILE2", "NONE"), "NONE");
  EXPECT_EQ(ini.ReadProfileString("C:\\Savers\\missing.ini", "FILES", "FILE1", "NONE"), "NONE");

  // The reader's buffer: 1024 characters show 1023.
  ini.WriteProfileString(log, "FILES", "FILE40", std::string(1500, 'x'));
  // The size argument stands for the reader's buffer, so 1024 leaves room for 1023 characters and
  // a terminator. Without it, all 1500 come back.
  EXPECT_EQ(ini.ReadProfileString(log, "FILES", "FILE40", "NONE", 1024).size(), 1023u);
  EXPECT_EQ(ini.ReadProfileString(log, "FILES", "FILE40", "").size(), 1500u);

  // Erasing a section removes all of its keys and leaves the other sections as they were.
  EXPECT_TRUE(ini.EraseProfileSection(log, "Files"));
  EXPECT_EQ(ini.ReadProfileString(log, "FILES", "FILE3", "NONE"), "NONE");
  EXPECT_EQ(ini.ReadProfileString(log, "DESKTOP", "SHORTCUT4", "NONE"), "x.lnk");
  // A bare name lives in the Windows folder.
  ini.WriteProfileString("GlintrexSaver.ini", "Ocean", "DataPath", "C:\\Ocean");
  // A bare file name is resolved into C:\WINDOWS.
  EXPECT_TRUE(fake.HasFile("C:\\WINDOWS\\GlintrexSaver.ini"));
}

// Registry rules: a key path is accepted with or without a leading backslash, and names match in
// any case. A write to a missing key fails, creating a key also creates its parents, and the two
// roots are separate. Deleting a missing value fails, and so does deleting a key that has subkeys.
TEST(FakeRegistry, CreateWriteDelete) {
  FakePlatform fake;
  auto& reg = fake.Registry();
  const std::string run = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  EXPECT_FALSE(reg.RegWrite(RegRoot::CurrentUser, run, "Ocean screen saver", platform::RegString("x")));
  EXPECT_FALSE(reg.RegKeyExists(RegRoot::CurrentUser, "Software\\Microsoft"));
  ASSERT_TRUE(reg.RegCreateKey(RegRoot::CurrentUser, run));
  EXPECT_TRUE(reg.RegKeyExists(RegRoot::CurrentUser, "software\\microsoft"));  // parents come with it
  EXPECT_FALSE(reg.RegKeyExists(RegRoot::LocalMachine, run));
  const std::string value = "\"C:\\Ünïcødé 名前\\TaskTray.exe\"";
  ASSERT_TRUE(reg.RegWrite(RegRoot::CurrentUser, run, "Ocean screen saver", platform::RegString(value)));
  auto read = reg.RegRead(RegRoot::CurrentUser, run.substr(1), "OCEAN SCREEN SAVER");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->type, platform::RegType::String);
  EXPECT_EQ(read->data, value);
  EXPECT_TRUE(reg.RegDeleteValue(RegRoot::CurrentUser, run, "Ocean screen saver"));
  EXPECT_FALSE(reg.RegDeleteValue(RegRoot::CurrentUser, run, "Ocean screen saver"));
  EXPECT_FALSE(reg.RegDeleteKey(RegRoot::CurrentUser, "Software\\Microsoft\\Windows"));  // has subkeys
  EXPECT_TRUE(reg.RegDeleteKey(RegRoot::CurrentUser, run));
  EXPECT_FALSE(reg.RegKeyExists(RegRoot::CurrentUser, run));
}

// A shell link is stored as a file, so MoveFile carries the link's data to the new path and
// DeleteFile removes it. LinkAt matches paths in any case, and writing a link into a missing
// folder throws FileError.
TEST(FakeShell, LinksAreFilesThatMoveAndDelete) {
  FakePlatform fake;
  const std::string programs = fake.Shell().SpecialFolderPath(platform::SpecialFolder::Programs);
  platform::ShellLink link;
  link.linkPath = programs + "\\Uninstall.lnk";
  link.target = "C:\\Ünïcødé 名前\\Uninstall.exe";
  link.workingFolder = "C:\\Ünïcødé 名前";
  fake.Shell().WriteShellLink(link);
  const std::string group = programs + "\\Ocean screen saver";
  ASSERT_TRUE(fake.Files().CreateFolder(group));
  ASSERT_TRUE(fake.Files().MoveFile(link.linkPath, group + "\\Uninstall.lnk"));
  ASSERT_NE(fake.LinkAt(group + "\\uninstall.lnk"), nullptr);
  EXPECT_EQ(fake.LinkAt(group + "\\uninstall.lnk")->workingFolder, "C:\\Ünïcødé 名前");
  EXPECT_EQ(fake.LinkAt(link.linkPath), nullptr);
  EXPECT_TRUE(fake.Files().DeleteFile(group + "\\Uninstall.lnk"));
  EXPECT_EQ(fake.LinkAt(group + "\\Uninstall.lnk"), nullptr);

  link.linkPath = "C:\\No such folder\\x.lnk";
  EXPECT_THROW(fake.Shell().WriteShellLink(link), common::FileError);
}

}  // namespace
