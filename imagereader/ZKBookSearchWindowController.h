#pragma once

#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowController.h"

namespace platform {
class Button;
class ScrollView;
class TextField;
}  // namespace platform

class ZKBookSearchWindowController;

// The reader that searches its book. A hit is a map with "string", "after",
// "page", "hitChar" and "result" (handed back unchanged).
class ZKBookSearchWindowControllerDelegate {
 public:
  virtual ~ZKBookSearchWindowControllerDelegate() = default;
  virtual std::optional<QVariantList> bookSearchWindowControllerSearchWithString(ZKBookSearchWindowController*,
                                                                                 const QString&) {
    return std::nullopt;
  }
  virtual void bookSearchWindowControllerJumpToOffset(ZKBookSearchWindowController*, quint64 /*offset*/,
                                                      const QVariant& /*result*/) {}
};

// Asks for a word, lists the delegate's hits and shows the chosen one. Runs
// modally; closing the window ends the run with 1.
class ZKBookSearchWindowController : public platform::WindowController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate {
 public:
  ZKBookSearchWindowController();
  ~ZKBookSearchWindowController() override;

  void setDelegate(ZKBookSearchWindowControllerDelegate* delegate) { delegate_ = delegate; }
  platform::TextField* field() const { return field_; }
  platform::Button* button() const { return button_; }
  platform::TableView* tableView() const { return tableView_; }
  const std::optional<QVariantList>& results() const { return results_; }

  void search(QObject* sender = nullptr);
  void searchButtonSelected(QObject* sender) { search(sender); }
  void windowWillClose(const platform::Notification& n);

  // The cell texts of a row; empty beyond the results.
  QString textOfRow(qint64 row) const;
  QString pageOfRow(qint64 row) const;

  qint64 numberOfRows(platform::TableView*) override;
  platform::View* viewForTableColumn(platform::TableView* table, platform::TableColumn* column, qint64 row) override;
  void selectionDidChange(platform::TableView* table) override;

 private:
  ZKBookSearchWindowControllerDelegate* delegate_ = nullptr;
  platform::TextField* field_ = nullptr;
  platform::Button* button_ = nullptr;
  platform::TableView* tableView_ = nullptr;
  std::optional<QVariantList> results_;
  platform::NotificationObserver closeObserver_;
};
