// The door session's state: what the command line, the configuration, the
// host's drop and node files and the player's record say, and the
// bookkeeping of the file retries and the session guards.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ostlin {

struct DoorContext {
    std::string doorName;     // 30 characters, blank-padded
    std::string doorVersion;  // 10 characters, blank-padded

    // Command line.
    std::string moduleDir;
    std::int16_t node = 0;
    std::int16_t handshake = 0;
    std::int16_t statsStatusLine = 0;
    std::int16_t fixedCrtPort = 0;

    // Configuration (ZIVIRU.DAT).
    std::string hostDir;  // 31 characters, blank-padded, normally ends in a backslash
    std::string kitDir;   // 31 characters; empty until the configuration is read
    std::int16_t configLoaded = 0;

    // Drop file (INFO.<node>) and node data file.
    std::string dropFilePath;  // 43 characters
    std::int16_t playerRecordNumber = 0;
    std::int16_t ansi = 0;
    std::int16_t rip = 0;
    std::int16_t fairy = 0;
    std::int16_t minutesLeft = 0;
    std::string dropPlayerName;  // 30 characters
    std::int16_t commPort = 0;
    std::int32_t baud = 0;
    std::int32_t lockedBaud = 0;
    std::int16_t fossil = 0;
    std::int16_t irq = 0;

    std::int16_t local = 0;
    std::int16_t channelOpened = 0;  // the serial channel was opened by openPort
    std::string playerFilePath;      // 43 characters
    std::string displayName;
    std::string statusName;  // 50 characters
    std::array<std::string, 2> booleanNames{"FALSE", "TRUE"};
    std::string crlf = "\r\n";

    // Shared file access.
    std::int16_t fileRetries = 0;
    std::int16_t retryPending = 0;

    // Session guards and status line.
    std::int16_t lastComputedMinutes = 0;
    std::int32_t endMinute = 0;  // minutesLeft + anchorMinute: up to 32767 + 1439
    std::int16_t anchorMinute = 0;
    // Real elapsed time (the platform's steady clock) at the start of the
    // clock minute of the last re-anchoring: minutes are counted from here.
    std::int64_t anchorStartMs = 0;
    std::int16_t lastShownMinutes = 0;
    std::string lastStatusText;

    // Exit bookkeeping: endSession runs its write-back at most once; once the
    // fatal path has begun a lost carrier no longer starts another one; and
    // a failure while the error log is written drops the log line instead of
    // entering the fatal path again.
    std::int16_t exiting = 0;
    std::int16_t failing = 0;
    std::int16_t writingLog = 0;
};

}  // namespace ostlin
