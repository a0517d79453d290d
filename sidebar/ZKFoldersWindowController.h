#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowController.h"

class ZKNBookFolder;
class ZKWindow;
namespace platform {
class Button;
class ImageView;
class ScrollView;
class TextField;
}  // namespace platform

// The preference key of the chooser's frame, saved on OK.
inline const QString ZKMoveWindowFrameKey = QStringLiteral("ZK move window frame");

// One row of the folder chooser: icon and name. A disabled row (the folder
// the books are in) has a grey name.
class ZKFolderMoveTableCellView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKFolderMoveTableCellView(const platform::Rect& frame = {});

  platform::ImageView* iconView() const { return iconView_; }
  platform::TextField* textLabel() const { return textLabel_; }
  const std::shared_ptr<ZKNBookFolder>& folder() const { return folder_; }
  void setFolder(const std::shared_ptr<ZKNBookFolder>& folder);
  const platform::Image& image() const { return image_; }
  void setImage(const platform::Image& image);
  const platform::Image& selectedImage() const { return selectedImage_; }
  void setSelectedImage(const platform::Image& image);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  bool isDisabled() const { return disabled_; }
  void setDisabled(bool disabled);
  // 0 light (a row that is not selected); anything else shows the selected icon.
  qint64 backgroundStyle() const { return backgroundStyle_; }
  void setBackgroundStyle(qint64 style);

 private:
  void updateIcon();
  void updateTextColor();

  platform::ImageView* iconView_ = nullptr;
  platform::TextField* textLabel_ = nullptr;
  std::shared_ptr<ZKNBookFolder> folder_;
  platform::Image image_, selectedImage_;
  bool selected_ = false;
  bool disabled_ = false;
  qint64 backgroundStyle_ = 0;
};

// Draws the chooser's selection and hands the selected state to its cell.
class ZKFolderMoveTableRowView : public platform::TableRowView {
  Q_OBJECT
 public:
  explicit ZKFolderMoveTableRowView(const platform::Rect& frame = {});
  void setSelected(bool selected) override;
  void setEmphasized(bool emphasized) override;
  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;
};

// The sheet that asks for the folder into which books are moved. The folder
// the books are in is listed but cannot be chosen; OK ends the sheet with 1
// and keeps the window's frame for the next use, Cancel ends it with 0.
class ZKFoldersWindowController : public platform::WindowController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate {
 public:
  ZKFoldersWindowController();
  ~ZKFoldersWindowController() override;

  const std::vector<std::shared_ptr<ZKNBookFolder>>& folders() const { return folders_; }
  void setFolders(const std::vector<std::shared_ptr<ZKNBookFolder>>& folders);
  std::shared_ptr<ZKNBookFolder> currentFolder() const { return currentFolder_.lock(); }
  void setCurrentFolder(const std::shared_ptr<ZKNBookFolder>& folder) { currentFolder_ = folder; }
  std::shared_ptr<ZKNBookFolder> selectedFolder() const { return selectedFolder_.lock(); }

  ZKWindow* sheetWindow() const { return window_; }
  platform::TextField* label() const { return label_; }
  platform::ScrollView* scrollView() const { return scrollView_; }
  platform::TableView* tableView() const { return tableView_; }
  platform::Button* okButton() const { return okButton_; }
  platform::Button* cancelButton() const { return cancelButton_; }
  // How often the table was reloaded (setting equal folders does not).
  qint64 reloadCount() const { return reloadCount_; }

  void okButtonSelected(QObject* sender);
  void cancelButtonSelected(QObject* sender);

  qint64 numberOfRows(platform::TableView* table) override;
  platform::View* viewForTableColumn(platform::TableView* table, platform::TableColumn* column, qint64 row) override;
  std::unique_ptr<platform::TableRowView> rowViewForRow(platform::TableView* table, qint64 row) override;
  bool shouldSelectRow(platform::TableView* table, qint64 row) override;
  std::optional<double> heightOfRow(platform::TableView* table, qint64 row) override;
  void selectionDidChange(platform::TableView* table) override;

 private:
  bool isSelectableRow(qint64 row) const;

  std::vector<std::shared_ptr<ZKNBookFolder>> folders_;
  std::weak_ptr<ZKNBookFolder> currentFolder_;
  std::weak_ptr<ZKNBookFolder> selectedFolder_;
  ZKWindow* window_ = nullptr;
  platform::TextField* label_ = nullptr;
  platform::ScrollView* scrollView_ = nullptr;
  platform::TableView* tableView_ = nullptr;
  platform::Button* okButton_ = nullptr;
  platform::Button* cancelButton_ = nullptr;
  qint64 reloadCount_ = 0;
};
