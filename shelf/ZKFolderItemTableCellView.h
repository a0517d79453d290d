/*
 * Declares a row cell that combines two pictures, a selected flag, a label and a count badge, and
 * can send a rename action to a target. The pictures and the flag are stored here, while the count
 * is kept by the badge and read back from it.
 */
#pragma once

#include <optional>

#include "platform/graphics/Image.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

class ZKNumberLabel;
class ZKScrollLabel;
namespace platform {
class ImageView;
}

// One folder row of the folders sidebar: icon, name and book-count badge.
// A double click on the name of a selected row asks the target to rename.
class ZKFolderItemTableCellView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKFolderItemTableCellView(const platform::Rect& frame = {});

  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  platform::ImageView* iconView() const { return iconView_; }
  ZKScrollLabel* textLabel() const { return textLabel_; }
  ZKNumberLabel* numberLabel() const { return numberLabel_; }
  const platform::Image& image() const { return image_; }
  void setImage(const platform::Image& image);
  const platform::Image& selectedImage() const { return selectedImage_; }
  void setSelectedImage(const platform::Image& image);
  platform::Responder* target() const { return target_.get(); }
  void setTarget(platform::Responder* target) { target_ = target; }
  const std::optional<platform::Selector>& renameAction() const { return renameAction_; }
  void setRenameAction(std::optional<platform::Selector> action) { renameAction_ = std::move(action); }
  qint64 number() const;
  void setNumber(qint64 number);
  const platform::LayoutConstraintList& constraints() const { return constraints_; }

  void prepareToReuse();
  void mouseDown(const platform::Event& e) override;
  void updateConstraints() override;

 private:
  void updateIcon();

  bool selected_ = false;
  // Set once in the constructor, which hands the views to addSubview() and keeps these plain
  // pointers for later access; they are used without null checks.
  platform::ImageView* iconView_ = nullptr;
  ZKScrollLabel* textLabel_ = nullptr;
  ZKNumberLabel* numberLabel_ = nullptr;
  platform::Image image_, selectedImage_;
  platform::ResponderRef target_;
  // When empty, a double click on the name sends nothing.
  std::optional<platform::Selector> renameAction_;
  // The set installed last, kept so that the next layout pass can remove exactly these.
  platform::LayoutConstraintList constraints_;
};
