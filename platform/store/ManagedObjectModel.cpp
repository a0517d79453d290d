#include "platform/store/ManagedObjectModel.h"

namespace platform {

EntityDescription& EntityDescription::addAttribute(const QString& name, AttributeType type,
                                                   QVariant defaultValue, bool searchable) {
  attributes_.push_back({name, type, std::move(defaultValue), searchable});
  return *this;
}

EntityDescription& EntityDescription::addLazyAttribute(const QString& name, AttributeType type) {
  attributes_.push_back({name, type, QVariant(), false, true});
  return *this;
}

EntityDescription& EntityDescription::addToOne(const QString& name, const QString& destination,
                                               const QString& inverse) {
  toOnes_.push_back(int(relationships_.size()));
  relationships_.push_back({name, destination, inverse, false, DeleteRule::Nullify});
  return *this;
}

EntityDescription& EntityDescription::addToMany(const QString& name, const QString& destination,
                                                const QString& inverse, DeleteRule rule) {
  relationships_.push_back({name, destination, inverse, true, rule});
  return *this;
}

EntityDescription& EntityDescription::addIndex(QStringList columns) {
  indexes_.push_back(std::move(columns));
  return *this;
}

int EntityDescription::attributeIndex(const QString& name) const {
  for (size_t i = 0; i < attributes_.size(); ++i)
    if (attributes_[i].name == name) return int(i);
  return -1;
}

int EntityDescription::toOneIndex(const QString& name) const {
  for (size_t i = 0; i < toOnes_.size(); ++i)
    if (relationships_[toOnes_[i]].name == name) return int(attributes_.size() + i);
  return -1;
}

const RelationshipDescription* EntityDescription::relationship(const QString& name) const {
  for (const auto& r : relationships_)
    if (r.name == name) return &r;
  return nullptr;
}

const RelationshipDescription& EntityDescription::toOneAt(int storedIndex) const {
  return relationships_[toOnes_[size_t(storedIndex) - attributes_.size()]];
}

QString EntityDescription::storedPropertyName(int storedIndex) const {
  if (storedIndex < int(attributes_.size())) return attributes_[size_t(storedIndex)].name;
  return toOneAt(storedIndex).name;
}

const EntityDescription* EntityDescription::destination(const RelationshipDescription& r) const {
  for (size_t i = 0; i < relationships_.size(); ++i)
    if (&relationships_[i] == &r) return destinations_.empty() ? nullptr : destinations_[i];
  return nullptr;
}

EntityDescription& ManagedObjectModel::addEntity(const QString& name) {
  entities_.push_back(std::make_unique<EntityDescription>(name));
  entities_.back()->tableIndex_ = int(entities_.size() - 1);
  return *entities_.back();
}

bool ManagedObjectModel::finish(QString* problem) {
  auto fail = [&](const QString& text) {
    if (problem) *problem = text;
    return false;
  };
  for (auto& e : entities_) {
    e->destinations_.clear();
    for (const auto& r : e->relationships_) {
      const EntityDescription* dest = entity(r.destinationEntityName);
      if (!dest) return fail(e->name() + "." + r.name + ": no entity " + r.destinationEntityName);
      const RelationshipDescription* inverse = dest->relationship(r.inverseName);
      if (!inverse || inverse->destinationEntityName != e->name() || inverse->inverseName != r.name)
        return fail(e->name() + "." + r.name + ": no matching inverse");
      if (r.toMany && inverse->toMany) return fail(e->name() + "." + r.name + ": many-to-many");
      e->destinations_.push_back(dest);
    }
  }
  finished_ = true;
  return true;
}

void ManagedObjectModel::setMigrationStep(int version, MigrationStep step) {
  for (auto& s : steps_)
    if (s.first == version) {
      s.second = std::move(step);
      return;
    }
  steps_.emplace_back(version, std::move(step));
}

ManagedObjectModel::MigrationStep ManagedObjectModel::migrationStep(int version) const {
  for (const auto& s : steps_)
    if (s.first == version) return s.second;
  return {};
}

const EntityDescription* ManagedObjectModel::entity(const QString& name) const {
  for (const auto& e : entities_)
    if (e->name() == name) return e.get();
  return nullptr;
}

}  // namespace platform
