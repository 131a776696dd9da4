// The test binary's main: runs a child role when asked to, and otherwise
// runs the tests in a scratch working directory of their own, failing the run
// when a test leaves a file there.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>

#include <unistd.h>

#include "support/child_role.h"
#include "support/temp_dir.h"

namespace ostlin::test {

namespace {

constexpr const char* kChildVariable = "OSTLIN_TEST_CHILD";

std::map<std::string, ChildRole>& roles() {
    static std::map<std::string, ChildRole> table;
    return table;
}

// Names what a test left in the working directory after it ended.
class LeftoverCheck : public ::testing::EmptyTestEventListener {
public:
    explicit LeftoverCheck(std::string dir) : dir_(std::move(dir)) {}
    void OnTestEnd(const ::testing::TestInfo& info) override {
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            std::cerr << info.test_suite_name() << "." << info.name() << " left "
                      << entry.path().filename().string() << " in its working directory\n";
            std::filesystem::remove_all(entry.path());
            failed = true;
        }
    }
    bool failed = false;

private:
    std::string dir_;
};

}  // namespace

bool registerChildRole(const std::string& name, ChildRole role) {
    roles()[name] = role;
    return true;
}

std::string childRoleSetting(const std::string& name) { return std::string(kChildVariable) + "=" + name; }

std::string testBinaryPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

}  // namespace ostlin::test

int main(int argc, char** argv) {
    using namespace ostlin::test;
    if (const char* role = std::getenv(kChildVariable); role != nullptr) {
        const auto found = roles().find(role);
        if (found == roles().end()) {
            std::cerr << "no child role " << role << "\n";
            return 2;
        }
        return found->second();
    }
    ::testing::InitGoogleTest(&argc, argv);
    const std::string home = std::filesystem::current_path().string();
    int result = 0;
    {
        TempDir scratch;
        std::filesystem::current_path(scratch.path());
        auto* check = new LeftoverCheck(scratch.path());
        ::testing::UnitTest::GetInstance()->listeners().Append(check);
        result = RUN_ALL_TESTS();
        if (check->failed) result = 1;
        std::filesystem::current_path(home);
    }
    return result;
}
