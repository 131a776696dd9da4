// The messages with which the door ends a session, as it logs them in
// ZIVIRU.ERR and shows them; the install check names them too.
#pragma once

#include <string>
#include <string_view>

namespace ostlin {

inline constexpr std::string_view kDoorNameUndefined = "DoorName or version not defined!!!, Terminating...";
inline constexpr std::string_view kInvalidPathData = "Invalid Path Data on CommandLine!!!, Terminating...";
inline constexpr std::string_view kConfigNotFound =
    "Configfile NOT FOUND or INVALID CommandLine Parameter!!!, Terminating...";
inline constexpr std::string_view kInvalidConfig = "Invalid configuration file!!!, Terminating...";
inline constexpr std::string_view kPlayerFileCorrupt = "Lord PLAYER.DAT Corrupt!!!, Terminating...";
inline constexpr std::string_view kFossilInitError = "Fossil Initialization error!!!, Terminating...";
inline constexpr std::string_view kCarrierLost = "Carrier Lost!!, Terminating...";
inline constexpr std::string_view kTimeExpired = "Time expired! Terminating ...";
inline constexpr std::string_view kKeyboardTimeOut = "KeyBoard TimeOut! Terminating ...";
// Shown to both screens before a run-time error ends the session.
inline constexpr std::string_view kProgramErrorBanner = "Program ERROR, please notify the SysOp ...";

// A host file (the drop file, the node data file) that is not there.
inline std::string notFoundMessage(std::string_view path) { return std::string(path) + " NOT FOUND!!!, Terminating..."; }
// A run-time error that is not retried.
inline std::string programErrorMessage(int e) { return "Program error #" + std::to_string(e) + ", Terminating..."; }
// A refused access that stayed refused through the retries.
inline std::string fileAccessErrorMessage(int e) { return "File access error #" + std::to_string(e); }

}  // namespace ostlin
