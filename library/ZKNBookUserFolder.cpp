#include "library/ZKNBookUserFolder.h"

#include "library/ZKNBook.h"
#include "library/ZKNObjectRegistry.h"
#include "platform/core/Strings.h"

ZKNBookUserFolder::~ZKNBookUserFolder() { ZKNObjectRegistry<ZKNBookUserFolder>::forget(object_.get()); }

std::shared_ptr<ZKNBookUserFolder> ZKNBookUserFolder::folderWithObject(
    const std::shared_ptr<platform::ManagedObject>& object) {
  if (!object || object->entity().name() != EntityName) return nullptr;
  return ZKNObjectRegistry<ZKNBookUserFolder>::wrapperFor(
      object, [](const auto& o) { return std::make_shared<ZKNBookUserFolder>(Token{}, o); });
}

std::shared_ptr<ZKNBookUserFolder> ZKNBookUserFolder::insertNewFolder(
    const std::shared_ptr<platform::ManagedObjectContext>& context) {
  if (!context) return nullptr;
  auto folder = folderWithObject(context->insertNewObject(EntityName));
  if (folder) folder->object_->setValue(platform::uuidString(), QStringLiteral("folderID"));
  return folder;
}

std::vector<std::shared_ptr<ZKNBook>> ZKNBookUserFolder::books() const {
  std::vector<std::shared_ptr<ZKNBook>> out;
  for (const auto& o : object_->objectsForKey(QStringLiteral("books"))) out.push_back(ZKNBook::bookWithObject(o));
  return out;
}
