#include "platform/store/PersistentStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSet>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <algorithm>
#include <limits>
#include <sqlite3.h>

namespace platform {

using namespace store_detail;

namespace {

const char* columnType(AttributeType t) {
  switch (t) {
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
    case AttributeType::Boolean:
      return "INTEGER";
    case AttributeType::Double:
      return "REAL";
    case AttributeType::String:
      return "TEXT";
    case AttributeType::Binary:
      return "BLOB";
  }
  return "";
}

int bindValue(sqlite3_stmt* st, int index, const QVariant& v) {
  if (v.isNull() || !v.isValid()) return sqlite3_bind_null(st, index);
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      return sqlite3_bind_double(st, index, v.toDouble());
    case QMetaType::QString: {
      const QByteArray u = v.toString().toUtf8();
      return sqlite3_bind_text64(st, index, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    case QMetaType::QByteArray: {
      const QByteArray b = v.toByteArray();
      if (b.isEmpty()) return sqlite3_bind_zeroblob(st, index, 0);
      return sqlite3_bind_blob64(st, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
    }
    default:
      return sqlite3_bind_int64(st, index, v.toLongLong());
  }
}

// False when a value cannot be bound (too big for the file, out of memory):
// the statement must not run with that parameter left NULL.
bool bindAll(sqlite3_stmt* st, const std::vector<QVariant>& params) {
  for (size_t i = 0; i < params.size(); ++i)
    if (bindValue(st, int(i + 1), params[i]) != SQLITE_OK) return false;
  return true;
}

QVariant rawColumn(sqlite3_stmt* st, int col) {
  switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER:
      return QVariant(qint64(sqlite3_column_int64(st, col)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(st, col));
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
      const int n = sqlite3_column_bytes(st, col);
      QString s = QString::fromUtf8(text ? text : "", n);
      if (s.isNull()) s = QStringLiteral("");
      return QVariant(s);
    }
    case SQLITE_BLOB: {
      const auto* blob = static_cast<const char*>(sqlite3_column_blob(st, col));
      const int n = sqlite3_column_bytes(st, col);
      return QVariant(QByteArray(blob ? blob : "", n));
    }
    default:
      return {};
  }
}

// Resets a cached statement when the scope ends.
struct Reset {
  sqlite3_stmt* st;
  ~Reset() {
    if (st) {
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
    }
  }
};

// Called for every comparison of a sort or an index walk: decodes into
// stack buffers rather than allocating two strings each time.
int localizedCollation(void* arg, int n1, const void* s1, int n2, const void* s2) {
  const auto* collator = static_cast<const QCollator*>(arg);
  auto decode = [](QVarLengthArray<QChar, 256>& buffer, int n, const void* s) {
    buffer.resize(qsizetype(std::max(n, 0)));  // UTF-16 never needs more units than UTF-8 has bytes
    QStringDecoder utf8(QStringDecoder::Utf8);
    QChar* end = utf8.appendToBuffer(buffer.data(), QByteArrayView(static_cast<const char*>(s), std::max(n, 0)));
    return QStringView(buffer.data(), end - buffer.data());
  };
  QVarLengthArray<QChar, 256> a, b;
  return collator->compare(decode(a, n1, s1), decode(b, n2, s2));
}

QString textArg(sqlite3_value* v) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return QString::fromUtf8(text ? text : "", sqlite3_value_bytes(v));
}

void foldFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const QByteArray u = foldForSearch(textArg(argv[0])).toUtf8();
  sqlite3_result_text64(ctx, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void containsFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const int options = sqlite3_value_int(argv[2]);
  const bool ci = options & Predicate::CaseInsensitive, di = options & Predicate::DiacriticInsensitive;
  const QString needle = textArg(argv[1]);
  QString hay = textArg(argv[0]);
  if (ci || di) hay = foldForSearch(hay, ci, di);
  sqlite3_result_int(ctx, !needle.isEmpty() && hay.contains(needle));
}

QString rowsJson(const std::vector<qint64>& rows) {
  QJsonArray a;
  for (qint64 r : rows) a.append(QJsonValue(r));
  return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// The locale of the localized order. The C locale would compare code points,
// which sorts "B" before "a"; the root (English) rules stand in for it.
QLocale collationLocale() {
  const QLocale system;
  return system.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : system;
}

// Names the order the localized indexes were built in: the locale and the
// order the collator gives a set of probe texts, which changes when the
// collation rules do.
QString collationStamp(const QCollator& collator) {
  QStringList probes = QString::fromUtf8("a A ä b B 1 10 9 - カ ガ か が ｶ 漢 字 ア あ ー Z ß ss").split(QLatin1Char(' '));
  std::stable_sort(probes.begin(), probes.end(),
                   [&](const QString& x, const QString& y) { return collator.compare(x, y) < 0; });
  return collator.locale().name() + QLatin1Char('/') + probes.join(QLatin1Char(','));
}


// The search index's tokenizer: every three characters of a value are a
// term, in place, as SQLite's trigram tokenizer makes them (no folding: the
// values are folded already). A query shorter than three characters is a
// prefix of terms ("ab*"), which the index's prefix tables answer.
struct GramTokenizer {};

int gramCreate(void*, const char**, int, Fts5Tokenizer** out) {
  *out = reinterpret_cast<Fts5Tokenizer*>(new GramTokenizer());
  return SQLITE_OK;
}

void gramDelete(Fts5Tokenizer* t) { delete reinterpret_cast<GramTokenizer*>(t); }

int gramTokenize(Fts5Tokenizer*, void* ctx, int flags, const char* text, int bytes,
                 int (*token)(void*, int, const char*, int, int, int)) {
  if (!text || bytes <= 0) return SQLITE_OK;
  // Where each character begins; a broken sequence counts byte by byte.
  std::vector<int> starts;
  for (int i = 0; i < bytes;) {
    starts.push_back(i);
    const auto c = static_cast<unsigned char>(text[i]);
    const int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    i += std::min(length, bytes - i);
  }
  starts.push_back(bytes);
  const size_t characters = starts.size() - 1;
  if (characters < 3) {
    if ((flags & FTS5_TOKENIZE_PREFIX) && (flags & FTS5_TOKENIZE_QUERY)) return token(ctx, 0, text, bytes, 0, bytes);
    return SQLITE_OK;
  }
  for (size_t i = 0; i + 3 <= characters; ++i) {
    const int rc = token(ctx, 0, text + starts[i], starts[i + 3] - starts[i], starts[i], starts[i + 3]);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

bool installGramTokenizer(sqlite3* db) {
  fts5_api* api = nullptr;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &st, nullptr) != SQLITE_OK) return false;
  sqlite3_bind_pointer(st, 1, &api, "fts5_api_ptr", nullptr);
  sqlite3_step(st);
  sqlite3_finalize(st);
  if (!api) return false;
  static fts5_tokenizer tokenizer{gramCreate, gramDelete, gramTokenize};
  return api->xCreateTokenizer(api, "zk_grams", nullptr, &tokenizer, nullptr) == SQLITE_OK;
}

}  // namespace

namespace {
QString searchTable(const EntityDescription& e);
}  // namespace

std::shared_ptr<PersistentStore> PersistentStore::open(const QString& path,
                                                       std::shared_ptr<const ManagedObjectModel> model,
                                                       Error* error) {
  if (!model || !model->isFinished()) {
    if (error) *error = Error(StoreErrorDomain, StoreOpenError, {{LocalizedDescriptionKey, QStringLiteral("The model is not finished.")}});
    return nullptr;
  }
  std::shared_ptr<PersistentStore> store(new PersistentStore());
  store->path_ = path;
  store->model_ = std::move(model);
  store->collator_ = QCollator(collationLocale());
  if (!store->openFile(error)) return nullptr;
  store->uncleanShutdown_ = storecheck::markOpen(path);
  store->marked_ = true;
  return store;
}

PersistentStore::~PersistentStore() {
  for (sqlite3_stmt* st : std::as_const(statements_)) sqlite3_finalize(st);
  if (db_) sqlite3_close_v2(db_);
  if (marked_) storecheck::markClosed(path_);
}

void PersistentStore::installCollation(sqlite3* db, const QCollator* collator) {
  sqlite3_create_collation_v2(db, "zk_localized", SQLITE_UTF8, const_cast<QCollator*>(collator), localizedCollation,
                              nullptr);
}

QCollator PersistentStore::storeCollator() { return QCollator(collationLocale()); }

Error PersistentStore::sqliteError(qint64 code, const QString& what) const {
  QString message = what;
  if (db_) message += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_));
  return Error(StoreErrorDomain, code,
               {{LocalizedDescriptionKey, message},
                {QStringLiteral("path"), path_},
                {QStringLiteral("sqliteCode"), db_ ? sqlite3_extended_errcode(db_) : 0}});
}

bool PersistentStore::exec(const char* sql, Error* error) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  if (error) *error = sqliteError(StoreOpenError, QString::fromUtf8(sql));
  return false;
}

sqlite3_stmt* PersistentStore::prepare(const QString& sql, Error* error) {
  auto it = statements_.constFind(sql);
  if (it != statements_.constEnd()) return it.value();
  sqlite3_stmt* st = nullptr;
  const QByteArray u = sql.toUtf8();
  if (sqlite3_prepare_v3(db_, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
    if (error) *error = sqliteError(StoreFetchError, QStringLiteral("prepare"));
    sqlite3_finalize(st);
    return nullptr;
  }
  // Fetch statements vary with predicates; keep the cache bounded.
  if (statements_.size() > 256) {
    for (sqlite3_stmt* old : std::as_const(statements_)) sqlite3_finalize(old);
    statements_.clear();
  }
  statements_.insert(sql, st);
  return st;
}

bool PersistentStore::openFile(Error* error) {
  const int rc = sqlite3_open_v2(path_.toUtf8().constData(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    if (error) *error = sqliteError(StoreOpenError, QStringLiteral("Cannot open the store"));
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 2000);
  sqlite3_create_collation_v2(db_, "zk_localized", SQLITE_UTF8, &collator_, localizedCollation, nullptr);
  sqlite3_create_function_v2(db_, "zk_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, foldFunction,
                             nullptr, nullptr, nullptr);
  if (!installGramTokenizer(db_)) {
    if (error) *error = sqliteError(StoreOpenError, QStringLiteral("Cannot install the search tokenizer"));
    return false;
  }
  sqlite3_create_function_v2(db_, "zk_member", 2, SQLITE_UTF8, this, memberFunction, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db_, "zk_contains", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                             containsFunction, nullptr, nullptr, nullptr);
  // A rollback journal that is deleted at commit: a killed writer leaves a
  // hot journal that the next open rolls back. EXTRA syncs the directory
  // after the delete: without it a power loss can bring the journal back
  // and roll back a save that had completed.
  if (!exec("PRAGMA journal_mode=DELETE", error) || !exec("PRAGMA synchronous=EXTRA", error)) return false;
  // Sorted pages and searches walk an index and visit rows out of order; a
  // page cache of a few megabytes would read most of the file again each time.
  // Reads go through a mapping; writes still go through the journal.
  exec("PRAGMA cache_size=-16384", nullptr);
  exec("PRAGMA mmap_size=268435456", nullptr);
  if (!migrate(error)) return false;
  for (const auto& e : model_->entities()) {
    sqlite3_stmt* st = prepare(QStringLiteral("SELECT max(\"Z_PK\") FROM ") + quoted(e->name()), error);
    if (!st) return false;
    Reset reset{st};
    qint64 max = 0;
    if (sqlite3_step(st) == SQLITE_ROW) max = sqlite3_column_int64(st, 0);
    nextRow_[e.get()] = max < 0 ? 1 : (max == std::numeric_limits<qint64>::max() ? max : max + 1);
  }
  return true;
}

bool PersistentStore::migrate(Error* error) {
  if (!exec("BEGIN IMMEDIATE", error)) {
    if (error) *error = sqliteError(StoreOpenError, QStringLiteral("Cannot open the store"));
    return false;
  }
  auto fail = [&](qint64 code, const QString& what) {
    if (error) *error = sqliteError(code, what);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  auto scalar = [&](const QString& sql, QVariant* out) {
    sqlite3_stmt* st = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, u.constData(), int(u.size()), &st, nullptr) != SQLITE_OK) return false;
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW && out) *out = rawColumn(st, 0);
    sqlite3_finalize(st);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
  };
  auto run = [&](const QString& sql) { return sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK; };

  QVariant v;
  if (!scalar(QStringLiteral("PRAGMA user_version"), &v)) return fail(StoreOpenError, QStringLiteral("Not a store"));
  const qint64 version = v.toLongLong();
  if (version > model_->version())
    return fail(StoreIncompatibleVersionError, QStringLiteral("The store was made by a newer version (%1)").arg(version));

  QSet<QString> tables;
  {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr) != SQLITE_OK)
      return fail(StoreOpenError, QStringLiteral("Not a store"));
    while (sqlite3_step(st) == SQLITE_ROW) tables.insert(rawColumn(st, 0).toString());
    sqlite3_finalize(st);
  }
  bool fresh = version == 0;
  for (const auto& e : model_->entities())
    if (tables.contains(e->name())) fresh = false;

  if (!fresh && version < model_->version()) {
    for (int step = int(version) + 1; step <= model_->version(); ++step) {
      auto migration = model_->migrationStep(step);
      if (migration && !migration(db_))
        return fail(StoreMigrationError, QStringLiteral("Migration to version %1 failed").arg(step));
    }
  }

  // Bring tables, columns and indexes in line with the entities.
  for (const auto& e : model_->entities()) {
    const QString table = quoted(e->name());
    QSet<QString> columns;
    {
      sqlite3_stmt* st = nullptr;
      const QByteArray sql = (QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')')).toUtf8();
      if (sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) columns.insert(rawColumn(st, 1).toString());
      sqlite3_finalize(st);
    }
    if (columns.isEmpty()) {
      QString sql = QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (\"Z_PK\" INTEGER PRIMARY KEY");
      for (const auto& a : e->attributes()) {
        sql += QStringLiteral(", ") + quoted(a.name) + QLatin1Char(' ') + QLatin1String(columnType(a.type));
        if (a.searchable) sql += QStringLiteral(", ") + quoted(foldedColumn(a.name)) + QStringLiteral(" TEXT");
      }
      for (int i = int(e->attributes().size()); i < e->storedPropertyCount(); ++i)
        sql += QStringLiteral(", ") + quoted(e->storedPropertyName(i)) + QStringLiteral(" INTEGER");
      sql += QLatin1Char(')');
      if (!run(sql)) return fail(StoreMigrationError, QStringLiteral("Cannot create ") + e->name());
    } else {
      auto add = [&](const QString& name, const char* type) {
        if (columns.contains(name)) return true;
        return run(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + quoted(name) +
                   QLatin1Char(' ') + QLatin1String(type));
      };
      for (const auto& a : e->attributes()) {
        if (!add(a.name, columnType(a.type))) return fail(StoreMigrationError, QStringLiteral("Cannot add ") + a.name);
        if (a.searchable && !columns.contains(foldedColumn(a.name))) {
          if (!add(foldedColumn(a.name), "TEXT") ||
              !run(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + quoted(foldedColumn(a.name)) +
                   QStringLiteral(" = zk_fold(") + quoted(a.name) + QLatin1Char(')')))
            return fail(StoreMigrationError, QStringLiteral("Cannot add ") + foldedColumn(a.name));
        }
      }
      for (int i = int(e->attributes().size()); i < e->storedPropertyCount(); ++i)
        if (!add(e->storedPropertyName(i), "INTEGER"))
          return fail(StoreMigrationError, QStringLiteral("Cannot add ") + e->storedPropertyName(i));
    }
    for (const auto& index : e->indexes()) {
      QString name = e->name();
      QStringList cols;
      for (const QString& spec : index) {
        const bool localized = spec.endsWith(QStringLiteral(" COLLATE"));
        const QString column = localized ? spec.chopped(8) : spec;
        name += QLatin1Char('_') + column;
        cols << quoted(column) + (localized ? QStringLiteral(" COLLATE zk_localized") : QString());
      }
      if (!run(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + quoted(name) + QStringLiteral(" ON ") + table +
               QLatin1Char('(') + cols.join(QStringLiteral(", ")) + QLatin1Char(')')))
        return fail(StoreMigrationError, QStringLiteral("Cannot index ") + name);
    }
  }

  // The search index; a file without one gets it filled from the folded copies.
  for (const auto& e : model_->entities())
    if (!tables.contains(searchTable(*e)))
      if (!createSearchTables(*e, true))
        return fail(StoreMigrationError, QStringLiteral("Cannot make the search index of ") + e->name());

  // Indexes in localized order must follow the collation they were built with.
  if (!run(QStringLiteral("CREATE TABLE IF NOT EXISTS \"Z_METADATA\" (\"key\" TEXT PRIMARY KEY, \"value\" TEXT)")))
    return fail(StoreMigrationError, QStringLiteral("Cannot create the metadata"));
  {
    sqlite3_stmt* st = nullptr;
    QString stamp;
    if (sqlite3_prepare_v2(db_, "SELECT \"value\" FROM \"Z_METADATA\" WHERE \"key\" = 'collation'", -1, &st,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      stamp = rawColumn(st, 0).toString();
    sqlite3_finalize(st);
    if (stamp != collationStamp(collator_)) {
      if (!fresh && !run(QStringLiteral("REINDEX zk_localized")))
        return fail(StoreMigrationError, QStringLiteral("Cannot reindex"));
      st = nullptr;
      if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO \"Z_METADATA\" VALUES ('collation', ?)", -1, &st,
                             nullptr) != SQLITE_OK)
        return fail(StoreMigrationError, QStringLiteral("Cannot write the metadata"));
      bindValue(st, 1, collationStamp(collator_));
      const int rc = sqlite3_step(st);
      sqlite3_finalize(st);
      if (rc != SQLITE_DONE) return fail(StoreMigrationError, QStringLiteral("Cannot write the metadata"));
    }
  }
  if (version != model_->version() &&
      !run(QStringLiteral("PRAGMA user_version = %1").arg(model_->version())))
    return fail(StoreMigrationError, QStringLiteral("Cannot set the version"));
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail(StoreMigrationError, QStringLiteral("Cannot commit the migration"));
  return true;
}

void PersistentStore::setMaximumValueLength(qint64 bytes) {
  // SQLite caps the value at its compiled-in bound.
  sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, int(std::clamp<qint64>(bytes, 1, std::numeric_limits<int>::max())));
}

bool PersistentStore::verifyIntegrity(Error* error) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
    if (error) *error = sqliteError(StoreOpenError, QStringLiteral("Cannot check the store"));
    sqlite3_finalize(st);
    return false;
  }
  QStringList problems;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const QString line = rawColumn(st, 0).toString();
    if (line != QLatin1String("ok")) problems << line;
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE && problems.isEmpty()) problems << QString::fromUtf8(sqlite3_errmsg(db_));
  if (problems.isEmpty()) return true;
  if (error)
    *error = Error(StoreErrorDomain, StoreOpenError,
                   {{LocalizedDescriptionKey, problems.join(QLatin1Char('\n'))}, {QStringLiteral("path"), path_}});
  return false;
}

qint64 PersistentStore::allocateRow(const EntityDescription* entity) {
  auto it = nextRow_.find(entity);
  if (it == nextRow_.end() || it->second == std::numeric_limits<qint64>::max()) return 0;
  return it->second++;
}

QString PersistentStore::selectColumns(const EntityDescription& entity, const QString& alias) const {
  QString s = alias + QStringLiteral(".\"Z_PK\"");
  const int attributes = int(entity.attributes().size());
  for (int i = 0; i < entity.storedPropertyCount(); ++i) {
    const QString column = alias + QLatin1Char('.') + quoted(entity.storedPropertyName(i));
    // A lazy value: only whether there is one.
    if (i < attributes && entity.attributes()[size_t(i)].lazy)
      s += QStringLiteral(", (") + column + QStringLiteral(" IS NOT NULL)");
    else
      s += QStringLiteral(", ") + column;
  }
  return s;
}

void PersistentStore::readRow(sqlite3_stmt* st, int first, const EntityDescription& entity, Row* out) const {
  out->resize(size_t(entity.storedPropertyCount()));
  const int attributes = int(entity.attributes().size());
  for (int i = 0; i < entity.storedPropertyCount(); ++i) {
    QVariant& slot = (*out)[size_t(i)];
    const int col = first + i;
    const int storage = sqlite3_column_type(st, col);
    if (storage == SQLITE_NULL) {
      slot = QVariant();
      continue;
    }
    // The usual case, a value stored as its attribute's type, without the
    // detour through normalize (a whole-library fetch reads millions).
    const AttributeType type = i < attributes ? entity.attributes()[size_t(i)].type : AttributeType::Integer64;
    if (i < attributes && entity.attributes()[size_t(i)].lazy) {
      slot = sqlite3_column_int64(st, col) ? unloadedValue() : QVariant();
      continue;
    }
    if (storage == SQLITE_INTEGER && type != AttributeType::Double && type != AttributeType::String &&
        type != AttributeType::Binary) {
      const qint64 v = sqlite3_column_int64(st, col);
      slot = type == AttributeType::Boolean ? QVariant(v != 0) : QVariant(v);
    } else if (storage == SQLITE_FLOAT && type == AttributeType::Double) {
      slot = QVariant(sqlite3_column_double(st, col));
    } else if (storage == SQLITE_TEXT && type == AttributeType::String) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
      QString string = QString::fromUtf8(text ? text : "", sqlite3_column_bytes(st, col));
      if (string.isNull()) string = QStringLiteral("");
      slot = QVariant(std::move(string));
    } else {
      const QVariant raw = rawColumn(st, col);
      slot = i < attributes ? normalize(type, raw) : normalizeRow(raw);
    }
  }
}

QString PersistentStore::fromClause(const Query& q, SqlQuery* sql, QString* where) const {
  auto* self = const_cast<PersistentStore*>(this);  // the index is a cache of the file
  const EntityDescription* entity = q.entity;
  sql->containsRows = [self, entity](const std::vector<int>& attributes, const QString& text) {
    return self->foldedRows(entity, attributes, text);
  };
  sql->addMemberSet = [self](std::vector<qint64> rows) {
    self->memberSets_.push_back(std::make_shared<const std::vector<qint64>>(std::move(rows)));
    return qint64(self->memberSets_.size() - 1);
  };
  if (q.predicate) toSql(*q.predicate, *q.entity, sql);
  *where = sql->where.isEmpty() ? QStringLiteral("1") : sql->where;
  if (!q.excludedRows.empty()) {
    *where = QLatin1Char('(') + *where + QStringLiteral(") AND t.\"Z_PK\" NOT IN (SELECT value FROM json_each(?))");
    sql->params.push_back(rowsJson(q.excludedRows));
  }
  return QStringLiteral(" FROM ") + quoted(q.entity->name()) + QStringLiteral(" AS t") + sql->joins;
}

bool PersistentStore::fetch(const Query& q, std::vector<FetchedRow>* out, Error* error) {
  // A page: ordering row numbers alone lets SQLite walk an index that holds
  // the sort key instead of reading and sorting every matching row; then
  // only the page's rows are read.
  if (!q.rowsOnly && q.limit > 0) {
    Query ids = q;
    ids.rowsOnly = true;
    std::vector<FetchedRow> page;
    if (!fetch(ids, &page, error)) return false;
    std::vector<qint64> rows;
    rows.reserve(page.size());
    for (const auto& r : page) rows.push_back(r.row);
    std::unordered_map<qint64, Row> values;
    if (!loadRows(q.entity, rows, &values, error)) return false;
    for (auto& r : page) {
      auto it = values.find(r.row);
      if (it == values.end()) continue;
      r.values = std::move(it->second);
      out->push_back(std::move(r));
    }
    return true;
  }
  SqlQuery sql;
  // An ordered walk tests each row against the matches rather than looking
  // each match up and sorting them all: the walk stops at the page's end.
  sql.ordered = q.sorts && !q.sorts->empty();
  struct ForgetSets {
    std::vector<std::shared_ptr<const std::vector<qint64>>>& sets;
    ~ForgetSets() { sets.clear(); }
  } forgetSets{memberSets_};
  QString where;
  const QString from = fromClause(q, &sql, &where);
  QString text = QStringLiteral("SELECT ") + (q.rowsOnly ? QStringLiteral("t.\"Z_PK\"") : selectColumns(*q.entity, QStringLiteral("t"))) +
                 from + QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY ");
  bool ascending = true;
  if (q.sorts) {
    for (const auto& s : *q.sorts) {
      text += QStringLiteral("t.") + quoted(q.entity->attributes()[size_t(s.property)].name) +
              (s.localized ? QStringLiteral(" COLLATE zk_localized") : QString()) +
              (s.ascending ? QStringLiteral(" ASC, ") : QStringLiteral(" DESC, "));
      ascending = s.ascending;
    }
  }
  text += ascending ? QStringLiteral("t.\"Z_PK\" ASC") : QStringLiteral("t.\"Z_PK\" DESC");
  if (q.limit > 0 || q.offset > 0) {
    text += QStringLiteral(" LIMIT ? OFFSET ?");
    sql.params.push_back(q.limit > 0 ? q.limit : qint64(-1));
    sql.params.push_back(q.offset);
  }
  sqlite3_stmt* st = prepare(text, error);
  if (!st) return false;
  Reset reset{st};
  if (!bindAll(st, sql.params)) {
    if (error) *error = sqliteError(StoreFetchError, QStringLiteral("Fetch failed"));
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    FetchedRow r;
    r.row = sqlite3_column_int64(st, 0);
    if (!q.rowsOnly) readRow(st, 1, *q.entity, &r.values);
    out->push_back(std::move(r));
  }
  if (rc != SQLITE_DONE) {
    if (error) *error = sqliteError(StoreFetchError, QStringLiteral("Fetch failed"));
    return false;
  }
  return true;
}

qint64 PersistentStore::count(const Query& q, Error* error) {
  SqlQuery sql;
  QString where;
  const QString from = fromClause(q, &sql, &where);
  const bool keep = q.excludedRows.empty() && q.predicate && keepable(*q.predicate, *q.entity);
  const QString key = keep ? countKey(sql.where + sql.joins, sql.params) : QString();
  if (keep) {
    auto& kept = keptCounts_[q.entity];
    if (auto it = kept.find(key); it != kept.end()) return it->second.count;
  }
  sqlite3_stmt* st = prepare(QStringLiteral("SELECT count(*)") + from + QStringLiteral(" WHERE ") + where, error);
  if (!st) return -1;
  Reset reset{st};
  if (!bindAll(st, sql.params) || sqlite3_step(st) != SQLITE_ROW) {
    if (error) *error = sqliteError(StoreFetchError, QStringLiteral("Count failed"));
    return -1;
  }
  const qint64 n = sqlite3_column_int64(st, 0);
  if (keep) keepCount(q.entity, key, *q.predicate, n);
  return n;
}

bool PersistentStore::keepable(const Compiled& c, const EntityDescription& entity) {
  if (c.kind == Predicate::Kind::Comparison) {
    if (c.op == Predicate::Operator::Contains) return false;
    const EntityDescription* holder = c.relation >= 0 && c.property >= 0 ? c.target : &entity;
    if (c.property >= 0 && holder && holder->attributes()[size_t(c.property)].lazy) return false;
  }
  for (const auto& child : c.children)
    if (!keepable(child, entity)) return false;
  return true;
}

QString PersistentStore::countKey(const QString& where, const std::vector<QVariant>& params) {
  QString key = where;
  for (const QVariant& p : params) {
    key += QChar(0);
    key += QString::number(p.typeId()) + QLatin1Char(':');
    key += p.typeId() == QMetaType::Double ? QString::number(p.toDouble(), 'g', 17) : p.toString();
  }
  return key;
}

void PersistentStore::keepCount(const EntityDescription* entity, const QString& key, const Compiled& predicate,
                                qint64 count) {
  auto& kept = keptCounts_[entity];
  // Time windows move with the day: keep the set from growing without end.
  if (kept.size() >= 256) kept.clear();
  KeptCount k{predicate, {}, count};
  std::vector<int> relations;
  relationsUsed(predicate, &relations);
  for (int r : relations) k.destinations.push_back(entity->destination(entity->toOneAt(r)));
  kept.insert_or_assign(key, std::move(k));
}

bool PersistentStore::prepareKeptCounts(const std::vector<Change>& changes, OldRows* old) {
  if (keptCounts_.empty()) return true;
  // A changed row that counts read through a key path: those counts go.
  for (const Change& c : changes)
    for (auto& [entity, kept] : keptCounts_)
      for (auto it = kept.begin(); it != kept.end();) {
        const auto& d = it->second.destinations;
        it = std::find(d.begin(), d.end(), c.entity) != d.end() ? kept.erase(it) : std::next(it);
      }
  // The rows as they are before this write, for the counts that held them.
  std::unordered_map<const EntityDescription*, std::vector<qint64>> rows;
  for (const Change& c : changes) {
    auto it = keptCounts_.find(c.entity);
    if (c.kind != Change::Insert && it != keptCounts_.end() && !it->second.empty()) rows[c.entity].push_back(c.row);
  }
  for (auto& [entity, list] : rows)
    if (!loadRows(entity, list, &(*old)[entity], nullptr)) return false;
  return true;
}

void PersistentStore::updateKeptCounts(const std::vector<Change>& changes, const OldRows& old) {
  std::unordered_map<const EntityDescription*, std::unordered_map<qint64, std::optional<Row>>> destinations;
  DestinationLookup lookup = [&](const EntityDescription* e, qint64 row) -> const Row* {
    auto [it, added] = destinations[e].try_emplace(row);
    if (added) {
      std::unordered_map<qint64, Row> loaded;
      if (loadRows(e, {row}, &loaded, nullptr) && loaded.count(row)) it->second = std::move(loaded[row]);
    }
    return it->second ? &*it->second : nullptr;
  };
  for (const Change& c : changes) {
    auto found = keptCounts_.find(c.entity);
    if (found == keptCounts_.end() || found->second.empty()) continue;
    const Row* before = nullptr;
    if (auto e = old.find(c.entity); e != old.end())
      if (auto r = e->second.find(c.row); r != e->second.end()) before = &r->second;
    for (auto& [key, kept] : found->second) {
      const bool was = before && evaluate(kept.predicate, *before, lookup);
      const bool is = c.kind != Change::Delete && evaluate(kept.predicate, *c.values, lookup);
      kept.count += qint64(is) - qint64(was);
    }
  }
}

bool PersistentStore::countEach(const EntityDescription* entity, const std::vector<const Compiled*>& predicates,
                                std::vector<qint64>* out, Error* error) {
  out->assign(predicates.size(), 0);
  auto* self = this;
  auto search = [self, entity](const std::vector<int>& attributes, const QString& text) {
    return self->foldedRows(entity, attributes, text);
  };
  // Counts kept from before answer at once; the others in one pass.
  std::vector<size_t> missing;
  std::vector<QString> keys(predicates.size());
  auto& kept = keptCounts_[entity];
  for (size_t i = 0; i < predicates.size(); ++i) {
    if (!keepable(*predicates[i], *entity)) {
      missing.push_back(i);
      continue;
    }
    SqlQuery one;
    one.containsRows = search;
    toSql(*predicates[i], *entity, &one);
    keys[i] = countKey(one.where + one.joins, one.params);
    if (auto it = kept.find(keys[i]); it != kept.end()) (*out)[i] = it->second.count;
    else missing.push_back(i);
  }
  if (missing.empty()) return true;
  SqlQuery sql;
  sql.containsRows = search;
  std::vector<const Compiled*> counted;
  for (size_t i : missing) counted.push_back(predicates[i]);
  std::vector<QString> conditions;
  toSqlMany(counted, *entity, &sql, &conditions);
  QString text = QStringLiteral("SELECT ");
  for (size_t i = 0; i < conditions.size(); ++i)
    text += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("count(CASE WHEN ") + conditions[i] +
            QStringLiteral(" THEN 1 END)");
  text += QStringLiteral(" FROM ") + quoted(entity->name()) + QStringLiteral(" AS t") + sql.joins;
  sqlite3_stmt* st = prepare(text, error);
  if (!st) return false;
  Reset reset{st};
  if (!bindAll(st, sql.params) || sqlite3_step(st) != SQLITE_ROW) {
    if (error) *error = sqliteError(StoreFetchError, QStringLiteral("Count failed"));
    return false;
  }
  for (size_t j = 0; j < missing.size(); ++j) {
    const size_t i = missing[j];
    (*out)[i] = sqlite3_column_int64(st, int(j));
    if (!keys[i].isNull()) keepCount(entity, keys[i], *predicates[i], (*out)[i]);
  }
  return true;
}

bool PersistentStore::loadRows(const EntityDescription* entity, const std::vector<qint64>& rows,
                               std::unordered_map<qint64, Row>* out, Error* error) {
  if (rows.empty()) return true;
  sqlite3_stmt* st = prepare(QStringLiteral("SELECT ") + selectColumns(*entity, QStringLiteral("t")) +
                                 QStringLiteral(" FROM ") + quoted(entity->name()) +
                                 QStringLiteral(" AS t WHERE t.\"Z_PK\" IN (SELECT value FROM json_each(?))"),
                             error);
  if (!st) return false;
  Reset reset{st};
  int rc = bindValue(st, 1, rowsJson(rows));
  if (rc == SQLITE_OK)
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) readRow(st, 1, *entity, &(*out)[sqlite3_column_int64(st, 0)]);
  if (rc != SQLITE_DONE) {
    if (error) *error = sqliteError(StoreFetchError, QStringLiteral("Load failed"));
    return false;
  }
  return true;
}

bool PersistentStore::loadValue(const EntityDescription* entity, qint64 row, int attribute, QVariant* out,
                                Error* error) {
  *out = QVariant();
  if (attribute < 0 || attribute >= int(entity->attributes().size())) return false;
  const auto& a = entity->attributes()[size_t(attribute)];
  sqlite3_stmt* st = prepare(QStringLiteral("SELECT ") + quoted(a.name) + QStringLiteral(" FROM ") +
                                 quoted(entity->name()) + QStringLiteral(" WHERE \"Z_PK\" = ?"),
                             error);
  if (!st) return false;
  Reset reset{st};
  sqlite3_bind_int64(st, 1, row);
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    *out = normalize(a.type, rawColumn(st, 0));
    return true;
  }
  if (rc != SQLITE_DONE) {
    if (error) *error = sqliteError(StoreFetchError, QStringLiteral("Load failed"));
    return false;
  }
  return true;
}

bool PersistentStore::rowsReferencing(const EntityDescription* entity, int relation,
                                      const std::vector<qint64>& destinations, std::vector<qint64>* out,
                                      Error* error) {
  if (destinations.empty()) return true;
  sqlite3_stmt* st = prepare(QStringLiteral("SELECT \"Z_PK\" FROM ") + quoted(entity->name()) + QStringLiteral(" WHERE ") +
                                 quoted(entity->storedPropertyName(relation)) +
                                 QStringLiteral(" IN (SELECT value FROM json_each(?))"),
                             error);
  if (!st) return false;
  Reset reset{st};
  int rc = bindValue(st, 1, rowsJson(destinations));
  if (rc == SQLITE_OK)
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) out->push_back(sqlite3_column_int64(st, 0));
  if (rc != SQLITE_DONE) {
    if (error) *error = sqliteError(StoreFetchError, QStringLiteral("Fetch failed"));
    return false;
  }
  return true;
}

bool PersistentStore::write(const std::vector<Change>& changes, Error* error) {
  if (changes.empty()) return true;
  // A check reading on another connection steps aside until the commit is done.
  struct Gate {
    storecheck::WriteGate& gate;
    explicit Gate(storecheck::WriteGate& g) : gate(g) { ++gate.writers; }
    ~Gate() { --gate.writers; }
  } gate{*writeGate_};
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    if (error) *error = sqliteError(StoreSaveError, QStringLiteral("Cannot begin the save"));
    return false;
  }
  auto fail = [&](const QString& what) {
    if (error) *error = sqliteError(StoreSaveError, what);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  OldRows oldRows;
  if (!prepareKeptCounts(changes, &oldRows)) keptCounts_.clear();
  for (const Change& c : changes) {
    const EntityDescription& e = *c.entity;
    const QString table = quoted(e.name());
    QString text;
    std::vector<QVariant> params;
    if (c.kind == Change::Delete) {
      text = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE \"Z_PK\" = ?");
      params.push_back(c.row);
    } else {
      QStringList cols;
      for (int i = 0; i < e.storedPropertyCount(); ++i) {
        // A lazy value never read was not changed: the file keeps it.
        if (isUnloaded((*c.values)[size_t(i)])) continue;
        cols << quoted(e.storedPropertyName(i));
        params.push_back((*c.values)[size_t(i)]);
      }
      for (size_t i = 0; i < e.attributes().size(); ++i) {
        if (!e.attributes()[i].searchable) continue;
        cols << quoted(foldedColumn(e.attributes()[i].name));
        const QVariant& v = (*c.values)[i];
        params.push_back(v.isNull() ? QVariant() : QVariant(foldForSearch(v.toString())));
      }
      if (c.kind == Change::Insert) {
        text = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (\"Z_PK\", ") + cols.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES (?") + QStringLiteral(", ?").repeated(cols.size()) + QLatin1Char(')');
        params.insert(params.begin(), c.row);
      } else {
        text = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + cols.join(QStringLiteral(" = ?, ")) +
               QStringLiteral(" = ? WHERE \"Z_PK\" = ?");
        params.push_back(c.row);
      }
    }
    sqlite3_stmt* st = prepare(text, nullptr);
    if (!st) return fail(QStringLiteral("Cannot prepare the save"));
    Reset reset{st};
    if (!bindAll(st, params)) return fail(QStringLiteral("A value cannot be stored"));
    if (sqlite3_step(st) != SQLITE_DONE) return fail(QStringLiteral("Save failed"));
    if (!writeSearchRow(c)) return fail(QStringLiteral("Cannot index the save"));
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail(QStringLiteral("Commit failed"));
  updateKeptCounts(changes, oldRows);
  return true;
}

namespace {

// Two of these end every indexed value, so that its last characters start trigrams too.
constexpr char16_t kSearchPad = 0x0001;

QString searchTable(const EntityDescription& e) { return QStringLiteral("Z_SEARCH_") + e.name(); }

std::vector<int> searchableAttributes(const EntityDescription& e) {
  std::vector<int> out;
  for (size_t i = 0; i < e.attributes().size(); ++i)
    if (e.attributes()[i].searchable) out.push_back(int(i));
  return out;
}

QVariant searchValue(const QVariant& v) {
  if (v.isNull()) return {};
  return foldForSearch(v.toString()) + QString(2, QChar(kSearchPad));
}

}  // namespace

void memberFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* store = static_cast<PersistentStore*>(sqlite3_user_data(ctx));
  const qint64 set = sqlite3_value_int64(argv[0]);
  const qint64 row = sqlite3_value_int64(argv[1]);
  if (set < 0 || set >= qint64(store->memberSets_.size()) || !store->memberSets_[size_t(set)]) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  const auto& rows = *store->memberSets_[size_t(set)];
  sqlite3_result_int(ctx, std::binary_search(rows.begin(), rows.end(), row));
}

bool PersistentStore::createSearchTables(const EntityDescription& e, bool fill) {
  const std::vector<int> attributes = searchableAttributes(e);
  if (attributes.empty()) return true;
  QStringList columns, values;
  for (size_t i = 0; i < attributes.size(); ++i) {
    columns << QStringLiteral("c%1").arg(i);
    values << quoted(foldedColumn(e.attributes()[size_t(attributes[i])].name)) + QStringLiteral(" || char(1, 1)");
  }
  auto run = [&](const QString& sql) { return sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK; };
  if (!run(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS ") + quoted(searchTable(e)) + QStringLiteral(" USING fts5(") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(", tokenize='zk_grams', prefix='1 2')")))
    return false;
  if (!fill) return true;
  return run(QStringLiteral("INSERT INTO ") + quoted(searchTable(e)) + QStringLiteral("(rowid, ") +
             columns.join(QStringLiteral(", ")) + QStringLiteral(") SELECT \"Z_PK\", ") + values.join(QStringLiteral(", ")) +
             QStringLiteral(" FROM ") + quoted(e.name()));
}

bool PersistentStore::writeSearchRow(const Change& c) {
  const std::vector<int> attributes = searchableAttributes(*c.entity);
  if (attributes.empty()) return true;
  QString text;
  std::vector<QVariant> params{c.row};
  if (c.kind == Change::Delete) {
    text = QStringLiteral("DELETE FROM ") + quoted(searchTable(*c.entity)) + QStringLiteral(" WHERE rowid = ?");
  } else {
    QStringList columns;
    for (size_t i = 0; i < attributes.size(); ++i) {
      columns << QStringLiteral("c%1").arg(i);
      params.push_back(searchValue((*c.values)[size_t(attributes[i])]));
    }
    text = QStringLiteral("INSERT OR REPLACE INTO ") + quoted(searchTable(*c.entity)) + QStringLiteral("(rowid, ") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (?") +
           QStringLiteral(", ?").repeated(qsizetype(attributes.size())) + QLatin1Char(')');
  }
  sqlite3_stmt* st = prepare(text, nullptr);
  if (!st) return false;
  Reset reset{st};
  return bindAll(st, params) && sqlite3_step(st) == SQLITE_DONE;
}

std::optional<std::vector<qint64>> PersistentStore::foldedRows(const EntityDescription* entity,
                                                               const std::vector<int>& attributes, const QString& text) {
  // The padding can never be part of a match.
  if (text.isEmpty() || text.contains(QChar(kSearchPad))) return std::nullopt;
  const std::vector<int> searchable = searchableAttributes(*entity);
  std::vector<bool> wanted(searchable.size(), false);
  for (int attribute : attributes) {
    auto it = std::find(searchable.begin(), searchable.end(), attribute);
    if (it == searchable.end()) return std::nullopt;
    wanted[size_t(it - searchable.begin())] = true;
  }
  std::vector<qint64> out;
  // A phrase of the text's trigrams, or a prefix of terms for a shorter
  // text, in the wanted columns.
  QStringList columns;
  for (size_t i = 0; i < wanted.size(); ++i)
    if (wanted[i]) columns << QStringLiteral("c%1").arg(i);
  QString phrase = text;
  phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  const bool shortText = text.toUcs4().size() < 3;
  const QString match = QStringLiteral("{") + columns.join(QLatin1Char(' ')) + QStringLiteral("} : \"") + phrase +
                        (shortText ? QStringLiteral("\"*") : QStringLiteral("\""));
  sqlite3_stmt* st = prepare(QStringLiteral("SELECT rowid FROM ") + quoted(searchTable(*entity)) + QStringLiteral(" WHERE ") +
                                 quoted(searchTable(*entity)) + QStringLiteral(" MATCH ? ORDER BY rowid"),
                             nullptr);
  if (!st) return std::nullopt;
  Reset reset{st};
  if (bindValue(st, 1, match) != SQLITE_OK) return std::nullopt;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) out.push_back(sqlite3_column_int64(st, 0));
  if (rc != SQLITE_DONE) return std::nullopt;
  return out;
}


}  // namespace platform
