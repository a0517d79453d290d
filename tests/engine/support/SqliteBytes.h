// The bytes of a SQLite database made in memory by running a script, for
// the fixtures, seeds and benchmarks of database-backed books.
#pragma once

#include <sqlite3.h>

#include <string>

namespace zktest {

// error receives SQLite's message when the script fails (empty otherwise).
inline std::string sqlite_bytes(const std::string& script, std::string* error = nullptr) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  char* message = nullptr;
  if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK && error)
    *error = message ? message : "failed";
  sqlite3_free(message);
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
  std::string out(reinterpret_cast<char*>(bytes), static_cast<size_t>(size));
  sqlite3_free(bytes);
  sqlite3_close(db);
  return out;
}

}  // namespace zktest
