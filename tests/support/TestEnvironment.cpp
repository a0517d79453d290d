#include "support/TestEnvironment.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace zktest {
namespace {
std::filesystem::path g_home;
}

void setUpPrivateHome() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "zktest-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  g_home = tmpl;
  const std::pair<const char*, const char*> dirs[] = {
      {"XDG_CONFIG_HOME", ".config"},
      {"XDG_DATA_HOME", ".local/share"},
      {"XDG_CACHE_HOME", ".cache"},
      {"XDG_STATE_HOME", ".local/state"},
  };
  setenv("HOME", g_home.c_str(), 1);
  for (const auto& [var, sub] : dirs) {
    auto p = g_home / sub;
    std::filesystem::create_directories(p);
    setenv(var, p.c_str(), 1);
  }
  auto runtime = g_home / "run";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("TMPDIR", g_home.c_str(), 1);
}

std::filesystem::path privateHome() { return g_home; }

std::filesystem::path sourceDir() {
  if (const char* s = std::getenv("ZK_SOURCE_DIR"); s && *s) return s;
  return ZK_SOURCE_DIR_DEFAULT;
}

std::filesystem::path makeTempDir(const std::string& prefix) {
  std::string tmpl = (g_home / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

}  // namespace zktest
