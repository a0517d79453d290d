#include "imagereader/ZKTextListTable.h"

#include "imagereader/ZKImageReaderStrings.h"
#include "platform/ui/TextField.h"

namespace ZKTextListTable {

std::unique_ptr<platform::ScrollView> makeScrollView(const platform::Rect& frame,
                                                     std::unique_ptr<platform::TableView> table, double textWidth) {
  namespace Mask = platform::AutoresizingMask;
  auto scroll = std::make_unique<platform::ScrollView>(frame);
  scroll->setHasVerticalScroller(true);
  scroll->setAutohidesScrollers(true);
  scroll->setAutoresizingMask(Mask::WidthSizable | Mask::HeightSizable);
  auto text = std::make_shared<platform::TableColumn>(kText);
  text->setWidth(textWidth);
  auto page = std::make_shared<platform::TableColumn>(kPage);
  page->setMinWidth(160);
  page->setMaxWidth(160);
  page->setWidth(160);
  table->addTableColumn(text);
  table->addTableColumn(page);
  table->setColumnAutoresizingStyle(5);
  for (const QString& id : {kText, kPage})
    table->registerViewFactory(id, [] { return std::unique_ptr<platform::View>(platform::TextField::labelWithString({})); });
  scroll->setDocumentView(std::move(table));
  return scroll;
}

platform::View* cell(platform::TableView* table, const platform::TableColumn* column, const QString& text) {
  auto* label = dynamic_cast<platform::TextField*>(table->makeViewWithIdentifier(column->identifier(), nullptr));
  if (label) label->setStringValue(text);
  return label;
}

QString pageText(qint64 page) { return QString::number(page) + ZKImageReaderLocalizedString(QStringLiteral("page")); }

}  // namespace ZKTextListTable
