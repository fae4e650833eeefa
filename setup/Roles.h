#pragma once
// The two roles of the setup program, chosen by the name it was started under.
#include <string>
#include <vector>

namespace setup {

enum class Role { Install, Uninstall, Refused };

inline constexpr const char* kLaunchArgument = "QnbmxPoregze";
inline constexpr const char* kInstallTitle = "Glintrex Saver Install";
inline constexpr const char* kUninstallTitle = "Glintrex Saver Un-Install";
inline constexpr const char* kRefusalText = "Error : Glintrex System File.";

// programPath: argument 0; args: the arguments after it.
Role ChooseRole(const std::string& programPath, const std::vector<std::string>& args);

// Start-up: picks the role, creates the main window (or shows the refusal
// box) and runs the message loop. Returns the exit code.
int SetupMain(const std::string& programPath, const std::vector<std::string>& args);

}  // namespace setup
