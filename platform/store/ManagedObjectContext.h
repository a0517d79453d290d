#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Error.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectID.h"
#include "platform/store/PersistentStore.h"

namespace platform {

// A scratch pad of objects over a store. The root context of a tree is
// attached to the store; every other context has a parent context and reads
// through it, so it sees the parent's unsaved changes. Saving a child pushes
// its changes into the parent; saving the root writes the file in one
// transaction. Fetches merge the unsaved inserts, updates and deletes of the
// context and its ancestors into their results.
//
// All contexts live on the main thread. "Private queue" work given to
// performBlock runs as a deferred task on the main event loop, after the
// caller has returned.
class ManagedObjectContext : public std::enable_shared_from_this<ManagedObjectContext> {
public:
  enum class ConcurrencyType { MainQueue, PrivateQueue };

  static std::shared_ptr<ManagedObjectContext> create(ConcurrencyType type = ConcurrencyType::MainQueue);
  ~ManagedObjectContext();
  ManagedObjectContext(const ManagedObjectContext&) = delete;
  ManagedObjectContext& operator=(const ManagedObjectContext&) = delete;

  ConcurrencyType concurrencyType() const { return type_; }

  // Exactly one of the two is set, before the context is used.
  const std::shared_ptr<PersistentStore>& persistentStore() const { return store_; }
  void setPersistentStore(std::shared_ptr<PersistentStore> store);
  const std::shared_ptr<ManagedObjectContext>& parentContext() const { return parent_; }
  void setParentContext(std::shared_ptr<ManagedObjectContext> parent);
  // The store at the root of the tree.
  PersistentStore* rootStore() const;
  const ManagedObjectModel* model() const;

  // A new object with the entity's defaults; none for an unknown entity.
  std::shared_ptr<ManagedObject> insertNewObject(const QString& entityName);
  // Marks the object deleted and applies the delete rules: to-many
  // relationships are nullified or cascaded. Objects of other contexts are
  // not touched.
  void deleteObject(const std::shared_ptr<ManagedObject>& object);

  // The object for an ID in this context, made from what the context reads
  // through; none when the row does not exist or was deleted.
  std::shared_ptr<ManagedObject> objectWithID(const ManagedObjectID& id);
  // objectWithID for many IDs, reading the rows the file holds in one query
  // per entity; a null entry where the row does not exist or was deleted.
  std::vector<std::shared_ptr<ManagedObject>> objectsWithIDs(const std::vector<ManagedObjectID>& ids);
  // An already registered object, without reading anything.
  std::shared_ptr<ManagedObject> objectRegisteredForID(const ManagedObjectID& id) const;

  std::vector<std::shared_ptr<ManagedObject>> executeFetchRequest(const FetchRequest& request,
                                                                   Error* error = nullptr);
  std::vector<ManagedObjectID> objectIDsForFetchRequest(const FetchRequest& request, Error* error = nullptr);
  // The number of objects the fetch would answer (its offset and limit
  // applied); -1 on error.
  qint64 countForFetchRequest(const FetchRequest& request, Error* error = nullptr);
  // countForFetchRequest for each request (all of one entity), in one pass
  // over the file's rows where no unsaved change can alter the counts; -1
  // entries on error.
  std::vector<qint64> countsForFetchRequests(const std::vector<FetchRequest>& requests, Error* error = nullptr);

  bool hasChanges() const { return !inserted_.empty() || !updated_.empty() || !deleted_.empty(); }
  std::vector<std::shared_ptr<ManagedObject>> insertedObjects() const;
  std::vector<std::shared_ptr<ManagedObject>> updatedObjects() const;
  std::vector<std::shared_ptr<ManagedObject>> deletedObjects() const;

  // Pushes the changes into the parent, or writes them to the file. On
  // failure the changes stay in the context.
  bool save(Error* error = nullptr);
  // Forgets every object and every unsaved change.
  void reset();

  // Runs the block as a deferred task on the main loop (never before this
  // call returns).
  void performBlock(std::function<void()> block);
  // Runs the block at once.
  void performBlockAndWait(const std::function<void()>& block);
  // Long work in slices: `chunk(begin, end)` runs for consecutive ranges of
  // at most `chunkSize` of [0, count), each as its own deferred task so the
  // event loop runs between them; a chunk answering false stops the work.
  // The completion runs after the last chunk (or the stop), with the number
  // of items done.
  void performBlockInChunks(qint64 count, qint64 chunkSize, std::function<bool(qint64 begin, qint64 end)> chunk,
                            std::function<void(qint64 done)> completion);

  // ---- used by ManagedObject ----
  void objectDidChange(ManagedObject* object);
  // A lazy value of one of this context's objects, read through the parents
  // (their unsaved or already read values) or from the file.
  bool loadLazyValue(const ManagedObjectID& id, int attribute, QVariant* out) const;
  std::vector<std::shared_ptr<ManagedObject>> objectsPointingTo(const ManagedObject& object,
                                                                const RelationshipDescription& toMany);

private:
  using Row = store_detail::Row;
  ManagedObjectContext() = default;

  enum class Pending { None, Values, Deleted };
  // This context's own unsaved state of a row.
  Pending pendingState(const ManagedObjectID& id, const Row** values) const;
  // What this context reads for a row from its parent chain (or the file):
  // false when the row is missing or deleted there.
  bool parentSnapshot(const ManagedObjectID& id, Row* out, Error* error) const;
  // What this context sees for a row, its own changes included.
  bool visibleSnapshot(const ManagedObjectID& id, Row* out, Error* error) const;
  std::shared_ptr<ManagedObject> registerObject(const ManagedObjectID& id, Row values);
  void forget(const ManagedObjectID& id);
  void chunkStep(qint64 begin, qint64 count, qint64 chunkSize, std::function<bool(qint64, qint64)> chunk,
                 std::function<void(qint64)> completion);

  struct Candidate {
    qint64 row;
    Row values;
  };
  bool runFetch(const FetchRequest& request, bool countOnly, bool rowsOnly, std::vector<Candidate>* out,
                qint64* count, const EntityDescription** entityOut, Error* error);
  void applyFromChild(const std::shared_ptr<ManagedObject>& childObject, Pending kind);

  ConcurrencyType type_ = ConcurrencyType::MainQueue;
  std::shared_ptr<PersistentStore> store_;
  std::shared_ptr<ManagedObjectContext> parent_;
  std::unordered_map<ManagedObjectID, std::weak_ptr<ManagedObject>> registered_;
  std::unordered_map<ManagedObjectID, std::shared_ptr<ManagedObject>> inserted_, updated_, deleted_;
  size_t sweepAt_ = 1024;
};

}  // namespace platform
