#pragma once

#include <QString>
#include <memory>

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/PersistentStore.h"
#include "platform/store/StoreModels.h"
#include "support/TestEnvironment.h"

namespace storetest {

// A store file with the two-level tree the library uses: a main context
// whose parent, the storage context, alone is attached to the file.
struct Library {
  QString path;
  std::shared_ptr<platform::PersistentStore> store;
  std::shared_ptr<platform::ManagedObjectContext> storage;
  std::shared_ptr<platform::ManagedObjectContext> main;

  explicit Library(QString file = {}) {
    path = file.isEmpty() ? QString::fromStdString((zktest::makeTempDir("store") / "Database.sqlite").string()) : file;
    open();
  }
  void open() {
    platform::Error error;
    store = platform::PersistentStore::open(path, platform::libraryStoreModel(), &error);
    if (!store) return;
    storage = platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::PrivateQueue);
    storage->setPersistentStore(store);
    main = platform::ManagedObjectContext::create();
    main->setParentContext(storage);
  }
  void close() {
    main.reset();
    storage.reset();
    store.reset();
  }
  void reopen() {
    close();
    open();
  }
  std::shared_ptr<platform::ManagedObjectContext> child() const {
    auto c = platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::PrivateQueue);
    c->setParentContext(main);
    return c;
  }
  bool saveAll() { return main->save() && storage->save(); }
};

inline const platform::EntityDescription* bookEntity() { return platform::libraryStoreModel()->entity("Book"); }

}  // namespace storetest
