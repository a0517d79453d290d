#pragma once

#include "platform/ui/OutlineView.h"

class ZKFolderOutlineView;

// Keys of the folders outline that its owner decides on.
class ZKFolderOutlineViewDelegate {
 public:
  virtual ~ZKFolderOutlineViewDelegate() = default;
  virtual void folderOutlineViewDidRequestNextFirstResponder(ZKFolderOutlineView* outlineView) { (void)outlineView; }
  virtual void folderOutlineViewDidRequestDelete(ZKFolderOutlineView* outlineView) { (void)outlineView; }
  virtual void folderOutlineViewDidRequestEnter(ZKFolderOutlineView* outlineView) { (void)outlineView; }
};

// The outline of the folders sidebar: it draws no selection of its own (the
// row views do) and hands Return, Enter, the delete keys and Tab to its
// folder delegate instead of acting on them.
class ZKFolderOutlineView : public platform::OutlineView {
  Q_OBJECT
 public:
  explicit ZKFolderOutlineView(const platform::Rect& frame = {});

  ZKFolderOutlineViewDelegate* folderDelegate() const { return folderDelegate_; }
  void setFolderDelegate(ZKFolderOutlineViewDelegate* delegate) { folderDelegate_ = delegate; }

  void keyDown(const platform::Event& e) override;
  void didRequestEnter();
  void didRequestDelete();
  void didRequestNextFirstResponder();

 private:
  ZKFolderOutlineViewDelegate* folderDelegate_ = nullptr;
};
