#pragma once

#include <QString>
#include <memory>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

// The two-column list of the search and marker-list windows: a resizing
// "text" column and a fixed "page" column of label cells, in a scroll view.
namespace ZKTextListTable {
inline const QString kText = QStringLiteral("text");
inline const QString kPage = QStringLiteral("page");

// Installs `table` in a new scroll view of `frame`; the caller adds it.
std::unique_ptr<platform::ScrollView> makeScrollView(const platform::Rect& frame,
                                                     std::unique_ptr<platform::TableView> table, double textWidth);
// A label cell of the column showing `text`.
platform::View* cell(platform::TableView* table, const platform::TableColumn* column, const QString& text);
// "12page": the page number and the localized "page".
QString pageText(qint64 page);
// Whether `row` addresses one of `count` items.
inline bool inList(qint64 row, qint64 count) { return row >= 0 && row < count; }
}  // namespace ZKTextListTable
