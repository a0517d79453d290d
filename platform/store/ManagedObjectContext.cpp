/*
 * Keeps one object per row in memory and works out what each read sees through a tree of contexts
 * over a store. A read for a single row tries the registered objects, then the unsaved maps of
 * this context and its ancestors, nearest first, and last the root's store. Inserts, edits and
 * deletes only place objects in the three unsaved maps; save passes these to the parent or turns
 * them into one list of store changes, then empties them. The registered table is weak, so those
 * maps are what keeps a changed object alive once callers let go. A store or parent must be set
 * before inserting or fetching.
 */
#include "platform/store/ManagedObjectContext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <algorithm>
#include <unordered_set>

namespace platform {

using namespace store_detail;

namespace {
Error fetchError(const QString& text) {
  return Error(StoreErrorDomain, StoreFetchError, {{LocalizedDescriptionKey, text}});
}

// A row number alone does not tell which entity it belongs to, so the destination cache in
// runFetch needs both parts as its key.
struct RowKey {
  const EntityDescription* entity;
  qint64 row;
  bool operator==(const RowKey& o) const { return entity == o.entity && row == o.row; }
};
// Borrows the hash of ManagedObjectID, so equal keys hash alike without a second mixing rule.
struct RowKeyHash {
  size_t operator()(const RowKey& k) const { return std::hash<ManagedObjectID>()(ManagedObjectID(k.entity, k.row)); }
};
}  // namespace

std::shared_ptr<ManagedObjectContext> ManagedObjectContext::create(ConcurrencyType type) {
  // The constructor is private, which rules out make_shared. The context must be owned by a
  // shared_ptr from the start, because registerObject and performBlock take weak and shared
  // pointers to it.
  std::shared_ptr<ManagedObjectContext> c(new ManagedObjectContext());
  c->type_ = type;
  return c;
}

ManagedObjectContext::~ManagedObjectContext() {
  // Callers may hold objects longer than the context lives. Each one still alive is flagged here;
  // expired entries have nothing left to flag.
  for (auto& [id, weak] : registered_)
    if (auto o = weak.lock()) o->detached_ = true;
}

void ManagedObjectContext::setPersistentStore(std::shared_ptr<PersistentStore> store) {
  store_ = std::move(store);
  // Setting a store drops the parent, and setParentContext does the reverse, so the two are not
  // both set. Passing null leaves the other one as it was.
  if (store_) parent_.reset();
}

void ManagedObjectContext::setParentContext(std::shared_ptr<ManagedObjectContext> parent) {
  // The walk starts at the new parent itself, so a context is also refused as its own parent. With
  // a cycle, loops such as the one in rootStore would not end. A refused call keeps the present
  // parent and store.
  for (auto* c = parent.get(); c; c = c->parent_.get())
    if (c == this) return;  // no cycles
  parent_ = std::move(parent);
  if (parent_) store_.reset();
}

PersistentStore* ManagedObjectContext::rootStore() const {
  const ManagedObjectContext* c = this;
  while (c->parent_) c = c->parent_.get();
  // A borrowed pointer, owned by the root context; null while the root has no store.
  return c->store_.get();
}

const ManagedObjectModel* ManagedObjectContext::model() const {
  PersistentStore* s = rootStore();
  return s ? &s->model() : nullptr;
}

// Overwrites the entry for the ID, so callers first make sure that no live object is registered
// for it. Otherwise two objects would stand for one row and edits to the older one would not be
// recorded.
std::shared_ptr<ManagedObject> ManagedObjectContext::registerObject(const ManagedObjectID& id, Row values) {
  auto object = std::make_shared<ManagedObject>(ManagedObject::Token(), id.entity(), id, std::move(values),
                                                weak_from_this());
  // Unchanged objects are held weakly; sweep the expired entries whenever the
  // table has doubled since the last sweep, so registering stays O(1).
  if (registered_.size() >= sweepAt_) {
    for (auto it = registered_.begin(); it != registered_.end();)
      it = it->second.expired() ? registered_.erase(it) : std::next(it);
    // If 3000 live entries remain, the next sweep comes at 6000; if 100 remain, it comes at 1024.
    sweepAt_ = std::max<size_t>(1024, 2 * registered_.size());
  }
  registered_[id] = object;
  return object;
}

// Erasing from the maps can release the last reference to the object, so the caller holds its own.
// The ID must not be a reference to a key in these maps, since the first erase would destroy it
// while it is still needed.
void ManagedObjectContext::forget(const ManagedObjectID& id) {
  registered_.erase(id);
  inserted_.erase(id);
  updated_.erase(id);
  deleted_.erase(id);
}

std::shared_ptr<ManagedObject> ManagedObjectContext::insertNewObject(const QString& entityName) {
  const ManagedObjectModel* m = model();
  const EntityDescription* entity = m ? m->entity(entityName) : nullptr;
  if (!entity) return nullptr;
  // The row number comes from the root's store even when this is a child context, so the object
  // has the same ID at every level and keeps it through each save. A row of 0 means none could be
  // allocated.
  const qint64 row = rootStore()->allocateRow(entity);
  if (row == 0) return nullptr;
  Row values(size_t(entity->storedPropertyCount()));
  // Attributes take the first slots of the row, in the entity's order. The slots after them stay
  // empty.
  for (size_t i = 0; i < entity->attributes().size(); ++i)
    values[i] = normalize(entity->attributes()[i].type, entity->attributes()[i].defaultValue);
  const ManagedObjectID id(entity, row);
  auto object = registerObject(id, std::move(values));
  object->inserted_ = true;
  inserted_[id] = object;
  return object;
}

void ManagedObjectContext::deleteObject(const std::shared_ptr<ManagedObject>& object) {
  // Besides null and foreign objects, this stops a second delete of the same object, which is what
  // ends the recursion below.
  if (!object || object->deleted_ || object->detached_ || object->context_.lock().get() != this) return;
  const ManagedObjectID id = object->id_;
  // Mark first, so that cycles through the delete rules end here.
  object->deleted_ = true;
  // Only to-many relationships are followed: the reference is held by the rows on the other side,
  // which would otherwise go on naming the deleted object.
  for (const auto& rel : object->entity_->relationships()) {
    if (!rel.toMany) continue;
    for (const auto& other : objectsPointingTo(*object, rel)) {
      // Each rule other than Cascade clears the inverse reference.
      if (rel.deleteRule == DeleteRule::Cascade) deleteObject(other);
      else other->setObject(nullptr, rel.inverseName);
    }
  }
  // An unsaved insert is unknown to the parent and the store, so there is nothing to delete there.
  // The object is dropped altogether instead of being recorded in deleted_.
  if (inserted_.erase(id)) {
    object->inserted_ = false;
    object->detached_ = true;
    registered_.erase(id);
    return;
  }
  // pendingState looks in updated_ before deleted_, so an entry left here would hide the delete,
  // and save would send both an update and a delete for the row.
  updated_.erase(id);
  object->updated_ = false;
  deleted_[id] = object;
}

void ManagedObjectContext::objectDidChange(ManagedObject* object) {
  const ManagedObjectID& id = object->id_;
  // A new object stays an insert however often it changes, since save hands over its whole row
  // anyway.
  if (inserted_.count(id) || updated_.count(id)) return;
  // The caller passes a raw pointer. The weak table supplies the owning one that updated_ needs to
  // keep the object alive until save or reset. If the table holds another object for the ID, or
  // none, the change is not recorded.
  auto it = registered_.find(id);
  auto strong = it != registered_.end() ? it->second.lock() : nullptr;
  if (strong.get() != object) return;
  object->updated_ = true;
  updated_[id] = strong;
}

bool ManagedObjectContext::loadLazyValue(const ManagedObjectID& id, int attribute, QVariant* out) const {
  // The search begins at the parent, since the object that asks belongs to this context and lacks
  // the value itself.
  const ManagedObjectContext* c = this;
  while (c->parent_) {
    c = c->parent_.get();
    const Row* values = nullptr;
    switch (c->pendingState(id, &values)) {
      // A row deleted further up counts as answered, with an empty value, so the file is not asked
      // for it.
      case Pending::Deleted:
        *out = QVariant();
        return true;
      case Pending::Values:
        // An object with unsaved changes can itself have this attribute still unloaded. The search
        // then goes on upwards.
        if (!isUnloaded((*values)[size_t(attribute)])) {
          *out = (*values)[size_t(attribute)];
          return true;
        }
        break;
      case Pending::None:
        // An unchanged object that has already read the value saves a trip to the file.
        if (auto o = c->objectRegisteredForID(id); o && !isUnloaded(o->values_[size_t(attribute)])) {
          *out = o->values_[size_t(attribute)];
          return true;
        }
        break;
    }
  }
  // Here c is the root of the tree, the only context that can have a store.
  if (!c->store_) return false;
  return c->store_->loadValue(id.entity(), id.row(), attribute, out, nullptr);
}

std::shared_ptr<ManagedObject> ManagedObjectContext::objectRegisteredForID(const ManagedObjectID& id) const {
  auto it = registered_.find(id);
  // An expired entry gives null just like a missing one, so callers build a new object in both
  // cases.
  return it == registered_.end() ? nullptr : it->second.lock();
}

// On Values the pointer leads straight into the object held by the map, without a copy, and holds
// only until that object is changed or released. In the other two cases it is left untouched.
ManagedObjectContext::Pending ManagedObjectContext::pendingState(const ManagedObjectID& id, const Row** values) const {
  if (auto it = inserted_.find(id); it != inserted_.end()) {
    *values = &it->second->values_;
    return Pending::Values;
  }
  if (auto it = updated_.find(id); it != updated_.end()) {
    *values = &it->second->values_;
    return Pending::Values;
  }
  if (deleted_.count(id)) return Pending::Deleted;
  return Pending::None;
}

// Calls visibleSnapshot on the parent, which calls back here on itself, so the pair climbs one
// context per round. For a child of the root, the order is the child's maps, the root's maps, then
// the store.
bool ManagedObjectContext::parentSnapshot(const ManagedObjectID& id, Row* out, Error* error) const {
  if (parent_) return parent_->visibleSnapshot(id, out, error);
  if (!store_) return false;
  std::unordered_map<qint64, Row> rows;
  if (!store_->loadRows(id.entity(), {id.row()}, &rows, error)) return false;
  auto it = rows.find(id.row());
  // A missing row gives false without setting an error; only a failed read sets one.
  if (it == rows.end()) return false;
  *out = std::move(it->second);
  return true;
}

bool ManagedObjectContext::visibleSnapshot(const ManagedObjectID& id, Row* out, Error* error) const {
  const Row* values = nullptr;
  switch (pendingState(id, &values)) {
    case Pending::Values:
      *out = *values;
      return true;
    case Pending::Deleted:
      return false;
    case Pending::None:
      break;
  }
  return parentSnapshot(id, out, error);
}

std::shared_ptr<ManagedObject> ManagedObjectContext::objectWithID(const ManagedObjectID& id) {
  const ManagedObjectModel* m = model();
  // Entities are compared by address, so an ID made with another model is refused even if the
  // entity names agree.
  if (id.isNull() || !m || m->entity(id.entity()->name()) != id.entity()) return nullptr;
  // Deleted objects stay registered until the save, so the flag has to be checked. A registered
  // object is answered as it stands, without a new read.
  if (auto o = objectRegisteredForID(id)) return o->deleted_ ? nullptr : o;
  Row values;
  if (!visibleSnapshot(id, &values, nullptr)) return nullptr;
  return registerObject(id, std::move(values));
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObjectContext::objectsWithIDs(const std::vector<ManagedObjectID>& ids) {
  // The result has the length and order of the IDs; entries that are skipped or not found stay
  // null.
  std::vector<std::shared_ptr<ManagedObject>> out(ids.size());
  const ManagedObjectModel* m = model();
  PersistentStore* store = rootStore();
  if (!m || !store) return out;
  // What the parents hold unsaved wins over the file, as in visibleSnapshot.
  std::unordered_map<const EntityDescription*, std::vector<size_t>> fromFile;
  for (size_t i = 0; i < ids.size(); ++i) {
    const ManagedObjectID& id = ids[i];
    if (id.isNull() || m->entity(id.entity()->name()) != id.entity()) continue;
    if (auto o = objectRegisteredForID(id)) {
      if (!o->deleted_) out[i] = std::move(o);
      continue;
    }
    bool settled = false;
    // This context's own maps need no look here: they keep their objects alive, so the registered
    // lookup above has already found those.
    for (const ManagedObjectContext* c = parent_.get(); c && !settled; c = c->parent_.get()) {
      const Row* values = nullptr;
      switch (c->pendingState(id, &values)) {
        case Pending::Values:
          out[i] = registerObject(id, *values);
          settled = true;
          break;
        case Pending::Deleted:
          settled = true;
          break;
        case Pending::None:
          break;
      }
    }
    // Positions are stored rather than IDs, so the loaded rows can be put back in the order asked
    // for.
    if (!settled) fromFile[id.entity()].push_back(i);
  }
  for (const auto& [entity, positions] : fromFile) {
    std::vector<qint64> rows;
    rows.reserve(positions.size());
    for (size_t i : positions) rows.push_back(ids[i].row());
    std::unordered_map<qint64, Row> loaded;
    if (!store->loadRows(entity, rows, &loaded, nullptr)) continue;
    for (size_t i : positions) {
      // For the IDs A, B, A the first A moves its row out of the loaded map. The registered object
      // must therefore be tried before the loaded entry, which is empty of values by the third
      // position.
      auto it = loaded.find(ids[i].row());
      // The same ID twice in the list: the first made the object.
      if (auto o = objectRegisteredForID(ids[i])) out[i] = std::move(o);
      else if (it != loaded.end()) out[i] = registerObject(ids[i], std::move(it->second));
    }
  }
  return out;
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObjectContext::objectsPointingTo(
    const ManagedObject& object, const RelationshipDescription& toMany) {
  FetchRequest request(toMany.destinationEntityName);
  // This comparison builds a predicate and does not evaluate anything. Going through a fetch means
  // that references changed but not yet saved are followed as well.
  request.setPredicate(Key(toMany.inverseName) == QVariant::fromValue(object.objectID()));
  return executeFetchRequest(request);
}

// Fills either the sorted candidates or the count. Offset and limit are applied to the candidates
// only; countForFetchRequest applies them to the count itself.
bool ManagedObjectContext::runFetch(const FetchRequest& request, bool countOnly, bool rowsOnly,
                                    std::vector<Candidate>* out, qint64* count,
                                    const EntityDescription** entityOut, Error* error) {
  PersistentStore* store = rootStore();
  const EntityDescription* entity = store ? store->model().entity(request.entityName()) : nullptr;
  if (!entity) {
    if (error) *error = fetchError(QStringLiteral("No store or no entity ") + request.entityName());
    return false;
  }
  *entityOut = entity;
  Compiled predicate;
  std::vector<CompiledSort> sorts;
  QString problem;
  if (!compile(request.predicate(), *entity, &predicate, &problem) ||
      !compileSorts(request.sortDescriptors(), *entity, &sorts, &problem)) {
    if (error) *error = fetchError(problem);
    return false;
  }

  // Unsaved state of this context and its ancestors; the nearest wins.
  struct Overlay {
    const Row* values;  // null: deleted
  };
  // Keyed by row number alone, as only rows of the fetched entity are put in. try_emplace keeps
  // the first entry, and the loop starts at this context, which is how the nearest state wins.
  std::unordered_map<qint64, Overlay> overlay;
  std::vector<int> relations;
  relationsUsed(predicate, &relations);
  std::unordered_map<const EntityDescription*, std::vector<qint64>> changedDestinations;
  for (const ManagedObjectContext* c = this; c; c = c->parent_.get()) {
    auto collect = [&](const auto& set, bool deleted) {
      for (const auto& [id, object] : set) {
        if (id.entity() == entity) overlay.try_emplace(id.row(), Overlay{deleted ? nullptr : &object->values_});
        // An unsaved change to a destination can alter whether an otherwise unchanged row matches,
        // so the changed rows are noted for each entity the predicate reaches.
        for (int r : relations)
          if (entity->destination(entity->toOneAt(r)) == id.entity()) changedDestinations[id.entity()].push_back(id.row());
      }
    };
    collect(c->inserted_, false);
    collect(c->updated_, false);
    collect(c->deleted_, true);
  }
  // File rows whose destination changed must be judged in memory too.
  std::vector<qint64> dirtyFileRows;
  // Say books are fetched by their author's name and author 7 has an unsaved new name. If books 3
  // and 9 refer to author 7 in the file, the store would judge them by the old name, so both
  // become dirty rows. Books that are in the overlay are judged there already.
  for (int r : relations) {
    auto it = changedDestinations.find(entity->destination(entity->toOneAt(r)));
    if (it == changedDestinations.end()) continue;
    std::vector<qint64> refs;
    if (!store->rowsReferencing(entity, r, it->second, &refs, error)) return false;
    for (qint64 row : refs)
      if (!overlay.count(row)) dirtyFileRows.push_back(row);
  }
  // One row can be reached through two relations; unique only removes neighbours, hence the sort.
  std::sort(dirtyFileRows.begin(), dirtyFileRows.end());
  dirtyFileRows.erase(std::unique(dirtyFileRows.begin(), dirtyFileRows.end()), dirtyFileRows.end());

  PersistentStore::Query q;
  q.entity = entity;
  // The query points at these locals, so they have to live until the last call to the store below.
  q.predicate = &predicate;
  q.sorts = &sorts;

  // With nothing unsaved that bears on the result, the store can do the sorting, offset, limit and
  // counting alone.
  if (overlay.empty() && dirtyFileRows.empty()) {
    if (countOnly) {
      *count = store->count(q, error);
      return *count >= 0;
    }
    q.limit = request.fetchLimit();
    q.offset = request.fetchOffset();
    // Row numbers are enough in this branch. The merge further down compares values, so it does
    // not ask for rows only.
    q.rowsOnly = rowsOnly;
    std::vector<PersistentStore::FetchedRow> rows;
    if (!store->fetch(q, &rows, error)) return false;
    out->reserve(rows.size());
    for (auto& r : rows) out->push_back({r.row, std::move(r.values)});
    return true;
  }

  std::unordered_map<qint64, Row> loaded;
  if (!store->loadRows(entity, dirtyFileRows, &loaded, error)) return false;
  // An empty optional records that the destination is missing or deleted, so it is not looked up
  // again for the next row that refers to it.
  std::unordered_map<RowKey, std::optional<Row>, RowKeyHash> destinations;
  DestinationLookup lookup = [&](const EntityDescription* e, qint64 row) -> const Row* {
    auto [it, added] = destinations.try_emplace(RowKey{e, row});
    if (added) {
      Row values;
      if (visibleSnapshot(ManagedObjectID(e, row), &values, nullptr)) it->second = std::move(values);
    }
    // The address stays valid while more destinations are added, because an unordered_map does not
    // move its elements when it grows.
    return it->second ? &*it->second : nullptr;
  };
  std::vector<Candidate> memory;
  for (const auto& [row, o] : overlay)
    if (o.values && evaluate(predicate, *o.values, lookup)) memory.push_back({row, *o.values});
  for (auto& [row, values] : loaded)
    if (evaluate(predicate, values, lookup)) memory.push_back({row, std::move(values)});

  // Overlay rows are excluded even when deleted or no longer matching, since the file still holds
  // their old state and could return them.
  for (const auto& [row, o] : overlay) q.excludedRows.push_back(row);
  q.excludedRows.insert(q.excludedRows.end(), dirtyFileRows.begin(), dirtyFileRows.end());

  if (countOnly) {
    // If the file has 10 matches, one of them deleted here, and one new object matches, the store
    // counts 9 and memory adds 1, giving 10.
    const qint64 n = store->count(q, error);
    if (n < 0) return false;
    *count = n + qint64(memory.size());
    return true;
  }
  // std::merge needs both lists in the same order, so the rows in memory are compared with the
  // store's own collator.
  const QCollator* collator = &store->collator();
  auto less = [&](const Candidate& a, const Candidate& b) {
    return compareRows(sorts, a.values, a.row, b.values, b.row, collator) < 0;
  };
  std::sort(memory.begin(), memory.end(), less);
  const qint64 offset = request.fetchOffset(), limit = request.fetchLimit();
  // The file is asked from its first row, because rows from memory may take places before the
  // offset. With offset 20 and limit 10 it reads up to 30 rows, and entries 20 to 29 of the merged
  // list are kept. 0 stands for no limit.
  q.limit = limit > 0 ? limit + offset : 0;
  std::vector<PersistentStore::FetchedRow> rows;
  if (!store->fetch(q, &rows, error)) return false;
  std::vector<Candidate> file;
  file.reserve(rows.size());
  for (auto& r : rows) file.push_back({r.row, std::move(r.values)});
  std::vector<Candidate> merged;
  merged.reserve(file.size() + memory.size());
  std::merge(std::make_move_iterator(file.begin()), std::make_move_iterator(file.end()),
             std::make_move_iterator(memory.begin()), std::make_move_iterator(memory.end()),
             std::back_inserter(merged), less);
  // With 25 merged rows, offset 20 and limit 10, the range is 20 to 25. An offset past the end
  // gives an empty range.
  const qint64 begin = std::min<qint64>(offset, qint64(merged.size()));
  const qint64 end = limit > 0 ? std::min<qint64>(qint64(merged.size()), begin + limit) : qint64(merged.size());
  for (qint64 i = begin; i < end; ++i) out->push_back(std::move(merged[size_t(i)]));
  return true;
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObjectContext::executeFetchRequest(const FetchRequest& request,
                                                                                      Error* error) {
  std::vector<Candidate> rows;
  qint64 count = 0;
  const EntityDescription* entity = nullptr;
  // A failure gives an empty list, the same as no match; the error tells them apart.
  if (!runFetch(request, false, false, &rows, &count, &entity, error)) return {};
  std::vector<std::shared_ptr<ManagedObject>> result;
  result.reserve(rows.size());
  for (auto& r : rows) {
    const ManagedObjectID id(entity, r.row);
    if (auto o = objectRegisteredForID(id)) {
      // Unchanged objects take what the fetch read; changed ones keep theirs.
      if (!inserted_.count(id) && !updated_.count(id)) {
        // Has to run before the old row is replaced, so that values the object has already read
        // are not lost when the fetch left them unloaded.
        keepLoadedValues(r.values, o->values_);
        o->values_ = std::move(r.values);
      }
      result.push_back(std::move(o));
    } else {
      result.push_back(registerObject(id, std::move(r.values)));
    }
  }
  return result;
}

std::vector<ManagedObjectID> ManagedObjectContext::objectIDsForFetchRequest(const FetchRequest& request,
                                                                          Error* error) {
  std::vector<Candidate> rows;
  qint64 count = 0;
  const EntityDescription* entity = nullptr;
  // Asks for row numbers only and registers no objects.
  if (!runFetch(request, false, true, &rows, &count, &entity, error)) return {};
  std::vector<ManagedObjectID> ids;
  ids.reserve(rows.size());
  for (const auto& r : rows) ids.emplace_back(entity, r.row);
  return ids;
}

qint64 ManagedObjectContext::countForFetchRequest(const FetchRequest& request, Error* error) {
  std::vector<Candidate> rows;
  qint64 count = 0;
  const EntityDescription* entity = nullptr;
  if (!runFetch(request, true, true, &rows, &count, &entity, error)) return -1;
  // As many as the fetch would answer.
  count = std::max<qint64>(0, count - request.fetchOffset());
  // With offset 20 and limit 10, 25 matches give 5 and 40 matches give 10; 15 matches give 0.
  return request.fetchLimit() > 0 ? std::min(count, request.fetchLimit()) : count;
}

std::vector<qint64> ManagedObjectContext::countsForFetchRequests(const std::vector<FetchRequest>& requests,
                                                                  Error* error) {
  std::vector<qint64> out(requests.size(), -1);
  PersistentStore* store = rootStore();
  if (requests.empty() || !store) return out;
  const EntityDescription* entity = store->model().entity(requests.front().entityName());
  std::vector<Compiled> compiled(requests.size());
  bool together = entity != nullptr;
  std::vector<int> relations;
  for (size_t i = 0; together && i < requests.size(); ++i) {
    const FetchRequest& r = requests[i];
    QString problem;
    // One pass can only answer plain counts over one entity. An offset, a limit, another entity or
    // a predicate that does not compile sends the whole list to the separate counts.
    together = store->model().entity(r.entityName()) == entity && r.fetchLimit() == 0 && r.fetchOffset() == 0 &&
               compile(r.predicate(), *entity, &compiled[i], &problem);
    if (together) relationsUsed(compiled[i], &relations);
  }
  // Unsaved rows of the entity, or of what its key paths read, are judged in
  // memory: each count on its own then.
  for (const ManagedObjectContext* c = this; together && c; c = c->parent_.get())
    for (const auto* set : {&c->inserted_, &c->updated_, &c->deleted_})
      for (const auto& [id, object] : *set) {
        if (id.entity() == entity) together = false;
        for (int r : relations)
          if (entity->destination(entity->toOneAt(r)) == id.entity()) together = false;
        if (!together) break;
      }
  if (!together) {
    // Each request stands alone here, so one that fails gets its -1 while the others still get
    // their counts.
    for (size_t i = 0; i < requests.size(); ++i) out[i] = countForFetchRequest(requests[i], error);
    return out;
  }
  std::vector<const Compiled*> predicates;
  // The vector of compiled predicates was sized up front and does not grow, so these pointers stay
  // valid.
  for (const auto& c : compiled) predicates.push_back(&c);
  // Counts filled in before a failure are discarded, so a partial result is not taken for a full
  // one.
  if (!store->countEach(entity, predicates, &out, error)) out.assign(requests.size(), -1);
  return out;
}

// A copy in no particular order. It keeps the objects alive, and a later save or reset does not
// alter the list.
std::vector<std::shared_ptr<ManagedObject>> ManagedObjectContext::insertedObjects() const {
  std::vector<std::shared_ptr<ManagedObject>> v;
  for (const auto& [id, o] : inserted_) v.push_back(o);
  return v;
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObjectContext::updatedObjects() const {
  std::vector<std::shared_ptr<ManagedObject>> v;
  for (const auto& [id, o] : updated_) v.push_back(o);
  return v;
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObjectContext::deletedObjects() const {
  std::vector<std::shared_ptr<ManagedObject>> v;
  for (const auto& [id, o] : deleted_) v.push_back(o);
  return v;
}

// Runs on the parent while a child saves. The parent keeps its own object for the row and copies
// the child's values into it, so the two contexts do not share objects.
void ManagedObjectContext::applyFromChild(const std::shared_ptr<ManagedObject>& child, Pending kind) {
  const ManagedObjectID id = child->id_;
  auto object = objectRegisteredForID(id);
  if (kind == Pending::Deleted) {
    // The row was new here as well, so insert and delete cancel out and nothing is passed further
    // up. The local pointer keeps the object alive through forget.
    if (inserted_.count(id)) {
      object->deleted_ = true;
      object->inserted_ = false;
      object->detached_ = true;
      forget(id);
      return;
    }
    if (deleted_.count(id)) return;
    // The child can delete a row that this context has not registered. An object is made from the
    // child's values, as deleted_ needs one to hold.
    if (!object) object = registerObject(id, child->values_);
    object->deleted_ = true;
    object->updated_ = false;
    updated_.erase(id);
    deleted_[id] = object;
    return;
  }
  if (deleted_.count(id)) return;  // deleted here meanwhile: the delete wins
  if (!object) {
    // A change to a row that is gone by now (deleted and saved meanwhile)
    // would bring it back as a ghost that no save can write.
    Row current;
    // A row inserted by the child is not yet visible at this level, so only updates are checked.
    if (!child->inserted_ && !visibleSnapshot(id, &current, nullptr)) return;
    object = registerObject(id, child->values_);
  } else {
    Row values = child->values_;
    keepLoadedValues(values, object->values_);
    object->values_ = std::move(values);
  }
  // An update to a row that is itself an unsaved insert here stays an insert, so the store
  // receives it as a new row.
  if (inserted_.count(id) || updated_.count(id)) return;
  // Relies on the child's flag, which save clears only after all its changes have been pushed.
  if (child->inserted_) {
    object->inserted_ = true;
    inserted_[id] = object;
  } else {
    object->updated_ = true;
    updated_[id] = object;
  }
}

bool ManagedObjectContext::save(Error* error) {
  if (!hasChanges()) return true;
  if (parent_) {
    // This reaches only the next context up; the file changes when the root itself is saved.
    for (const auto& [id, o] : inserted_) parent_->applyFromChild(o, Pending::Values);
    for (const auto& [id, o] : updated_) parent_->applyFromChild(o, Pending::Values);
    for (const auto& [id, o] : deleted_) parent_->applyFromChild(o, Pending::Deleted);
  } else if (store_) {
    std::vector<PersistentStore::Change> changes;
    changes.reserve(inserted_.size() + updated_.size() + deleted_.size());
    for (const auto& [id, o] : deleted_) changes.push_back({PersistentStore::Change::Delete, id.entity(), id.row(), nullptr});
    // The change points at the object's values without copying them. The maps keep the objects
    // alive until the write has returned.
    for (const auto& [id, o] : inserted_) changes.push_back({PersistentStore::Change::Insert, id.entity(), id.row(), &o->values_});
    for (const auto& [id, o] : updated_) changes.push_back({PersistentStore::Change::Update, id.entity(), id.row(), &o->values_});
    // Returns before any flag or map is touched, so the same changes can be saved again later.
    if (!store_->write(changes, error)) return false;
  } else {
    if (error) *error = Error(StoreErrorDomain, StoreSaveError, {{LocalizedDescriptionKey, QStringLiteral("The context has no store")}});
    return false;
  }
  for (auto& [id, o] : inserted_) o->inserted_ = false;
  for (auto& [id, o] : updated_) o->updated_ = false;
  // Deleted objects leave the context for good: they keep their deleted flag, and a later lookup
  // of the ID reads the store or parent anew.
  for (auto& [id, o] : deleted_) {
    o->detached_ = true;
    registered_.erase(id);
  }
  inserted_.clear();
  updated_.clear();
  deleted_.clear();
  return true;
}

void ManagedObjectContext::reset() {
  // Objects that callers still hold are cut loose, not refreshed; a new fetch makes new objects.
  // Changes already pushed into the parent are not undone.
  for (auto& [id, weak] : registered_) {
    if (auto o = weak.lock()) {
      o->detached_ = true;
      o->inserted_ = false;
      o->updated_ = false;
    }
  }
  registered_.clear();
  inserted_.clear();
  updated_.clear();
  deleted_.clear();
}

void ManagedObjectContext::performBlock(std::function<void()> block) {
  if (!block) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    // Without an event loop nothing can be deferred.
    qWarning() << "ManagedObjectContext::performBlock: no application; running the block now";
    block();
    return;
  }
  // The queued call holds the context, so it lives until the block has run even if the caller
  // drops it.
  auto self = shared_from_this();
  // Queued on the application object, so the block runs in the thread that object lives in,
  // whichever thread made the call.
  QMetaObject::invokeMethod(
      app, [self, block = std::move(block)] { block(); }, Qt::QueuedConnection);
}

void ManagedObjectContext::performBlockAndWait(const std::function<void()>& block) {
  // Runs in the caller's thread; the concurrency type plays no part here or in performBlock.
  if (block) block();
}

void ManagedObjectContext::performBlockInChunks(qint64 count, qint64 chunkSize,
                                                std::function<bool(qint64, qint64)> chunk,
                                                std::function<void(qint64)> completion) {
  // A chunk size of zero or less means all items in one chunk. The lower bound of 1 keeps the size
  // positive when count is zero or negative.
  if (chunkSize <= 0) chunkSize = std::max<qint64>(count, 1);
  chunkStep(0, std::max<qint64>(count, 0), chunkSize, std::move(chunk), std::move(completion));
}

void ManagedObjectContext::chunkStep(qint64 begin, qint64 count, qint64 chunkSize,
                                     std::function<bool(qint64, qint64)> chunk,
                                     std::function<void(qint64)> completion) {
  performBlock([self = shared_from_this(), begin, count, chunkSize, chunk = std::move(chunk),
                completion = std::move(completion)]() mutable {
    // For 25 items in chunks of 10 the ranges are 0 to 10, 10 to 20 and 20 to 25. Taking the
    // smaller of chunk size and remainder before adding keeps the sum from passing count.
    const qint64 end = begin + std::min(chunkSize, count - begin);
    // The range test comes first, so a count of 0 goes straight to the completion, which then gets
    // 0.
    const bool go = begin < count && chunk && chunk(begin, end);
    if (!go || end >= count) {
      // A chunk that answers false is counted in full: stopping in the range 10 to 20 reports 20.
      if (completion) completion(begin < count ? end : begin);
      return;
    }
    // The next step is queued only once this chunk has returned, so chunks do not overlap. The
    // functions are moved along, which is why the lambda is mutable.
    self->chunkStep(end, count, chunkSize, std::move(chunk), std::move(completion));
  });
}

}  // namespace platform
