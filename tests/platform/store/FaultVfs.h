#pragma once

// A test file layer over the default unix one that plays what disks and
// machines do to a store: a power loss that drops, reorders or tears the
// writes not yet synced (and the deletes not yet made durable by a
// directory sync), and a write that fails with a chosen error.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sqlite3.h>
#include <vector>

namespace faultvfs {

// What a power loss does to the writes since each file's last sync.
enum class Loss { AllUnsynced, RandomSubset, Torn };

struct Write {
  sqlite3_int64 offset;
  QByteArray data, before;
};

struct FileState;

struct Config {
  long long failAtWrite = 0;  // 1-based over all writes; 0: never
  int failCode = SQLITE_IOERR_WRITE;
  long long crashAtWrite = 0;
  Loss loss = Loss::AllUnsynced;
  unsigned seed = 1;
  // Observed:
  long long writes = 0;
  bool failed = false;
  bool crashed = false;
};

inline Config config;
inline sqlite3_vfs* base = nullptr;
inline sqlite3_vfs shim;

struct FileState {
  QString path;
  bool journal = false;
  sqlite3_file* real = nullptr;
  std::vector<Write> unsynced;
  sqlite3_int64 syncedSize = 0;
};
inline std::set<FileState*> openFiles;
// Deletes since the last directory sync, with what the file held.
inline std::vector<std::pair<QString, QByteArray>> pendingDeletes;

struct File {
  sqlite3_file header;
  FileState* state;
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
inline File* F(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

inline sqlite3_int64 sizeOf(sqlite3_file* real) {
  sqlite3_int64 n = 0;
  real->pMethods->xFileSize(real, &n);
  return n;
}

// The power loss: what each file holds is what reached the platter.
inline void losePower() {
  std::mt19937 random(config.seed);
  for (FileState* s : openFiles) {
    auto* real = s->real;
    std::vector<bool> lost(s->unsynced.size(), true);
    if (config.loss == Loss::RandomSubset)
      for (size_t i = 0; i < lost.size(); ++i) lost[i] = random() % 2;
    // Undo the lost writes newest first; a later kept write over the same
    // bytes is put back after.
    for (size_t k = s->unsynced.size(); k-- > 0;) {
      if (!lost[k]) continue;
      const Write& w = s->unsynced[k];
      QByteArray restore = w.before;
      if (config.loss == Loss::Torn) {
        // Half the sectors written, half garbage.
        restore = w.data;
        for (qsizetype i = 0; i < restore.size(); ++i)
          if ((i / 512) % 2 == 1) restore[i] = char(random());
      }
      real->pMethods->xWrite(real, restore.constData(), int(restore.size()), w.offset);
      for (size_t j = k + 1; j < s->unsynced.size(); ++j) {
        const Write& later = s->unsynced[j];
        if (!lost[j] && later.offset < w.offset + w.data.size() && w.offset < later.offset + later.data.size())
          real->pMethods->xWrite(real, later.data.constData(), int(later.data.size()), later.offset);
      }
    }
    // The file ends where its last sync or its last kept write left it.
    sqlite3_int64 end = s->syncedSize;
    for (size_t k = 0; k < s->unsynced.size(); ++k)
      if (!lost[k] || config.loss == Loss::Torn) end = std::max(end, s->unsynced[k].offset + s->unsynced[k].data.size());
    if (sizeOf(real) > end) real->pMethods->xTruncate(real, end);
    s->unsynced.clear();
  }
  // Deletes the directory never recorded come back.
  for (const auto& [path, bytes] : pendingDeletes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
  }
  pendingDeletes.clear();
  config.crashed = true;
}

inline int xClose(sqlite3_file* f) {
  openFiles.erase(F(f)->state);
  delete F(f)->state;
  return F(f)->real()->pMethods->xClose(F(f)->real());
}
inline int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
  if (config.crashed) return SQLITE_IOERR_READ;
  return F(f)->real()->pMethods->xRead(F(f)->real(), p, n, o);
}
inline int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
  if (config.crashed) return SQLITE_IOERR_WRITE;
  ++config.writes;
  if (config.failAtWrite && config.writes == config.failAtWrite) {
    config.failed = true;
    return config.failCode;
  }
  if (config.crashAtWrite && config.writes == config.crashAtWrite) {
    losePower();
    return SQLITE_IOERR_WRITE;
  }
  FileState* s = F(f)->state;
  Write w{o, QByteArray(static_cast<const char*>(p), n), QByteArray(n, '\0')};
  const sqlite3_int64 size = sizeOf(F(f)->real());
  if (o < size) F(f)->real()->pMethods->xRead(F(f)->real(), w.before.data(), int(std::min<sqlite3_int64>(n, size - o)), o);
  s->unsynced.push_back(std::move(w));
  return F(f)->real()->pMethods->xWrite(F(f)->real(), p, n, o);
}
inline int xTruncate(sqlite3_file* f, sqlite3_int64 n) {
  if (config.crashed) return SQLITE_IOERR_TRUNCATE;
  return F(f)->real()->pMethods->xTruncate(F(f)->real(), n);
}
inline int xSync(sqlite3_file* f, int flags) {
  if (config.crashed) return SQLITE_IOERR_FSYNC;
  const int rc = F(f)->real()->pMethods->xSync(F(f)->real(), flags);
  if (rc == SQLITE_OK) {
    FileState* s = F(f)->state;
    s->unsynced.clear();
    s->syncedSize = sizeOf(F(f)->real());
    // The unix layer syncs the directory with a new journal's first sync.
    if (s->journal) pendingDeletes.clear();
  }
  return rc;
}
inline int xFileSize(sqlite3_file* f, sqlite3_int64* n) { return F(f)->real()->pMethods->xFileSize(F(f)->real(), n); }
inline int xLock(sqlite3_file* f, int l) { return F(f)->real()->pMethods->xLock(F(f)->real(), l); }
inline int xUnlock(sqlite3_file* f, int l) { return F(f)->real()->pMethods->xUnlock(F(f)->real(), l); }
inline int xCheckReservedLock(sqlite3_file* f, int* r) {
  return F(f)->real()->pMethods->xCheckReservedLock(F(f)->real(), r);
}
inline int xFileControl(sqlite3_file* f, int op, void* a) {
  return F(f)->real()->pMethods->xFileControl(F(f)->real(), op, a);
}
inline int xSectorSize(sqlite3_file* f) { return F(f)->real()->pMethods->xSectorSize(F(f)->real()); }
inline int xDeviceCharacteristics(sqlite3_file* f) {
  return F(f)->real()->pMethods->xDeviceCharacteristics(F(f)->real());
}

// Version 1: no shared memory and no mapping, so every write passes here.
inline const sqlite3_io_methods methods = {1,         xClose,      xRead,   xWrite,   xTruncate,
                                           xSync,     xFileSize,   xLock,   xUnlock,  xCheckReservedLock,
                                           xFileControl, xSectorSize, xDeviceCharacteristics,
                                           nullptr,   nullptr,     nullptr, nullptr,  nullptr,
                                           nullptr};

inline int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = F(f);
  file->header.pMethods = nullptr;
  if (config.crashed) return SQLITE_CANTOPEN;
  const int rc = base->xOpen(base, name, file->real(), flags, outFlags);
  if (rc != SQLITE_OK || !file->real()->pMethods) return rc;
  file->state = new FileState;
  file->state->path = name ? QString::fromUtf8(name) : QString();
  file->state->journal = flags & SQLITE_OPEN_MAIN_JOURNAL;
  file->state->real = file->real();
  file->state->syncedSize = sizeOf(file->real());
  openFiles.insert(file->state);
  file->header.pMethods = &methods;
  return rc;
}

inline int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
  if (config.crashed) return SQLITE_IOERR_DELETE;
  if (!syncDir) {
    QFile f(QString::fromUtf8(name));
    if (f.open(QIODevice::ReadOnly)) pendingDeletes.emplace_back(QString::fromUtf8(name), f.readAll());
  } else {
    pendingDeletes.clear();
  }
  return base->xDelete(base, name, syncDir);
}

// Installed as the default file layer for the scope; the configuration
// starts afresh.
struct Installed {
  explicit Installed(Config c = {}) {
    config = c;
    pendingDeletes.clear();
    base = sqlite3_vfs_find("unix");
    shim = *base;
    shim.zName = "zk-fault";
    shim.szOsFile = int(sizeof(File)) + base->szOsFile;
    shim.xOpen = xOpen;
    shim.xDelete = xDelete;
    sqlite3_vfs_register(&shim, 1);
  }
  ~Installed() {
    sqlite3_vfs_unregister(&shim);
    sqlite3_vfs_register(base, 1);
    config = {};
    pendingDeletes.clear();
  }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;
};

}  // namespace faultvfs
