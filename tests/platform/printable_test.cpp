// The one rule for control bytes in outside text.
#include "platform/printable.h"

#include <gtest/gtest.h>

namespace ostlin {
namespace {

TEST(Printable, EveryControlByteAndDelIsAQuestionMarkAndNothingElseChanges) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"Thorne of the Wood", "Thorne of the Wood"},
        {std::string("a\0b", 3), "a?b"},
        {"\x1b[2J\r\n\t\x07", "?[2J????"},
        {"\x1f \x7e\x7f", "? ~?"},
        // Code page 437 letters, C1 codes among them, are the screens' to show.
        {"\x80\x9b\xc7\xff", "\x80\x9b\xc7\xff"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(printable(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace ostlin
