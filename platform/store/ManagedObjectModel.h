#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace platform {

enum class AttributeType { Integer16, Integer32, Integer64, Double, Boolean, String, Binary };

enum class DeleteRule { Nullify, Cascade };

struct AttributeDescription {
  QString name;
  AttributeType type = AttributeType::String;
  QVariant defaultValue;  // null: the attribute starts absent
  // Keep a case- and diacritic-folded copy in the file, so that contains[cd]
  // searches need no per-row folding.
  bool searchable = false;
  // Read from the file only when first asked for, not with every fetch
  // (pictures: a page of tiles shows a few of many).
  bool lazy = false;
};

struct RelationshipDescription {
  QString name;
  QString destinationEntityName;
  QString inverseName;
  bool toMany = false;
  // What deleting the source does to the objects of a to-many relationship.
  DeleteRule deleteRule = DeleteRule::Nullify;
};

// One entity: a table of the file. Stored properties are the attributes
// followed by the to-one relationships (each a column holding the row of its
// destination); to-many relationships are the inverse of a to-one and have
// no column.
class EntityDescription {
public:
  explicit EntityDescription(QString name) : name_(std::move(name)) {}

  const QString& name() const { return name_; }

  EntityDescription& addAttribute(const QString& name, AttributeType type, QVariant defaultValue = {},
                                  bool searchable = false);
  // A binary attribute that is read when it is first asked for.
  EntityDescription& addLazyAttribute(const QString& name, AttributeType type);
  EntityDescription& addToOne(const QString& name, const QString& destination, const QString& inverse);
  EntityDescription& addToMany(const QString& name, const QString& destination, const QString& inverse,
                               DeleteRule rule = DeleteRule::Nullify);
  // Columns to index together; a string column may be given as "name COLLATE"
  // to index it in the localized order the sorts use.
  EntityDescription& addIndex(QStringList columns);

  const std::vector<AttributeDescription>& attributes() const { return attributes_; }
  const std::vector<RelationshipDescription>& relationships() const { return relationships_; }
  const std::vector<QStringList>& indexes() const { return indexes_; }

  // Stored properties: attribute i has index i; the to-one relationships follow.
  int storedPropertyCount() const { return int(attributes_.size() + toOnes_.size()); }
  int attributeIndex(const QString& name) const;
  // Stored index of a to-one relationship, or -1.
  int toOneIndex(const QString& name) const;
  const RelationshipDescription* relationship(const QString& name) const;
  const RelationshipDescription& toOneAt(int storedIndex) const;
  QString storedPropertyName(int storedIndex) const;
  const EntityDescription* destination(const RelationshipDescription& r) const;

private:
  friend class ManagedObjectModel;
  QString name_;
  std::vector<AttributeDescription> attributes_;
  std::vector<RelationshipDescription> relationships_;
  std::vector<int> toOnes_;  // indexes into relationships_
  std::vector<QStringList> indexes_;
  std::vector<const EntityDescription*> destinations_;  // per relationship, set by the model
  int tableIndex_ = 0;
};

// The entities of one store file, its schema version and the steps that
// bring an older file up to that version.
class ManagedObjectModel {
public:
  // A step runs inside the migration transaction before the schema is
  // brought in line with the entities (new tables, columns and indexes are
  // added after it); it answers false to abandon the migration.
  using MigrationStep = std::function<bool(sqlite3* db)>;

  ManagedObjectModel() = default;
  ManagedObjectModel(const ManagedObjectModel&) = delete;
  ManagedObjectModel& operator=(const ManagedObjectModel&) = delete;

  EntityDescription& addEntity(const QString& name);
  // Resolves destinations and checks that every relationship has a matching
  // inverse; answers false (with the reason) when the model is inconsistent.
  bool finish(QString* problem = nullptr);

  int version() const { return version_; }
  void setVersion(int version) { version_ = version; }
  // The step that takes a file from version - 1 to version.
  void setMigrationStep(int version, MigrationStep step);
  MigrationStep migrationStep(int version) const;

  const EntityDescription* entity(const QString& name) const;
  const std::vector<std::unique_ptr<EntityDescription>>& entities() const { return entities_; }
  bool isFinished() const { return finished_; }

private:
  std::vector<std::unique_ptr<EntityDescription>> entities_;
  std::vector<std::pair<int, MigrationStep>> steps_;
  int version_ = 1;
  bool finished_ = false;
};

}  // namespace platform
