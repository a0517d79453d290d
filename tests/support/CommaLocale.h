// Switches LC_NUMERIC to a locale whose decimal mark is a comma, for tests
// that show number formatting does not depend on the C locale. When none is
// installed it builds one with localedef under the private test home.
#pragma once

#include <clocale>
#include <cstdlib>
#include <string>

#include "support/TestEnvironment.h"

namespace zktest {

class CommaLocale {
 public:
  CommaLocale() {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    saved_ = old ? old : "C";
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8"})
      if ((active_ = std::setlocale(LC_NUMERIC, name) != nullptr)) return;
    std::string dir = (privateHome() / "locales").string();
    std::string command = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir +
                          "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    setenv("LOCPATH", dir.c_str(), 1);
    active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  }
  ~CommaLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  // True when the decimal mark is a comma now.
  bool active() const { return active_ && std::localeconv()->decimal_point[0] == ','; }

 private:
  std::string saved_;
  bool active_ = false;
};

}  // namespace zktest
