#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/WindowController.h"

class ZKWindow;
namespace platform {
class Button;
class ScrollView;
class TextField;
}  // namespace platform

// One picture of the bookmark grid.
class ZKPrefBookmarkItem {
 public:
  // Null for a null path.
  static std::shared_ptr<ZKPrefBookmarkItem> itemWithPath(const QString& path);
  explicit ZKPrefBookmarkItem(QString path) : path_(std::move(path)) {}

  const QString& path() const { return path_; }
  // The file name without "bookmark_" and the extension.
  QString name() const;
  const QString& imageUID() const { return path_; }

 private:
  QString path_;
};

// A grid of square picture cells, fitted and untitled, with one selection
// and a double click.
class ZKPrefBookmarkGridView : public platform::View {
  Q_OBJECT
 public:
  static constexpr double kCellSize = 96;
  explicit ZKPrefBookmarkGridView(const platform::Rect& frame);

  bool isFlipped() const override { return true; }
  void setImages(std::vector<platform::Image> images);
  qint64 numberOfItems() const { return qint64(images_.size()); }
  // -1 for none.
  qint64 selectedIndex() const { return selected_; }
  void setSelectedIndex(qint64 index);
  platform::Rect frameOfItem(qint64 index) const;
  qint64 indexAtPoint(platform::Point point) const;
  void scrollIndexToVisible(qint64 index);

  void setSelectionHandler(std::function<void()> h) { selectionChanged_ = std::move(h); }
  void setDoubleClickHandler(std::function<void(qint64)> h) { doubleClicked_ = std::move(h); }

  void mouseDown(const platform::Event& e) override;
  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;
  void setFrame(const platform::Rect& frame) override;

 private:
  qint64 columns() const;
  void fitHeight();

  std::vector<platform::Image> images_;
  qint64 selected_ = -1;
  std::function<void()> selectionChanged_;
  std::function<void(qint64)> doubleClicked_;
};

// The sheet that chooses the bookmark picture from the built-in pictures
// and the user's own, which it imports from PNG files and deletes.
class ZKPrefSelectBookmarkWindowController : public platform::WindowController {
 public:
  ZKPrefSelectBookmarkWindowController();
  ~ZKPrefSelectBookmarkWindowController() override;

  ZKWindow* sheetWindow() const { return window_; }
  const std::vector<std::shared_ptr<ZKPrefBookmarkItem>>& bookmarkItems() const { return bookmarkItems_; }
  platform::TextField* label() const { return label_; }
  platform::ScrollView* scrollView() const { return scrollView_; }
  ZKPrefBookmarkGridView* imageBrowser() const { return imageBrowser_; }
  platform::Button* addButton() const { return addButton_; }
  platform::Button* deleteButton() const { return deleteButton_; }
  platform::Button* cancelButton() const { return cancelButton_; }
  platform::Button* okButton() const { return okButton_; }

  void updateItems();
  bool isSelectedItemDeletable() const;
  void imageBrowserSelectionDidChange();
  void cellWasDoubleClickedAtIndex(qint64 index);
  void addButtonSelected(QObject* sender);
  void deleteButtonSelected(QObject* sender);
  void okButtonSelected(QObject* sender);
  void cancelButtonSelected(QObject* sender);

 private:
  void reloadGrid();

  ZKWindow* window_ = nullptr;
  std::vector<std::shared_ptr<ZKPrefBookmarkItem>> bookmarkItems_;
  platform::TextField* label_ = nullptr;
  platform::ScrollView* scrollView_ = nullptr;
  ZKPrefBookmarkGridView* imageBrowser_ = nullptr;
  platform::Button* addButton_ = nullptr;
  platform::Button* deleteButton_ = nullptr;
  platform::Button* cancelButton_ = nullptr;
  platform::Button* okButton_ = nullptr;
};
