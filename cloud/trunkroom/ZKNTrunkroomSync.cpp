// Reading state, synchronisation and book-information pages.
#include "cloud/ZKNTrunkErrors.h"
#include "cloud/account/ZKNTrunkManagerImpl.h"
#include "cloud/connection/ZKNTrunkSettings.h"
#include "cloud/trunkroom/ZKNBookDataCipher.h"
#include "cloud/trunkroom/ZKNTrunkSyncReplies.h"
#include "cloud/trunkroom/ZKNTrunkroomImpl.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "library/ZKNBook.h"
#include "library/ZKNLibraryEnvironment.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"

using platform::Error;

namespace {

const QString kLanguage = QStringLiteral("XX");

// Gives one language entry per book, so that langidlist runs parallel to the tab-joined
// bookidlist. A count of 3 yields three entries parted by two tabs; a count of 0 yields an empty
// string.
QString joinedLanguages(qsizetype count) {
  QStringList list;
  for (qsizetype i = 0; i < count; ++i) list.append(kLanguage);
  return list.join(u'\t');
}

// Yields an invalid QVariant when the object is not a map, so lookups can be nested without checks
// between them: if titleData is absent, the lookup of nextBook inside it simply comes out invalid
// too.
QVariant member(const QVariant& object, const char* key) {
  if (object.typeId() != QMetaType::QVariantMap) return QVariant();
  return object.toMap().value(QLatin1String(key));
}

}  // namespace

// Fetches the reading state of one book as a date and a list of numbered nodes. The completion may
// be empty, so it is tested before each call.
void ZKNTrunkroomImpl::getBookCondition(const QString& bookID, const QString& moddate, bool async,
                                        ConditionCompletion completion) {
  // Without a book data key no request is made. The parameter error is queued on the main run loop
  // rather than reported from inside this call, so the caller is not re-entered while it is still
  // calling.
  if (ZKNTrunkSettings::shared().bookDataKey().isEmpty()) {
    platform::RunLoop::mainQueueAsync(
        [completion] { if (completion) completion(QString(), {}, QString(), ZKNTrunkParameterError()); });
    return;
  }
  auto c = makeConnection(QStringLiteral("get_condition.asp"));
  c->addParameterValue(bookID, QStringLiteral("bookid"));
  c->addParameterValue(kLanguage, QStringLiteral("langid"));
  c->addParameterValue(moddate.isNull() ? QString(u""_qs) : moddate, QStringLiteral("conditionmoddate"));
  dispatch(c, async, [completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    // After an error the received values are not parsed: the caller gets an empty date and no
    // nodes, together with the message and the error.
    if (error) {
      if (completion) completion(QString(), {}, message, error);
      return;
    }
    const auto reply = ZKNTrunkConditionValues::parse(r.receivedValues());
    ConditionNodes nodes;
    // Nodes are built in the order of the parsed pairs, and each keeps the number that came with
    // its text.
    for (const auto& [number, text] : reply.nodes) nodes.push_back(ZKNConditionNode::createWithNumber(number, text));
    if (completion) completion(reply.date, nodes, message, Error());
  });
}

// Sends the nodes as two tab-separated lists matched by position: the first number belongs to the
// first cipher, and so on. Nodes 3 and 7 go out as readnolist 3, tab, 7, with their two ciphers in
// the same order in conditionnodelist.
void ZKNTrunkroomImpl::updateBookCondition(const QString& bookID, const ConditionNodes& nodes,
                                           const QString& moddate, bool async, ValueCompletion completion) {
  // The same early refusal as in getBookCondition, again queued instead of called directly.
  if (ZKNTrunkSettings::shared().bookDataKey().isEmpty()) {
    platform::RunLoop::mainQueueAsync(
        [completion] { if (completion) completion(QString(), QString(), ZKNTrunkParameterError()); });
    return;
  }
  QStringList numbers, texts;
  for (const auto& node : nodes) {
    // A null node is passed over before it is dereferenced, and adds to neither list.
    if (!node) continue;
    // An empty text has no cipher: left out of both lists so they stay aligned.
    const QString cipher = ZKNBookDataEncryptString(node->nodeDocument());
    if (cipher.isEmpty()) continue;
    numbers.append(QString::number(node->number()));
    texts.append(cipher);
  }
  // Having nothing to send counts as success: the completion gets empty strings and no error, and
  // no connection is made. A caller cannot tell from the error alone whether a request went out.
  if (numbers.isEmpty()) {
    platform::RunLoop::mainQueueAsync([completion] { if (completion) completion(QString(), QString(), Error()); });
    return;
  }
  auto c = makeConnection(QStringLiteral("update_condition.asp"));
  c->addParameterValue(bookID, QStringLiteral("bookid"));
  c->addParameterValue(kLanguage, QStringLiteral("langid"));
  c->addParameterValue(numbers.join(u'\t'), QStringLiteral("readnolist"));
  c->addParameterValue(texts.join(u'\t'), QStringLiteral("conditionnodelist"));
  c->addParameterValue(moddate, QStringLiteral("lastaccess"));
  dispatch(c, async, [completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    // The value is the first field of the reply. A reply without fields is no error here; it gives
    // an empty value.
    const QString value = !error && !r.receivedValues().isEmpty() ? r.receivedValues().first() : QString();
    if (completion) completion(value, message, error);
  });
}

// On an error a default-built value object takes the place of the parsed one, so a single
// completion call serves both outcomes.
void ZKNTrunkroomImpl::getCurrentBook(CurrentBookCompletion completion) {
  sendConnection(makeConnection(QStringLiteral("get_current_book.asp")),
                 [completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
                   const auto v = error ? ZKNTrunkCurrentBookValues() : ZKNTrunkCurrentBookValues::parse(r.receivedValues());
                   if (completion) completion(v.bookID, v.bookName, v.moddate, message, error);
                 });
}

// Reports the given books and returns the IDs named in the reply. An error-free reply also moves
// lastSynchronizedDate_ forward, while a failed one leaves the earlier date standing.
void ZKNTrunkroomImpl::synchronizeFromLocal(const QStringList& bookIDs, qint64 priority,
                                            FieldsCompletion completion) {
  auto c = makeConnection(QStringLiteral("synchronize_from_local.asp"), priority);
  // booknum and the two lists below are all derived from bookIDs, which keeps them in step: two
  // books give the number 2, two IDs and two languages.
  c->addParameterValue(QString::number(bookIDs.size()), QStringLiteral("booknum"));
  c->addParameterValue(bookIDs.join(u'\t'), QStringLiteral("bookidlist"));
  c->addParameterValue(joinedLanguages(bookIDs.size()), QStringLiteral("langidlist"));
  // The reply handler writes to a member, so it holds a shared pointer to keep this object alive
  // until then. shared_from_this requires that the object is already owned by a shared_ptr.
  auto self = shared_from_this();
  sendConnection(c, [self, completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    QStringList ids;
    if (!error) {
      // Stamped before the completion runs, so the caller already sees the new date. An error-free
      // reply with no fields stamps it as well.
      self->lastSynchronizedDate_ = ZKNLibraryEnvironment::current().now();
      const QStringList& v = r.receivedValues();
      const qint64 n = ZKNTrunkCountField(v);
      // The count is accepted only below the number of fields. In a reply of four fields a count
      // of 3 passes; a count of 4 leaves ids empty, without raising an error.
      if (!v.isEmpty() && n < v.size()) ids = ZKNTrunkFirstFields(v, n);
    }
    if (completion) completion(ids, message, error);
  });
}

// Two requests in a row: the synchronisation, then an update of the folder book count. booknum
// comes from bookIDs alone, and folderIDs and actions are joined as they stand, so the caller has
// to pass them in the same length and order as bookIDs.
void ZKNTrunkroomImpl::synchronizeFromIntegration(const QStringList& bookIDs, const QStringList& folderIDs,
                                                  const QStringList& actions, const QString& lastDate,
                                                  FieldsCompletion completion) {
  auto c = makeConnection(QStringLiteral("synchronize_from_integration.asp"));
  c->addParameterValue(QString::number(bookIDs.size()), QStringLiteral("booknum"));
  c->addParameterValue(bookIDs.join(u'\t'), QStringLiteral("bookidlist"));
  c->addParameterValue(folderIDs.join(u'\t'), QStringLiteral("folderidlist"));
  c->addParameterValue(joinedLanguages(bookIDs.size()), QStringLiteral("langidlist"));
  c->addParameterValue(actions.join(u'\t'), QStringLiteral("actionflaglist"));
  c->addParameterValue(lastDate, QStringLiteral("synchronizedate"));
  auto self = shared_from_this();
  sendConnection(c, [self, completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    // When the synchronisation fails the chain stops here, and the folder count is not updated.
    if (error) {
      if (completion) completion(QStringList(), message, error);
      return;
    }
    // Taken out of the reply now, because the second handler runs after this one and carries its
    // own copy of the IDs.
    const QStringList ids = ZKNTrunkFirstFields(r.receivedValues(), ZKNTrunkCountField(r.receivedValues()));
    // The message and error that reach the caller are those of the count update. The IDs can
    // therefore arrive along with an error, which then means that the synchronisation itself went
    // through.
    self->updateFolderBookCount(false, [ids, completion](const QString& m, const Error& e) {
      if (completion) completion(ids, m, e);
    });
  });
}

// The returned identifier is the one set on the connection before it is sent, so it names exactly
// this request.
QString ZKNTrunkroomImpl::synchronizeFolder(qint32 folderID, qint64 numberOfBooks, const QString& lastDate,
                                            ChangedCompletion completion) {
  auto c = makeConnection(QStringLiteral("synchronize_folder.asp"));
  c->addParameterValue(QString::number(folderID), QStringLiteral("folderid"));
  // A negative number of books leaves the parameter out altogether, while 0 is sent as a real
  // count.
  if (numberOfBooks >= 0) c->addParameterValue(QString::number(numberOfBooks), QStringLiteral("booknum"));
  c->addParameterValue(lastDate, QStringLiteral("synchronizedate"));
  const QString identifier = ZKNUtilityAdditions::UUID();
  c->setIdentifier(identifier);
  sendConnection(c, [completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    // False covers an unchanged folder, an empty reply and a failure alike; the error has to be
    // looked at to tell them apart.
    const bool changed = !error && !r.receivedValues().isEmpty() && ZKNTrunkStringBoolValue(r.receivedValues().first());
    if (completion) completion(changed, message, error);
  });
  return identifier;
}

// The download manager reads the answer by position, taking entry i as the folder of bookIDs entry
// i. The order of the IDs sent here therefore matters.
QString ZKNTrunkroomImpl::getStorageFolder(const QStringList& bookIDs, FieldsCompletion completion) {
  auto c = makeConnection(QStringLiteral("get_storage_folder.asp"));
  c->addParameterValue(QString::number(bookIDs.size()), QStringLiteral("booknum"));
  c->addParameterValue(bookIDs.join(u'\t'), QStringLiteral("bookidlist"));
  const QString identifier = ZKNUtilityAdditions::UUID();
  c->setIdentifier(identifier);
  sendConnection(c, [completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    if (completion) completion(error ? QStringList() : ZKNTrunkStorageFolders(r.receivedValues()), message, error);
  });
  return identifier;
}

// The text handed on is itself a tab-separated record. The download manager splits it to get the
// file name, the volume and the title number.
void ZKNTrunkroomImpl::getBookInfo(const QString& bookID, BookInfoCompletion completion) {
  auto c = makeConnection(QStringLiteral("get_bookinfo.asp"));
  c->addParameterValue(bookID, QStringLiteral("bookid"));
  c->addParameterValue(kLanguage, QStringLiteral("langid"));
  sendConnection(c, [completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    const QStringList& v = r.receivedValues();
    // The text is the third field. The size is tested first because at(2) needs three fields; a
    // shorter reply gives an empty text and no error.
    const QString text = !error && v.size() >= 3 ? v.at(2) : QString();
    if (completion) completion(text, message, error);
  });
}

void ZKNTrunkroomImpl::cancelGetBookInfo() {
  // Cancelling goes by page name and not by book ID, so it cannot single out one book. The name
  // has to stay the same as in getBookInfo. If the manager is already gone there is nothing to do.
  if (auto manager = manager_.lock()) manager->cancelConnectionsWithInterface(QStringLiteral("get_bookinfo.asp"));
}

// Builds the request for both getBookInfoJson and getBooksInfoJson and returns it unsent. The ID
// and language lists have one entry per book, in step with booknum.
std::shared_ptr<ZKNTrunkConnection> ZKNTrunkroomImpl::bookInfoConnection(const QStringList& bookIDs) const {
  auto c = makeConnection(QStringLiteral("json/get_bookinfo.asp"), 1, false);
  c->addParameterValue(QString::number(bookIDs.size()), QStringLiteral("booknum"));
  c->addParameterValue(bookIDs.join(u'\t'), QStringLiteral("bookidlist"));
  c->addParameterValue(joinedLanguages(bookIDs.size()), QStringLiteral("langidlist"));
  c->addParameterValue(QStringLiteral("tsv"), QStringLiteral("output"));
  return c;
}

void ZKNTrunkroomImpl::getBookInfoJson(const QString& bookID, FieldsCompletion completion) {
  sendConnection(bookInfoConnection({bookID}),
                 [completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
                   // With one book asked for, only the first received value is used, as one
                   // tab-separated record. split keeps empty parts, so field positions hold: a,
                   // tab, tab, c gives three fields with the middle one empty.
                   const QStringList fields = !error && !r.receivedValues().isEmpty()
                                                  ? r.receivedValues().first().split(u'\t')
                                                  : QStringList();
                   if (completion) completion(fields, message, error);
                 });
}

void ZKNTrunkroomImpl::getBooksInfoJson(const QStringList& bookIDs, FieldsCompletion completion) {
  sendConnection(bookInfoConnection(bookIDs),
                 [completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
                   // The records are passed on unsplit, unlike in getBookInfoJson; a caller that
                   // needs single columns has to split each one at its tabs.
                   if (completion) completion(error ? QStringList() : r.receivedValues(), message, error);
                 });
}

// Shared by the two requests whose replies are read through receivedObjects. The shop number is
// read when the connection is built, so a new selection takes effect with the next request.
std::shared_ptr<ZKNTrunkConnection> ZKNTrunkroomImpl::shopConnection(const QString& page,
                                                                     const QString& bookID) const {
  auto c = makeConnection(page);
  c->setFormatJson(true);
  c->addParameterValue(bookID, QStringLiteral("bookid"));
  c->addParameterValue(QString::number(selectedShopIdentifier()), QStringLiteral("dealerid"));
  c->addParameterValue(kLanguage, QStringLiteral("langid"));
  return c;
}

qint64 ZKNTrunkroomImpl::selectedShopIdentifier() {
  return platform::UserDefaults::standardUserDefaults().integerForKey(QStringLiteral("selectedShopIdentifier"));
}

void ZKNTrunkroomImpl::getNextBookInfoJson(const QString& bookID, ObjectCompletion completion) {
  sendConnection(shopConnection(QStringLiteral("json/get_nextbookinfo.asp"), bookID),
                 [completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
                   // A reply without titleData or nextBook gives an invalid QVariant and no error.
                   // That is how a caller sees that no next book was named.
                   const QVariant next = error ? QVariant() : member(member(r.receivedObjects(), "titleData"), "nextBook");
                   if (completion) completion(next, message, error);
                 });
}

void ZKNTrunkroomImpl::getEcBookInfoJson(const QString& bookID, EcBookInfoCompletion completion) {
  // The ID is passed through ZKNTrunkEcBookInfoBookID first, so the one sent can differ from the
  // one the caller gave.
  sendConnection(shopConnection(QStringLiteral("json/get_ecbookinfo.asp"), ZKNTrunkEcBookInfoBookID(bookID)),
                 [completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
                   if (error) {
                     if (completion) completion(QVariant(), QVariant(), QVariantList(), message, error);
                     return;
                   }
                   // The parts handed on below are looked up under titleData. One that is absent
                   // does not hold back the others: it merely arrives invalid.
                   const QVariant data = member(r.receivedObjects(), "titleData");
                   if (completion)
                     completion(member(data, "titleInfo"), member(data, "thisBook"),
                                ZKNTrunkTitleBookList(member(member(data, "titleBooks"), "titleBook")), message, error);
                 });
}

// Hands on a number and a text, taken from the first two fields of the reply.
void ZKNTrunkroomImpl::publishGetBookInfo(const QString& bookID, NumberTextCompletion completion) {
  auto c = makeConnection(QStringLiteral("photobook/get_bookinfo.asp"));
  c->addParameterValue(bookID, QStringLiteral("bookid"));
  sendConnection(c, [completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    const QStringList& v = r.receivedValues();
    qint64 number = -1;
    // The number stays -1 after an error or an empty reply, becomes 0 when the first field cannot
    // be parsed, and is otherwise what the parser wrote.
    if (!error && !v.isEmpty() && !ZKNTrunkParseStatus(v.first(), &number)) number = 0;
    // The text depends only on there being a second field, so it is passed on even when the first
    // could not be parsed.
    const QString text = !error && v.size() >= 2 ? v.at(1) : QString();
    if (completion) completion(number, text, message, error);
  });
}
