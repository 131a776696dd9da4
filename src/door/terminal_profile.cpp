// Reading the sysop's choice of how the caller's terminal is spoken to.
#include "door/terminal_profile.h"

#include <cstdlib>
#include <string>

#include "door/session_failure.h"
#include "platform/printable.h"
#include "session/basic_text.h"

namespace ostlin {

namespace {

constexpr std::string_view kAuto = "AUTO";

// "bbs, modern or auto".
std::string expectedWords() {
    std::string words;
    for (const TerminalProfile& profile : terminalProfiles()) words += std::string(profile.name) + ", ";
    words.erase(words.size() - 2);
    return words + " or auto";
}

}  // namespace

std::optional<ProfileSetting> parseProfileSetting(std::string_view value) {
    using Choice = ProfileSetting::Choice;
    if (value.empty()) return ProfileSetting{};
    if (upper(value) == kAuto) return ProfileSetting{Choice::Auto, nullptr};
    if (const TerminalProfile* profile = findTerminalProfile(value)) return ProfileSetting{Choice::Named, profile};
    return std::nullopt;
}

ProfileSetting readProfileSetting(Session& s) {
    const char* value = std::getenv("OSTLIN_TERMINAL");
    const std::string_view text = value == nullptr ? std::string_view{} : std::string_view(value);
    const std::optional<ProfileSetting> setting = parseProfileSetting(text);
    if (!setting) {
        failSession(s,
                    "Invalid setting OSTLIN_TERMINAL=\"" + printable(text.substr(0, 40)) + "\": expected " +
                        expectedWords() + ", Terminating...",
                    SaveCode::Discard);
    }
    return *setting;
}

}  // namespace ostlin
