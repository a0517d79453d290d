#pragma once

// The damage a store file meets on a disk: a page of zeros, a page of
// garbage, a file cut short. Pages are picked among the leaves of one
// table, so that the rows on them are what is lost.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace storetest {

enum class Damage { ZeroedPage, GarbagePage, Truncated };

inline const char* damageName(Damage d) {
  switch (d) {
    case Damage::ZeroedPage:
      return "zeroed page";
    case Damage::GarbagePage:
      return "garbage page";
    case Damage::Truncated:
      return "truncated file";
  }
  return "";
}

inline QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline quint32 be32(const QByteArray& b, qint64 at) {
  if (at < 0 || at + 4 > b.size()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
  return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

// The pages one level under a table's root (its leaves in a file of this
// size), in row order; empty when the root is a leaf.
inline std::vector<quint32> childPagesOfTable(const QString& path, const char* table) {
  qint64 root = 0;
  {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
      if (sqlite3_step(st) == SQLITE_ROW) root = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
  }
  const QByteArray file = readAll(path);
  const qint64 pageSize = qint64(quint8(file.at(16))) << 8 | quint8(file.at(17));
  std::vector<quint32> children;
  if (root < 1 || pageSize < 512) return children;
  const qint64 page = (root - 1) * pageSize;
  const qint64 header = page + (root == 1 ? 100 : 0);
  if (header + 12 > file.size() || quint8(file.at(header)) != 0x05) return children;
  const int cells = int(quint8(file.at(header + 3))) << 8 | quint8(file.at(header + 4));
  for (int i = 0; i < cells; ++i) {
    const qint64 pointer = header + 12 + 2 * i;
    const qint64 cell = page + (qint64(quint8(file.at(pointer))) << 8 | quint8(file.at(pointer + 1)));
    children.push_back(be32(file, cell));
  }
  children.push_back(be32(file, header + 8));  // the right-most child
  return children;
}

// Damages the file in place; answers the page hit (0 for a cut).
inline quint32 damageStore(const QString& path, Damage damage, const char* table = "Book") {
  QByteArray file = readAll(path);
  const qint64 pageSize = qint64(quint8(file.at(16))) << 8 | quint8(file.at(17));
  if (damage == Damage::Truncated) {
    // Cut in the middle of a page: the tail pages are gone, one half-written.
    file.truncate(file.size() * 3 / 5 + pageSize / 2);
    writeAll(path, file);
    return 0;
  }
  const std::vector<quint32> leaves = childPagesOfTable(path, table);
  if (leaves.empty()) return 0;
  const quint32 page = leaves[leaves.size() / 2];
  const qint64 at = qint64(page - 1) * pageSize;
  std::mt19937 random(page);
  for (qint64 i = 0; i < pageSize && at + i < file.size(); ++i)
    file[at + i] = damage == Damage::ZeroedPage ? char(0) : char(random());
  writeAll(path, file);
  return page;
}

}  // namespace storetest
