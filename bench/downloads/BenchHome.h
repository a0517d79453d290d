#pragma once

// The download benchmarks run in a home of their own, so that the library,
// the caches and the user defaults they write go with it.

#include <QByteArray>
#include <QTemporaryDir>

inline void useTemporaryHome(const QTemporaryDir& home) {
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
  qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
}
