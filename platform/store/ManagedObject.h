#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/store/ManagedObjectID.h"
#include "platform/store/ManagedObjectModel.h"

namespace platform {

class ManagedObjectContext;

// One row of an entity as one context sees it. A context holds at most one
// object per row, so objects compare by identity. Values are read and set
// by key; the model's attribute type decides the stored form (integers as
// qint64, booleans as bool, doubles, QString, QByteArray; absent is a null
// QVariant). An object that was deleted, or whose context was reset or went
// away, stays readable with its last values and ignores changes.
class ManagedObject : public std::enable_shared_from_this<ManagedObject> {
public:
  const EntityDescription& entity() const { return *entity_; }
  const ManagedObjectID& objectID() const { return id_; }
  std::shared_ptr<ManagedObjectContext> managedObjectContext() const { return context_.lock(); }

  bool isDeleted() const { return deleted_; }
  bool isInserted() const { return inserted_; }
  bool isUpdated() const { return updated_; }
  bool hasChanges() const { return inserted_ || updated_ || (deleted_ && !detached_); }

  // Attributes; a to-one relationship answers the destination's ID (or null).
  QVariant valueForKey(const QString& key) const;
  void setValue(const QVariant& value, const QString& key);

  QString stringForKey(const QString& key) const { return valueForKey(key).toString(); }
  qint64 integerForKey(const QString& key) const { return valueForKey(key).toLongLong(); }
  double doubleForKey(const QString& key) const { return valueForKey(key).toDouble(); }
  bool boolForKey(const QString& key) const { return valueForKey(key).toBool(); }
  QByteArray dataForKey(const QString& key) const { return valueForKey(key).toByteArray(); }

  // A to-one relationship: the destination in this object's context, or none.
  std::shared_ptr<ManagedObject> objectForKey(const QString& key) const;
  // Sets a to-one relationship; the destination must belong to the same context.
  void setObject(const std::shared_ptr<ManagedObject>& object, const QString& key);
  // A to-many relationship: the objects whose inverse points here, in row order.
  std::vector<std::shared_ptr<ManagedObject>> objectsForKey(const QString& key) const;
  // Add to or remove from a to-many relationship (sets the inverse to-one).
  void addObject(const std::shared_ptr<ManagedObject>& object, const QString& key);
  void removeObject(const std::shared_ptr<ManagedObject>& object, const QString& key);

  // Stored values in model order (attributes, then to-one rows).
  const std::vector<QVariant>& storedValues() const { return values_; }

  struct Token {
  private:
    friend class ManagedObjectContext;
    Token() = default;
  };
  ManagedObject(Token, const EntityDescription* entity, ManagedObjectID id, std::vector<QVariant> values,
                std::weak_ptr<ManagedObjectContext> context)
      : entity_(entity), id_(id), values_(std::move(values)), context_(std::move(context)) {}

private:
  friend class ManagedObjectContext;
  void setStoredValue(int index, QVariant value);

  const EntityDescription* entity_;
  ManagedObjectID id_;
  // Lazy values are read in on first access, also through const getters.
  mutable std::vector<QVariant> values_;
  std::weak_ptr<ManagedObjectContext> context_;
  bool deleted_ = false;
  bool inserted_ = false;
  bool updated_ = false;
  bool detached_ = false;  // no longer registered in a context
};

}  // namespace platform
