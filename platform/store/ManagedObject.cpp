#include "platform/store/ManagedObject.h"

#include <QDebug>

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/StoreQuery.h"

namespace platform {

QVariant ManagedObject::valueForKey(const QString& key) const {
  int i = entity_->attributeIndex(key);
  if (i < 0) {
    i = entity_->toOneIndex(key);
    if (i < 0 || values_[size_t(i)].isNull()) return {};
    const EntityDescription* dest = entity_->destination(entity_->toOneAt(i));
    return QVariant::fromValue(ManagedObjectID(dest, values_[size_t(i)].toLongLong()));
  }
  QVariant& slot = values_[size_t(i)];
  if (store_detail::isUnloaded(slot)) {
    auto context = context_.lock();
    QVariant loaded;
    if (!context || !context->loadLazyValue(id_, i, &loaded)) return {};
    slot = std::move(loaded);
  }
  return slot;
}

void ManagedObject::setStoredValue(int index, QVariant value) {
  auto context = context_.lock();
  if (!context || deleted_ || detached_) return;
  QVariant& slot = values_[size_t(index)];
  if (!store_detail::isUnloaded(slot) && slot.isNull() == value.isNull() &&
      (slot.isNull() || store_detail::compareValues(slot, value, nullptr) == 0) && slot.typeId() == value.typeId())
    return;
  slot = std::move(value);
  context->objectDidChange(this);
}

void ManagedObject::setValue(const QVariant& value, const QString& key) {
  const int i = entity_->attributeIndex(key);
  if (i >= 0) {
    setStoredValue(i, store_detail::normalize(entity_->attributes()[size_t(i)].type, value));
    return;
  }
  const int r = entity_->toOneIndex(key);
  if (r < 0) {
    qWarning() << "ManagedObject::setValue: no attribute" << key << "in" << entity_->name();
    return;
  }
  if (value.typeId() == qMetaTypeId<ManagedObjectID>()) {
    const auto id = value.value<ManagedObjectID>();
    if (!id.isNull() && id.entity() != entity_->destination(entity_->toOneAt(r))) return;
  }
  setStoredValue(r, store_detail::normalizeRow(value));
}

std::shared_ptr<ManagedObject> ManagedObject::objectForKey(const QString& key) const {
  const int r = entity_->toOneIndex(key);
  auto context = context_.lock();
  if (r < 0 || !context || values_[size_t(r)].isNull()) return nullptr;
  const EntityDescription* dest = entity_->destination(entity_->toOneAt(r));
  return context->objectWithID(ManagedObjectID(dest, values_[size_t(r)].toLongLong()));
}

void ManagedObject::setObject(const std::shared_ptr<ManagedObject>& object, const QString& key) {
  const int r = entity_->toOneIndex(key);
  if (r < 0) return;
  if (!object) {
    setStoredValue(r, QVariant());
    return;
  }
  if (object->context_.lock() != context_.lock() || object->detached_ || object->deleted_ ||
      object->entity_ != entity_->destination(entity_->toOneAt(r)))
    return;
  setStoredValue(r, QVariant(object->id_.row()));
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObject::objectsForKey(const QString& key) const {
  const RelationshipDescription* rel = entity_->relationship(key);
  auto context = context_.lock();
  if (!rel || !rel->toMany || !context || detached_) return {};
  return context->objectsPointingTo(*this, *rel);
}

void ManagedObject::addObject(const std::shared_ptr<ManagedObject>& object, const QString& key) {
  const RelationshipDescription* rel = entity_->relationship(key);
  if (!rel || !rel->toMany || !object || deleted_ || detached_) return;
  object->setObject(shared_from_this(), rel->inverseName);
}

void ManagedObject::removeObject(const std::shared_ptr<ManagedObject>& object, const QString& key) {
  const RelationshipDescription* rel = entity_->relationship(key);
  if (!rel || !rel->toMany || !object) return;
  const int r = object->entity_->toOneIndex(rel->inverseName);
  if (r >= 0 && object->values_[size_t(r)] == QVariant(id_.row())) object->setObject(nullptr, rel->inverseName);
}

}  // namespace platform
