#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"

class ZKNBook;

// Values of a user folder's `type`.
enum ZKNUserFolderType : qint64 {
  ZKNUserFolderTypeUser = 0,
  ZKNUserFolderTypeLibrary = 1,
  ZKNUserFolderTypePreinstall = 2,
  ZKNUserFolderTypeTrash = 3,
  ZKNUserFolderTypePublish = 4,
};

// One stored user folder (entity BookUserFolder); one instance per object.
class ZKNBookUserFolder {
  struct Token {};

public:
  ZKNBookUserFolder(Token, std::shared_ptr<platform::ManagedObject> object) : object_(std::move(object)) {}
  ~ZKNBookUserFolder();
  ZKNBookUserFolder(const ZKNBookUserFolder&) = delete;
  ZKNBookUserFolder& operator=(const ZKNBookUserFolder&) = delete;

  static inline const QString EntityName = QStringLiteral("BookUserFolder");
  static std::shared_ptr<ZKNBookUserFolder> folderWithObject(const std::shared_ptr<platform::ManagedObject>& object);
  // A new folder with a new UUID as its folderID.
  static std::shared_ptr<ZKNBookUserFolder> insertNewFolder(const std::shared_ptr<platform::ManagedObjectContext>& context);

  const std::shared_ptr<platform::ManagedObject>& managedObject() const { return object_; }

  QString name() const { return object_->stringForKey(QStringLiteral("name")); }
  void setName(const QString& v) { object_->setValue(v, QStringLiteral("name")); }
  QVariant type() const { return object_->valueForKey(QStringLiteral("type")); }
  void setType(const QVariant& v) { object_->setValue(v, QStringLiteral("type")); }
  qint64 typeValue() const { return object_->integerForKey(QStringLiteral("type")); }
  QString folderID() const { return object_->stringForKey(QStringLiteral("folderID")); }
  QVariant trunkFolderID() const { return object_->valueForKey(QStringLiteral("trunkFolderID")); }
  void setTrunkFolderID(const QVariant& v) { object_->setValue(v, QStringLiteral("trunkFolderID")); }
  QVariant displayOrder() const { return object_->valueForKey(QStringLiteral("displayOrder")); }
  void setDisplayOrder(const QVariant& v) { object_->setValue(v, QStringLiteral("displayOrder")); }
  std::vector<std::shared_ptr<ZKNBook>> books() const;

private:
  std::shared_ptr<platform::ManagedObject> object_;
};
