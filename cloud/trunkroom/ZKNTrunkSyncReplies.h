#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <utility>
#include <vector>

// Readers of the reading-state, synchronisation and book-information
// replies. Replies are outside input: nothing is read beyond the value
// lines that are there.

// Line 0 as the count n (0 when missing, negative or not a number).
qint64 ZKNTrunkCountField(const QStringList& values);
// The first tab-separated field of value lines 1 to n that the reply holds.
QStringList ZKNTrunkFirstFields(const QStringList& values, qint64 n);

// "get_condition.asp": line 1 the date, lines 2 to n + 1 "number<TAB>cipher".
// Lines without two fields, with a negative or missing number, or whose
// text does not decipher are left out.
struct ZKNTrunkConditionValues {
  QString date;
  std::vector<std::pair<quint64, QString>> nodes;
  static ZKNTrunkConditionValues parse(const QStringList& values);
};

// "get_current_book.asp": lines 0 to 2, each null when missing or empty; an
// ID that is not a valid book ID counts as none.
struct ZKNTrunkCurrentBookValues {
  QString bookID, bookName, moddate;
  static ZKNTrunkCurrentBookValues parse(const QStringList& values);
};

// "get_storage_folder.asp": line 0 split at tabs; empty without it.
QStringList ZKNTrunkStorageFolders(const QStringList& values);

// A text's truth value: after blanks, a sign and zeros, Y, T or 1 to 9.
bool ZKNTrunkStringBoolValue(const QString& text);
// "titleBook" as a list: one dictionary counts as a list of one, anything else as none.
QVariantList ZKNTrunkTitleBookList(const QVariant& titleBook);
// A 20-character ID ending in "-B" goes as its first 17 characters and "0-0".
QString ZKNTrunkEcBookInfoBookID(const QString& bookID);
