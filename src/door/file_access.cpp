// Shared file access with retries.
#include "door/file_access.h"

namespace ostlin {

bool fileExists(Session& s, std::string_view path) { return s.dos.findFirst(path); }

void discardFile(Session& s, std::string_view path) {
    try {
        s.dos.remove(path);
    } catch (const DosError&) {
    }
}

void openShared(Session& s, std::string_view path, DosFile& channel, int mode, int recordLength) {
    try {
        retryRefused(s, [&] { channel.open(s.dos, path, mode, recordLength); });
    } catch (const DosError& error) {
        failOnError(s, error.number());
    }
}

// Each try waits a moment for a lock that another node holds for its short
// step, so nodes that add at once go one after another without a retry.
void lockShared(Session& s, std::string_view path, std::optional<ExclusiveFileLock>& lock) {
    constexpr int kPatienceMs = 250;
    try {
        retryRefused(s, [&] { lock.emplace(s.dos.resolve(path), kPatienceMs); });
    } catch (const DosError& error) {
        failOnError(s, error.number());
    }
}

}  // namespace ostlin
