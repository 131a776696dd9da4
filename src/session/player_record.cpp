// The player record's fields as text.
#include "session/player_record.h"

#include <ostream>

namespace ostlin {

namespace {

struct FieldTexts {
    template <typename Number>
    void operator()(const char* name, const Number& value) {
        texts.emplace_back(name, std::to_string(value));
    }
    void operator()(const char* name, const std::array<std::uint8_t, 4>& bytes) {
        std::string text;
        for (std::uint8_t b : bytes) {
            if (!text.empty()) text += ' ';
            text += std::to_string(b);
        }
        texts.emplace_back(name, text);
    }
    void operator()(const char* name, const std::string& text, std::size_t) {
        texts.emplace_back(name, "\"" + text + "\"");
    }
    std::vector<std::pair<std::string, std::string>> texts;
};

}  // namespace

std::vector<std::pair<std::string, std::string>> playerFieldTexts(const PlayerRecord& r) {
    FieldTexts collect;
    forEachPlayerField(r, collect);
    return collect.texts;
}

std::ostream& operator<<(std::ostream& out, const PlayerRecord& r) {
    for (const auto& [name, value] : playerFieldTexts(r)) out << "\n  " << name << " " << value;
    return out;
}

}  // namespace ostlin
