#pragma once
// A temporary folder of this test process alone, so that fixed file names of one test binary
// never meet those of another running at the same time. Removed when the process ends.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fixtures {

class ProcessTempFolder {
public:
    ProcessTempFolder()
        : path(testing::TempDir() + "orvane-test-" + std::to_string(::getpid()) + "/")
    {
        std::error_code ignored;
        std::filesystem::create_directories(path, ignored);
    }
    ~ProcessTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    const std::string path;
};

}  // namespace fixtures

// The folder's path, ending in a separator like testing::TempDir().
inline std::string ProcessTempDir()
{
    static const fixtures::ProcessTempFolder folder;
    return folder.path;
}
