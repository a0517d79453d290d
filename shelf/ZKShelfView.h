#pragma once

#include <QPointer>

#include "platform/ui/View.h"

class ZKResizer;

// The shelf window's three panes side by side, the folders on the left, the
// browse area in the middle, the book information on the right, with a
// resizer knob on each edge of the browse area. Which side panes show and
// how wide they are is kept in the user defaults.
class ZKShelfView : public platform::View {
  Q_OBJECT
 public:
  static constexpr double kDefaultFoldersWidth = 180, kMinimumFoldersWidth = 100;
  static constexpr double kDefaultUtilitiesWidth = 240, kMinimumUtilitiesWidth = 200;
  static constexpr double kMaximumPaneWidth = 400, kMinimumBrowseWidth = 200, kMinimumPaneHeight = 320;

  explicit ZKShelfView(const platform::Rect& frame = {});

  // The panes; a pane that is not shown is held here until it shows again.
  platform::View* foldersView() const { return foldersView_; }
  void setFoldersView(platform::View* view);
  platform::View* browseView() const { return browseView_; }
  void setBrowseView(platform::View* view);
  platform::View* utilitiesView() const { return utilitiesView_; }
  void setUtilitiesView(platform::View* view);
  ZKResizer* leftResizer() const { return leftResizer_; }
  ZKResizer* rightResizer() const { return rightResizer_; }
  const platform::LayoutConstraintList& contentsConstraints() const { return contentsConstraints_; }

  // Kept in the user defaults; setting them does not lay out.
  static bool foldersVisible();
  static void setFoldersVisible(bool visible);
  static bool utilitiesVisible();
  static void setUtilitiesVisible(bool visible);
  static double foldersWidth();
  static void setFoldersWidth(double width);
  static double utilitiesWidth();
  static void setUtilitiesWidth(double width);

  void toggleFolders();
  void showFolders();
  void hideFolders();
  void toggleUtilities();
  void showUtilities();
  void hideUtilities();
  void updateLayout();
  void updateConstraints() override;

 private:
  void setPane(QPointer<platform::View>& pane, platform::View* view);
  void leftResizerDragged(double offset);
  void rightResizerDragged(double offset);
  // A hidden pane leaves the view; the holder keeps it meanwhile.
  void showPane(platform::View* pane, bool visible);

  QPointer<platform::View> foldersView_, browseView_, utilitiesView_;
  ZKResizer* leftResizer_ = nullptr;
  ZKResizer* rightResizer_ = nullptr;
  std::unique_ptr<platform::View> hiddenFolders_, hiddenUtilities_;
  platform::LayoutConstraintList contentsConstraints_, leftResizerConstraints_, rightResizerConstraints_;
};
