// The saver's start-up reading: its INI named after the program file, the
// package folder and volume in it, a volume written back, and Data.dat from
// the folder the INI names. Input parts (cut at 0xFF): program file name,
// INI text, Data.dat.
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "common/DataFile.h"
#include "common/SideFiles.h"
#include "saver/savGlobal.h"
#include "tests/support/FakePlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::SplitInput(data, size, 3);
  // A fresh platform per input: what one input leaves behind would look like
  // a leak to the fuzzer and cost a leak scan on every run.
  testing_support::FakePlatform fake;
  fake.moduleFileName = parts[0];
  const std::string iniName = saver::SaverIniName();
  fuzz::Require(iniName == common::SaverIniName(parts[0]), "INI name of the running program");
  fuzz::Require(common::FileNameOf(iniName) == iniName, "INI name is a bare file name");
  if (parts.size() > 1) fake.PutFile(fake.windowsFolder + "\\" + iniName, parts[1]);

  const common::SaverIni ini = saver::ReadSaverIni(iniName);
  fuzz::Require(ini.Path.size() <= 2047, "INI values are cut at 2047 characters");
  const std::int32_t volume = ini.Volume >= 0 ? ini.Volume / 2 : 65535;
  saver::WriteSaverVolume(iniName, volume);
  const common::SaverIni after = saver::ReadSaverIni(iniName);
  fuzz::Require(after.Volume == volume, "a written volume reads back");
  fuzz::Require(after.Path == ini.Path, "writing the volume keeps the package folder");

  const std::string dataText = parts.size() > 2 ? parts[2] : std::string();
  fake.PutFile(ini.Path + common::kDataFile, dataText);
  const auto play = common::LoadFullScreen(fake.Files(), ini.Path);
  fuzz::Require(play.has_value(), "Data.dat found in the folder the INI names");
  return 0;
}
