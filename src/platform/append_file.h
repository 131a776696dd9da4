// Appending a line to a log that other users' files and devices may stand in
// for: only a regular file is written, never through a symlink and never
// waiting on a FIFO or a device.
#pragma once

#include <string>
#include <string_view>

namespace ostlin {

enum class AppendResult {
    Written,
    NotRegular,  // a symlink, FIFO, directory or device is there: nothing written
    NotOpened,   // it could not be opened or created (no permission, no such directory)
    Failed,      // a regular file that could not be written
};

// Appends `bytes` in one write to the file at `posixPath`, creating it when
// missing.
AppendResult appendToRegularFile(const std::string& posixPath, std::string_view bytes);

}  // namespace ostlin
