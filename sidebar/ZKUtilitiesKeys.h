/*
 * Gathers the strings that the information pane uses as dictionary keys, row types and text keys,
 * so that code filling a dictionary and code reading it can share one constant. The text constants
 * serve as keys for localized(), which looks them up in the sidebar's table. As inline variables
 * they are one object across the whole program, so code may hold references to them, as the series
 * cell's button styles do.
 */
#pragma once

#include <QString>

// The literal keys of the information pane's row and section dictionaries
// and the keys of its texts, kept as spelled.
namespace zkutilities {

// String comparison is case-sensitive, so a lookup has to match these to the letter. kType and
// kItemType are separate keys.
inline const QString kTitle = QStringLiteral("title");
inline const QString kItems = QStringLiteral("items");
inline const QString kType = QStringLiteral("type");
inline const QString kContent = QStringLiteral("content");
inline const QString kBook = QStringLiteral("book");
inline const QString kItemType = QStringLiteral("itemType");

inline const QString kTypeThumbnail = QStringLiteral("thumbnail");
inline const QString kTypeBookName = QStringLiteral("bookName");
// The one type value here that begins with a capital; a lower-case spelling would not compare
// equal.
inline const QString kTypeKeyValue = QStringLiteral("KeyValue");
inline const QString kTypeBookID = QStringLiteral("bookID");
inline const QString kTypeComment = QStringLiteral("comment");
inline const QString kTypeSeriesBook = QStringLiteral("seriesBook");
inline const QString kTypeButton = QStringLiteral("button");
inline const QString kTypeSpaceItem = QStringLiteral("spaceItem");

// Section titles.
inline const QString kDetailInformation = QStringLiteral("Detail Information");
// The text doubles as the lookup key, so its spelling can change only together with the table
// entry.
inline const QString kSummery = QStringLiteral("Summery");
inline const QString kNextBook = QStringLiteral("Next Book");
inline const QString kSeries = QStringLiteral("Series");

// Row titles and other texts.
inline const QString kWriterName = QStringLiteral("Writer Name");
inline const QString kPublisherName = QStringLiteral("Publisher Name");
inline const QString kSeriesName = QStringLiteral("Series Name");
inline const QString kGenre = QStringLiteral("Genre");
// The title text; kTypeBookID is a row type and holds a different string.
inline const QString kBookIDTitle = QStringLiteral("Book ID");
inline const QString kISBN = QStringLiteral("ISBN");
inline const QString kPublishDate = QStringLiteral("Publish Date");
inline const QString kNumberOfPages = QStringLiteral("Number of Pages");
inline const QString kLastPage = QStringLiteral("Last Page");
inline const QString kBookmarkPage = QStringLiteral("Bookmark Page");
// Lower case, unlike the row titles above it.
inline const QString kPage = QStringLiteral("page");
inline const QString kNoBookSelection = QStringLiteral("No Book Selection");
inline const QString kShowAll = QStringLiteral("Show All");
inline const QString kShow = QStringLiteral("Show");
inline const QString kHide = QStringLiteral("Hide");
inline const QString kDownload = QStringLiteral("Download");
inline const QString kOpen = QStringLiteral("Open");
inline const QString kPurchase = QStringLiteral("Purchase");
inline const QString kTry = QStringLiteral("Try");

// Series rows and their confirmations.
inline const QString kPurchased = QStringLiteral("Purchased");
inline const QString kNotPurchase = QStringLiteral("Not Purchase");
inline const QString kConfirmDownload = QStringLiteral("Confirm download selected books");
inline const QString kReadWhileDownloading = QStringLiteral("Read while downloading");
inline const QString kLastPageAskDownload = QStringLiteral("Last page ask download book");
inline const QString kCancel = QStringLiteral("Cancel");
inline const QString kOK = QStringLiteral("OK");

// The sidebar's string table.
inline const QString kStringTable = QStringLiteral("Sidebar");

// The localized text of a key of the sidebar's table (empty default).
QString localized(const QString& key);

}  // namespace zkutilities
