#include "platform/store/StoreCheck.h"

#include <QCollator>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <limits>
#include <sqlite3.h>
#include <thread>
#include <vector>

#include "platform/store/PersistentStore.h"

namespace platform::storecheck {

namespace {

QString quotedName(const QString& name) {
  QString q = name;
  q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

QString text(sqlite3_stmt* st, int col) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return QString::fromUtf8(t ? t : "", sqlite3_column_bytes(st, col));
}

// A read-only connection to the file with the store's collation, so that
// the localized indexes can be walked.
struct Reader {
  sqlite3* db = nullptr;
  QCollator collator = PersistentStore::storeCollator();
  explicit Reader(const QString& path) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
      return;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 60000);
    PersistentStore::installCollation(db, &collator);
  }
  ~Reader() { sqlite3_close_v2(db); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }
};

int interruptWhenWriting(void* arg) {
  const auto* gate = static_cast<const WriteGate*>(arg);
  return gate->writers.load() > 0 || gate->cancelled.load();
}

QStringList tableNames(sqlite3* db, int* rc) {
  QStringList names;
  sqlite3_stmt* st = nullptr;
  *rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr);
  if (*rc == SQLITE_OK) {
    while ((*rc = sqlite3_step(st)) == SQLITE_ROW) names << text(st, 0);
  }
  sqlite3_finalize(st);
  return names;
}

QStringList columnsOf(sqlite3* db, const QString& table) {
  QStringList columns;
  sqlite3_stmt* st = nullptr;
  const QByteArray sql = (QStringLiteral("PRAGMA table_info(") + quotedName(table) + QLatin1Char(')')).toUtf8();
  if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW) columns << text(st, 1);
  sqlite3_finalize(st);
  return columns;
}

// A name beside `path` that nothing has yet: "Database-damaged-<time>.sqlite".
QString asideName(const QString& path) {
  const QFileInfo info(path);
  const QString stem = info.dir().filePath(info.completeBaseName() + QStringLiteral("-damaged-") +
                                           QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")));
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  QString candidate = stem + suffix;
  for (int n = 2; QFileInfo::exists(candidate) || QFileInfo::exists(candidate + QStringLiteral("-journal")); ++n)
    candidate = stem + QStringLiteral("-%1").arg(n) + suffix;
  return candidate;
}

// Copies the rows of one table that can be read, in row order; past a
// damaged page, the next row that can be reached by a search is found and
// the copy goes on from there.
qint64 copyTable(sqlite3* from, sqlite3* to, const QString& table, const QStringList& columns) {
  const QString list = columns.join(QStringLiteral(", "));
  const QByteArray scan = (QStringLiteral("SELECT \"Z_PK\", ") + list + QStringLiteral(" FROM ") + quotedName(table) +
                           QStringLiteral(" WHERE \"Z_PK\" > ? ORDER BY \"Z_PK\""))
                              .toUtf8();
  const QByteArray probe = (QStringLiteral("SELECT \"Z_PK\" FROM ") + quotedName(table) +
                            QStringLiteral(" WHERE \"Z_PK\" > ? ORDER BY \"Z_PK\" LIMIT 1"))
                               .toUtf8();
  QString insertText = QStringLiteral("INSERT OR IGNORE INTO ") + quotedName(table) + QStringLiteral(" (\"Z_PK\", ") +
                       list + QStringLiteral(") VALUES (?") + QStringLiteral(", ?").repeated(columns.size()) +
                       QLatin1Char(')');
  sqlite3_stmt* read = nullptr;
  sqlite3_stmt* find = nullptr;
  sqlite3_stmt* insert = nullptr;
  qint64 copied = 0;
  if (sqlite3_prepare_v2(from, scan.constData(), -1, &read, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(from, probe.constData(), -1, &find, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(to, insertText.toUtf8().constData(), -1, &insert, nullptr) != SQLITE_OK) {
    sqlite3_finalize(read);
    sqlite3_finalize(find);
    sqlite3_finalize(insert);
    return 0;
  }
  // 1: a row above `after` is readable by a search; 0: none is; -1: the search fails.
  auto reachable = [&](qint64 after) {
    sqlite3_reset(find);
    sqlite3_bind_int64(find, 1, after);
    const int rc = sqlite3_step(find);
    return rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
  };
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  qint64 after = std::numeric_limits<qint64>::min();
  for (;;) {
    sqlite3_reset(read);
    sqlite3_bind_int64(read, 1, after);
    int rc;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
      // A damaged tree can lead back to pages already read.
      const qint64 row = sqlite3_column_int64(read, 0);
      if (row <= after) {
        rc = SQLITE_CORRUPT;
        break;
      }
      after = row;
      sqlite3_reset(insert);
      for (int i = 0; i <= columns.size(); ++i) sqlite3_bind_value(insert, i + 1, sqlite3_column_value(read, i));
      if (sqlite3_step(insert) == SQLITE_DONE && sqlite3_changes(to) > 0) ++copied;
    }
    if (rc == SQLITE_DONE || after == kMax) break;
    // Past the damage: widen the jump until a search lands on readable
    // rows, then narrow it back to lose as few as can be.
    qint64 failed = after, step = 1, found = 0;
    bool any = false;
    while (!any) {
      const qint64 at = step > kMax - failed ? kMax : failed + step;
      const int r = reachable(at);
      if (r == 1) {
        found = at;
        any = true;
      } else if (r == 0 || at == kMax) {
        break;
      } else {
        failed = at;
        step = step > kMax / 2 ? kMax : step * 2;
      }
    }
    if (!any) break;
    qint64 lo = failed;  // the search above lo fails, above found succeeds
    while (found - lo > 1) {
      const qint64 mid = lo + (found - lo) / 2;
      if (reachable(mid) == 1) found = mid;
      else lo = mid;
    }
    after = found;
  }
  sqlite3_finalize(read);
  sqlite3_finalize(find);
  sqlite3_finalize(insert);
  return copied;
}

bool moveAside(const QString& from, const QString& to) {
  if (!QFileInfo::exists(from)) return true;
  return QFile::rename(from, to);
}

}  // namespace

QString openMarkerPath(const QString& storePath) { return storePath + QStringLiteral("-open"); }

bool markOpen(const QString& storePath) {
  const QString marker = openMarkerPath(storePath);
  const bool was = QFileInfo::exists(marker);
  QFile f(marker);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.close();
  return was;
}

void markClosed(const QString& storePath) { QFile::remove(openMarkerPath(storePath)); }

Result check(const QString& storePath, bool full, const std::shared_ptr<WriteGate>& gate) {
  Result result;
  Reader reader(storePath);
  if (!reader.db) {
    result.damaged = true;
    result.problems << reader.error();
    return result;
  }
  if (gate) sqlite3_progress_handler(reader.db, 1000, interruptWhenWriting, gate.get());
  int rc = SQLITE_OK;
  QStringList tables;
  for (;;) {
    tables = tableNames(reader.db, &rc);
    if (rc != SQLITE_INTERRUPT) break;
    if (gate->cancelled) {
      result.cancelled = true;
      return result;
    }
    while (gate->writers.load() > 0 && !gate->cancelled) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (rc != SQLITE_DONE) {
    result.damaged = true;
    result.problems << reader.error();
    return result;
  }
  const char* pragma = full ? "integrity_check" : "quick_check";
  for (int i = 0; i < tables.size();) {
    const QByteArray sql = (QStringLiteral("PRAGMA ") + QLatin1String(pragma) + QLatin1Char('(') +
                            quotedName(tables[i]) + QLatin1Char(')'))
                               .toUtf8();
    sqlite3_stmt* st = nullptr;
    QStringList lines;
    rc = sqlite3_prepare_v2(reader.db, sql.constData(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString line = text(st, 0);
        if (line != QLatin1String("ok")) lines << line;
      }
    }
    sqlite3_finalize(st);
    if (rc == SQLITE_INTERRUPT && gate) {
      if (gate->cancelled) {
        result.cancelled = true;
        return result;
      }
      // A write is waiting for the file: let it through, then check this table again.
      while (gate->writers.load() > 0 && !gate->cancelled) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    if (rc != SQLITE_DONE && lines.isEmpty()) lines << reader.error();
    result.problems += lines;
    ++i;
  }
  result.damaged = !result.problems.isEmpty();
  return result;
}

bool recover(const QString& storePath, const std::shared_ptr<const ManagedObjectModel>& model, Recovery* out,
             Error* error) {
  auto fail = [&](const QString& what) {
    if (error)
      *error = Error(StoreErrorDomain, StoreOpenError,
                     {{LocalizedDescriptionKey, what}, {QStringLiteral("path"), storePath}});
    return false;
  };
  // Kept aside first: nothing below writes to the damaged file.
  out->damagedPath = asideName(storePath);
  if (!moveAside(storePath, out->damagedPath))
    return fail(QStringLiteral("Cannot keep the damaged store aside"));
  if (!moveAside(storePath + QStringLiteral("-journal"), out->damagedPath + QStringLiteral("-journal")))
    return fail(QStringLiteral("Cannot keep the damaged store's journal aside"));

  Error openError;
  auto store = PersistentStore::open(storePath, model, &openError);
  if (!store) {
    if (error) *error = openError;
    return false;
  }
  {
    Reader damaged(out->damagedPath);
    // Reads a file shorter than its header says, as far as it goes.
    if (damaged.db) sqlite3_exec(damaged.db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
    sqlite3* to = store->connection();
    int rc = SQLITE_OK;
    const QStringList present = damaged.db ? tableNames(damaged.db, &rc) : QStringList();
    sqlite3_exec(to, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // The new store's indexes go while the rows are copied: the next open
    // makes them again in one sorted pass each, far faster than row by row.
    {
      QStringList indexes;
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(to, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL", -1, &st,
                             nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) indexes << text(st, 0);
      sqlite3_finalize(st);
      for (const QString& index : indexes)
        sqlite3_exec(to, (QStringLiteral("DROP INDEX ") + quotedName(index)).toUtf8().constData(), nullptr, nullptr,
                     nullptr);
    }
    for (const auto& entity : model->entities()) {
      const QString table = entity->name();
      qint64 copied = 0;
      if (present.contains(table)) {
        const QStringList readable = columnsOf(damaged.db, table);
        QStringList columns;
        for (const QString& c : columnsOf(to, table))
          if (c != QLatin1String("Z_PK") && readable.contains(c)) columns << quotedName(c);
        if (!columns.isEmpty()) copied = copyTable(damaged.db, to, table, columns);
      }
      out->recovered[table] = copied;
      // The search index is made again from the copied rows at the next open.
      const QByteArray drop = (QStringLiteral("DROP TABLE IF EXISTS ") + quotedName(QStringLiteral("Z_SEARCH_") + table)).toUtf8();
      sqlite3_exec(to, drop.constData(), nullptr, nullptr, nullptr);
    }
    if (sqlite3_exec(to, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_exec(to, "ROLLBACK", nullptr, nullptr, nullptr);
      return fail(QStringLiteral("Cannot write the recovered store: ") + QString::fromUtf8(sqlite3_errmsg(to)));
    }
  }
  store.reset();
  store = PersistentStore::open(storePath, model, &openError);
  if (!store) {
    if (error) *error = openError;
    return false;
  }
  return true;
}

bool isDamageError(const Error& error) {
  const int code = error.userInfo().value(QStringLiteral("sqliteCode")).toInt() & 0xff;
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

}  // namespace platform::storecheck
