// A stand-in for the binding layer's host services over POSIX files: 80
// handles by 16-bit path, path types from stat, and a font table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zktest {

// Counts writes, closes and renames down: the one at 0 fails (a short
// write, a close or rename answering -1); negative never fails.
extern int fail_step_after;
// Handles open right now.
int open_files();
std::vector<uint16_t> u16(const std::string& utf8);
// A fresh directory under the test's private temporary tree.
std::string temp_dir();
void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
// Fonts that xsw_font_display_name knows, and the name it resolves to.
extern std::string known_font;
extern std::string resolved_font;

}  // namespace zktest
