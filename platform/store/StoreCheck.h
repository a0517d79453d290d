#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <map>
#include <memory>

#include "platform/core/Error.h"
#include "platform/store/ManagedObjectModel.h"

namespace platform {

// Checks of a store file for damage, and the recovery of what can still be
// read from a damaged one.
namespace storecheck {

// The marker beside a store that is open: present at the next open means the
// last one never closed (a crash, a kill, a power loss).
QString openMarkerPath(const QString& storePath);
// Writes the marker; answers whether one was there already.
bool markOpen(const QString& storePath);
void markClosed(const QString& storePath);

// Lets a check running on another connection step aside while the store
// writes: in rollback-journal mode a reader holding the file would make the
// writer's commit wait.
struct WriteGate {
  std::atomic<int> writers{0};
  std::atomic<bool> cancelled{false};
};

struct Result {
  bool damaged = false;
  bool cancelled = false;
  QStringList problems;  // SQLite's report, or the error that stopped the check
};

// SQLite's quick check (`full`: the integrity check, which also compares
// every index with its table) over the file, table by table, on a
// connection of its own; safe to run on any thread. A table whose check is
// interrupted by a write is checked again once the write is done.
Result check(const QString& storePath, bool full, const std::shared_ptr<WriteGate>& gate = nullptr);

struct Recovery {
  QString damagedPath;                  // where the damaged file was kept
  std::map<QString, qint64> recovered;  // rows copied, per entity
};

// Moves the damaged file (and its journal) aside under a name that exists
// nowhere yet, makes a new store of the model at `storePath` and copies into
// it every row of the model's tables that can still be read, skipping over
// damaged pages. False (with `error`) when the file cannot be moved aside
// or the new store cannot be made; the damaged file is never written.
bool recover(const QString& storePath, const std::shared_ptr<const ManagedObjectModel>& model, Recovery* out,
             Error* error);

// Whether an error of opening or reading a store says that the file is
// damaged rather than missing, locked or unreadable.
bool isDamageError(const Error& error);

}  // namespace storecheck
}  // namespace platform
