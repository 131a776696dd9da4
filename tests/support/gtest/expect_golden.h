// Golden caller bytes, for the tests (this part of the support uses
// GoogleTest, so it is compiled into the test binary alone).
#pragma once

#include <string>
#include <string_view>

namespace ostlin::test {

// Compares the caller's bytes with tests/court/golden/<name>.txt, in the
// readable form, and fails the test at the first line that differs; writes
// the file instead when OSTLIN_REGENERATE_GOLDEN is set (to be checked by eye).
void expectGolden(const std::string& name, std::string_view bytes);

}  // namespace ostlin::test
