// The golden-screen files of the court's tests.
#include "support/gtest/expect_golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "support/court_fixture.h"
#include "support/temp_dir.h"

namespace ostlin::test {

namespace {

// The readable form's lines: one a CR LF of the bytes, and what follows the last.
std::vector<std::string> readableLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::istringstream in(readableBytes(bytes));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string goldenPath(const std::string& name) {
    return std::string(OSTLIN_SOURCE_DIR) + "/tests/court/golden/" + name + ".txt";
}

}  // namespace

void expectGolden(const std::string& name, std::string_view bytes) {
    if (std::getenv("OSTLIN_REGENERATE_GOLDEN") != nullptr) {
        writeFile(goldenPath(name), readableBytes(bytes));
        return;
    }
    const std::string golden = readFile(goldenPath(name));
    ASSERT_FALSE(golden.empty()) << "missing golden file " << goldenPath(name);
    const std::vector<std::string> expected = readableLines(bytesFromReadable(golden));
    const std::vector<std::string> actual = readableLines(bytes);
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const std::string want = i < expected.size() ? expected[i] : "(no line)";
        const std::string got = i < actual.size() ? actual[i] : "(no line)";
        if (want == got) continue;
        ADD_FAILURE() << goldenPath(name) << " line " << i + 1 << " of " << expected.size() << " differs\n"
                      << "expected: " << want << "\n"
                      << "actual:   " << got;
        return;
    }
}

}  // namespace ostlin::test
