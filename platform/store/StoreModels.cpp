#include "platform/store/StoreModels.h"

#include <QDebug>

namespace platform {

namespace {

using T = AttributeType;

std::shared_ptr<const ManagedObjectModel> finished(std::shared_ptr<ManagedObjectModel> model) {
  QString problem;
  if (!model->finish(&problem)) qFatal("store model: %s", qPrintable(problem));
  return model;
}

std::shared_ptr<const ManagedObjectModel> makeLibraryModel() {
  auto m = std::make_shared<ManagedObjectModel>();
  m->setVersion(1);

  // Every attribute is optional and starts absent: the queries tell "never
  // set" from 0 (bookNameKana == nil, downloadable absent counts as true).
  EntityDescription& book = m->addEntity(QStringLiteral("Book"));
  book.addAttribute("state", T::Integer16)
      .addAttribute("bookID", T::String)
      .addAttribute("returnFolderID", T::String)
      .addAttribute("bookName", T::String, {}, true)
      .addAttribute("bookNameKana", T::String, {}, true)
      .addAttribute("writerName", T::String, {}, true)
      .addAttribute("writerNameKana", T::String, {}, true)
      .addAttribute("publisherName", T::String)
      .addAttribute("publisherNameKana", T::String)
      .addAttribute("seriesName", T::String)
      .addAttribute("seriesNameKana", T::String)
      .addAttribute("comment", T::String)
      .addAttribute("titleID", T::Integer64)
      .addAttribute("volumeTitle", T::String)
      .addAttribute("volumeIndex", T::Integer64)
      .addAttribute("bookClassID", T::String)
      .addAttribute("redistID", T::String)
      .addAttribute("bookDate", T::String)
      .addAttribute("isbn", T::String)
      .addLazyAttribute("thumbnailImage", T::Binary)
      .addAttribute("thumbnailURL", T::String)
      .addLazyAttribute("spineImage", T::Binary)
      .addAttribute("spineURL", T::String)
      .addAttribute("bookFormat", T::Integer32)
      .addAttribute("bodyFormat", T::String)
      .addAttribute("fileName", T::String)
      .addAttribute("bookURL", T::String)
      .addAttribute("procID", T::String)
      .addAttribute("openAfterDownload", T::Boolean)
      .addAttribute("downloadType", T::String)
      .addAttribute("downloadable", T::Boolean)
      .addAttribute("condition", T::String)
      .addAttribute("openedTime", T::Double)
      .addAttribute("downloadedTime", T::Double)
      .addAttribute("buyDate", T::String)
      .addAttribute("buyDateTime", T::Double)
      .addAttribute("flagBookmark", T::Boolean)
      .addAttribute("flagReadEnd", T::Boolean)
      .addAttribute("flagTrial", T::Boolean)
      .addAttribute("modifiedFlags", T::Integer64)
      .addAttribute("conditionUpdatedDate", T::String)
      .addToOne("folder", "BookUserFolder", "books")
      .addToMany("linkJumps", "BookLinkJump", "book", DeleteRule::Cascade)
      .addIndex({"bookID"})
      .addIndex({"state"})
      // With the state: folder counts read the index alone, not the rows.
      .addIndex({"folder", "state"})
      // Everything the filter folders count by: their first count reads
      // this index alone, not the rows with their covers.
      .addIndex({"folder", "state", "flagTrial", "flagReadEnd", "openedTime", "downloadedTime", "buyDateTime"})
      // A folder's first page in each sort order without visiting its other rows.
      .addIndex({"folder", "bookNameKana COLLATE"})
      .addIndex({"folder", "writerNameKana COLLATE"})
      .addIndex({"folder", "buyDateTime"})
      .addIndex({"openedTime"})
      .addIndex({"downloadedTime"})
      .addIndex({"buyDateTime"})
      .addIndex({"titleID"})
      .addIndex({"bookNameKana COLLATE"})
      .addIndex({"writerNameKana COLLATE"});

  EntityDescription& folder = m->addEntity(QStringLiteral("BookUserFolder"));
  folder.addAttribute("name", T::String)
      .addAttribute("type", T::Integer32)
      .addAttribute("folderID", T::String)
      .addAttribute("trunkFolderID", T::Integer64)
      .addAttribute("displayOrder", T::Integer64)
      .addToMany("books", "Book", "folder", DeleteRule::Nullify)
      .addIndex({"folderID"})
      .addIndex({"trunkFolderID"});

  EntityDescription& jump = m->addEntity(QStringLiteral("BookLinkJump"));
  jump.addAttribute("index", T::Integer64).addAttribute("page", T::String).addToOne("book", "Book", "linkJumps").addIndex({"book"});
  return finished(m);
}

std::shared_ptr<const ManagedObjectModel> makeSeriesModel() {
  auto m = std::make_shared<ManagedObjectModel>();
  m->setVersion(1);
  m->addEntity(QStringLiteral("SeriesInfo"))
      .addAttribute("bookID", T::String)
      .addAttribute("date", T::String)
      .addAttribute("info", T::String)
      .addIndex({"bookID"})
      .addIndex({"date"});
  return finished(m);
}

std::shared_ptr<const ManagedObjectModel> makeSyncModel() {
  auto m = std::make_shared<ManagedObjectModel>();
  m->setVersion(1);
  EntityDescription& condition = m->addEntity(QStringLiteral("SyncCondition"));
  condition.addAttribute("bookID", T::String).addAttribute("moddate", T::String);
  for (int i = 1; i <= 7; ++i) condition.addAttribute(QStringLiteral("node%1").arg(i), T::String);
  condition.addIndex({"bookID"});
  // Not unique: a lookup keeps the first record of a book and deletes the rest.
  m->addEntity(QStringLiteral("SyncModdate"))
      .addAttribute("bookID", T::String)
      .addAttribute("moddate", T::String)
      .addIndex({"bookID"});
  return finished(m);
}

}  // namespace

std::shared_ptr<const ManagedObjectModel> libraryStoreModel() {
  static const auto model = makeLibraryModel();
  return model;
}

std::shared_ptr<const ManagedObjectModel> seriesStoreModel() {
  static const auto model = makeSeriesModel();
  return model;
}

std::shared_ptr<const ManagedObjectModel> syncStoreModel() {
  static const auto model = makeSyncModel();
  return model;
}

}  // namespace platform
