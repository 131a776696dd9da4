// Child roles: a test that needs a second process of its own (a console
// drawn inside tmux, say) runs this test binary again with OSTLIN_TEST_CHILD
// set to a role's name; the test main then runs that role instead of the
// tests, so the child is never reported as a test of its own.
#pragma once

#include <string>

namespace ostlin::test {

using ChildRole = int (*)();

// Registers a role at static initialisation; returns true so it can seed a
// namespace-scope constant.
bool registerChildRole(const std::string& name, ChildRole role);

// The environment entry that makes this test binary run `name`.
std::string childRoleSetting(const std::string& name);

// The path of this test binary, for running it again as a child.
std::string testBinaryPath();

}  // namespace ostlin::test
