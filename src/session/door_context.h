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
    bool statsStatusLine = false;

    // Configuration (ZIVIRU.DAT).
    std::string hostDir;  // 31 characters, blank-padded, normally ends in a backslash
    std::string kitDir;   // 31 characters; empty until the configuration is read
    bool configLoaded = false;

    // Drop file (INFO.<node>) and node data file.
    std::string dropFilePath;  // 43 characters
    std::int16_t playerRecordNumber = 0;
    bool ansi = false;
    bool rip = false;
    bool fairy = false;
    std::int16_t minutesLeft = 0;
    std::string dropPlayerName;  // 30 characters
    std::int16_t commPort = 0;
    std::int32_t baud = 0;
    std::int32_t lockedBaud = 0;
    bool fossil = false;
    std::int16_t irq = 0;

    bool local = false;
    bool channelOpened = false;  // the serial channel was opened by openPort
    std::string playerFilePath;      // 43 characters
    std::string displayName;
    std::string statusName;  // 50 characters
    std::array<std::string, 2> booleanNames{"FALSE", "TRUE"};
    std::string crlf = "\r\n";

    // Shared file access.
    std::int16_t fileRetries = 0;  // failed tries since the last access that completed

    // Session guards and status line.
    std::int16_t lastComputedMinutes = 0;
    std::int32_t endMinute = 0;  // minutesLeft + anchorMinute: up to 32767 + 1439
    std::int16_t anchorMinute = 0;
    // Real elapsed time (the platform's steady clock) at the start of the
    // clock minute of the last re-anchoring: minutes are counted from here.
    std::int64_t anchorStartMs = 0;
    std::int16_t lastShownMinutes = 0;
    // The minutes the count has taken off the time left (the sysop's keys
    // aside): what the session log gives as the minutes used.
    std::int32_t minutesCounted = 0;
    std::string lastStatusText;

    // A lost carrier ends the session: from the opening of the serial
    // channel until the exit begins, whose own file retries must not end
    // it a second time.
    bool carrierWatched = false;
};

}  // namespace ostlin
