#pragma once

#include <memory>

#include "platform/store/ManagedObjectModel.h"

namespace platform {

// The entity descriptions of the application's three stores. Each model is
// made once and shared, so object IDs of one store compare across contexts.
//
// "Database.sqlite": Book (to-one folder, to-many linkJumps), BookUserFolder
// (to-many books), BookLinkJump (to-one book).
std::shared_ptr<const ManagedObjectModel> libraryStoreModel();
// "Series.sqlite": SeriesInfo.
std::shared_ptr<const ManagedObjectModel> seriesStoreModel();
// "Sync.sqlite": SyncCondition, SyncModdate.
std::shared_ptr<const ManagedObjectModel> syncStoreModel();

}  // namespace platform
