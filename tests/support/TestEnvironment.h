#pragma once

#include <filesystem>
#include <string>

namespace zktest {

// Each test process runs with its own HOME and XDG directories under a fresh
// temporary root, so no test can read or change the real user's files.
void setUpPrivateHome();

// The private root made by setUpPrivateHome().
std::filesystem::path privateHome();

// The source tree, for fixtures committed beside the tests.
std::filesystem::path sourceDir();

// A fresh empty directory under the private root.
std::filesystem::path makeTempDir(const std::string& prefix = "t");

}  // namespace zktest
