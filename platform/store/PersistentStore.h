#pragma once

#include <QCollator>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/Error.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/StoreCheck.h"
#include "platform/store/StoreQuery.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;

namespace platform {

void memberFunction(sqlite3_context* ctx, int, sqlite3_value** argv);

// Errors of the object store.
inline const QString StoreErrorDomain = QStringLiteral("NSCocoaErrorDomain");
enum StoreErrorCode : qint64 {
  StoreValidationError = 1550,
  StoreSaveError = 134030,
  StoreOpenError = 134080,
  StoreIncompatibleVersionError = 134100,
  StoreMigrationError = 134110,
  StoreFetchError = 134060,
};

// One SQLite file holding the entities of a model. It is attached to exactly
// one context (the root of a context tree); every other context reads and
// writes through that one. Opening creates the file, or brings an older file
// up to the model's version (PRAGMA user_version) in one transaction.
class PersistentStore {
public:
  static std::shared_ptr<PersistentStore> open(const QString& path, std::shared_ptr<const ManagedObjectModel> model,
                                               Error* error = nullptr);
  ~PersistentStore();
  PersistentStore(const PersistentStore&) = delete;
  PersistentStore& operator=(const PersistentStore&) = delete;

  const QString& path() const { return path_; }
  const ManagedObjectModel& model() const { return *model_; }
  const std::shared_ptr<const ManagedObjectModel>& sharedModel() const { return model_; }
  const QCollator& collator() const { return collator_; }

  // The largest string or data value a save may write (SQLite's own limit,
  // about 1 GB, by default); a save holding a larger one fails as a whole.
  void setMaximumValueLength(qint64 bytes);

  // Runs SQLite's integrity check over the file (its indexes use the
  // store's own collation, so only the store can check them).
  bool verifyIntegrity(Error* error = nullptr);

  // Whether the last session on this file never closed it (see
  // storecheck::markOpen): worth a full integrity check.
  bool openedAfterUncleanShutdown() const { return uncleanShutdown_; }
  // Raised while a write runs, for a check reading the file on another connection.
  const std::shared_ptr<storecheck::WriteGate>& writeGate() const { return writeGate_; }
  // The connection, for the recovery copying rows into a new store.
  sqlite3* connection() const { return db_; }
  // Installs the store's localized collation on another connection to the file.
  static void installCollation(sqlite3* db, const QCollator* collator);
  static QCollator storeCollator();

  // ---- used by the root context ----
  using Row = store_detail::Row;
  struct FetchedRow {
    qint64 row = 0;
    Row values;
  };
  // A new row number for an insert; 0 when the sequence is exhausted.
  qint64 allocateRow(const EntityDescription* entity);

  struct Query {
    const EntityDescription* entity = nullptr;
    const store_detail::Compiled* predicate = nullptr;
    const std::vector<store_detail::CompiledSort>* sorts = nullptr;
    std::vector<qint64> excludedRows;
    qint64 limit = 0;
    qint64 offset = 0;
    bool rowsOnly = false;  // skip the values
  };
  bool fetch(const Query& query, std::vector<FetchedRow>* out, Error* error);
  qint64 count(const Query& query, Error* error);
  // The number of rows of `entity` that each predicate matches, counted in
  // one pass over the rows.
  bool countEach(const EntityDescription* entity, const std::vector<const store_detail::Compiled*>& predicates,
                 std::vector<qint64>* out, Error* error);
  bool loadRows(const EntityDescription* entity, const std::vector<qint64>& rows,
                std::unordered_map<qint64, Row>* out, Error* error);
  // The stored value of one lazy attribute (null when the row or the value is absent).
  bool loadValue(const EntityDescription* entity, qint64 row, int attribute, QVariant* out, Error* error);
  // Rows of `entity` whose to-one `relation` holds one of `destinations`.
  bool rowsReferencing(const EntityDescription* entity, int relation, const std::vector<qint64>& destinations,
                       std::vector<qint64>* out, Error* error);

  struct Change {
    enum Kind { Insert, Update, Delete } kind;
    const EntityDescription* entity;
    qint64 row;
    const Row* values;  // insert and update
  };
  // Writes all changes in one transaction; on failure nothing is written.
  bool write(const std::vector<Change>& changes, Error* error);

private:
  PersistentStore() = default;
  bool openFile(Error* error);
  bool migrate(Error* error);
  bool exec(const char* sql, Error* error);
  sqlite3_stmt* prepare(const QString& sql, Error* error);
  friend void memberFunction(sqlite3_context*, int, sqlite3_value**);
  Error sqliteError(qint64 code, const QString& what) const;
  QString selectColumns(const EntityDescription& entity, const QString& alias) const;
  void readRow(sqlite3_stmt* st, int firstColumn, const EntityDescription& entity, Row* out) const;
  QString fromClause(const Query& q, store_detail::SqlQuery* sql, QString* where) const;

  // The search index: an FTS5 table of trigrams over the folded copies of
  // an entity's searchable attributes, written in the same transaction as
  // the rows. Each value ends in two U+0001 so that every character starts a
  // trigram: 1- and 2-character texts are answered from the terms that
  // begin with them. Answers the rows whose folded copy of one of the
  // attributes contains `text`, ascending; none where the index cannot.
  std::optional<std::vector<qint64>> foldedRows(const EntityDescription* entity, const std::vector<int>& attributes,
                                                const QString& text);
  bool writeSearchRow(const Change& change);
  bool createSearchTables(const EntityDescription& entity, bool fill);
  // Counts answered before (of predicates without texts or lazy values),
  // each kept in step with every write from the changed rows' old and new
  // values, so that counting a folder again costs a look-up. Dropped when a
  // row they read through a key path changes.
  struct KeptCount {
    store_detail::Compiled predicate;
    std::vector<const EntityDescription*> destinations;
    qint64 count = 0;
  };
  std::unordered_map<const EntityDescription*, std::unordered_map<QString, KeptCount>> keptCounts_;
  static bool keepable(const store_detail::Compiled& c, const EntityDescription& entity);
  // The key of a count: its condition and the values it binds.
  static QString countKey(const QString& where, const std::vector<QVariant>& params);
  void keepCount(const EntityDescription* entity, const QString& key, const store_detail::Compiled& predicate,
                 qint64 count);
  using OldRows = std::unordered_map<const EntityDescription*, std::unordered_map<qint64, Row>>;
  bool prepareKeptCounts(const std::vector<Change>& changes, OldRows* old);
  void updateKeptCounts(const std::vector<Change>& changes, const OldRows& old);

  // Row sets that a running statement tests with zk_member(set, row).
  std::vector<std::shared_ptr<const std::vector<qint64>>> memberSets_;

  QString path_;
  std::shared_ptr<const ManagedObjectModel> model_;
  sqlite3* db_ = nullptr;
  QCollator collator_;
  std::unordered_map<const EntityDescription*, qint64> nextRow_;
  QHash<QString, sqlite3_stmt*> statements_;
  bool marked_ = false;
  bool uncleanShutdown_ = false;
  std::shared_ptr<storecheck::WriteGate> writeGate_ = std::make_shared<storecheck::WriteGate>();
};

}  // namespace platform
