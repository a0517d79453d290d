#pragma once

#include <QString>
#include <memory>

#include "platform/ui/View.h"

namespace platform {
class TrackingArea;
}

class ZKMenuTableView;

// Supplies the list's sections, rows, texts and states each time they are
// needed. A row whose text is null is a separator line. Rows a data source
// does not call enabled or on are neither.
class ZKMenuTableViewDataSource {
 public:
  virtual ~ZKMenuTableViewDataSource() = default;
  virtual qint64 numberOfSectionsInMenuTableView(ZKMenuTableView* view) = 0;
  virtual qint64 menuTableViewNumberOfRowsAtSection(ZKMenuTableView* view, qint64 section) = 0;
  virtual QString menuTableViewItemText(ZKMenuTableView* view, qint64 row, qint64 section) = 0;
  virtual bool menuTableViewIsItemEnabled(ZKMenuTableView*, qint64, qint64) { return false; }
  virtual bool menuTableViewIsItemOn(ZKMenuTableView*, qint64, qint64) { return false; }
};

class ZKMenuTableViewDelegate {
 public:
  virtual ~ZKMenuTableViewDelegate() = default;
  virtual void menuTableViewItemDidSelect(ZKMenuTableView*, qint64 /*row*/, qint64 /*section*/) {}
};

// A self-drawn list of text rows in sections that behaves like an open
// menu: the enabled row under the pointer is highlighted and releasing the
// button anywhere picks the highlighted row. It keeps no items and never
// changes its own frame.
class ZKMenuTableView : public platform::View {
 public:
  explicit ZKMenuTableView(const platform::Rect& frame = {});
  ~ZKMenuTableView() override;

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h) { rowHeight_ = h; }
  ZKMenuTableViewDataSource* dataSource() const { return dataSource_; }
  void setDataSource(ZKMenuTableViewDataSource* d) { dataSource_ = d; }
  ZKMenuTableViewDelegate* delegate() const { return delegate_; }
  void setDelegate(ZKMenuTableViewDelegate* d) { delegate_ = d; }
  qint64 selectedRow() const { return selectedRow_; }
  void setSelectedRow(qint64 r) { selectedRow_ = r; }
  qint64 selectedSection() const { return selectedSection_; }
  void setSelectedSection(qint64 s) { selectedSection_ = s; }

  qint64 numberOfSections();
  qint64 numberOfRowsAtSection(qint64 section);
  QString itemText(qint64 row, qint64 section);
  bool isItemEnabled(qint64 row, qint64 section);
  bool isItemOn(qint64 row, qint64 section);
  platform::Rect itemRect(qint64 row, qint64 section);
  void setNeedsDisplayAtRow(qint64 row, qint64 section);
  void reloadItems() { setNeedsDisplay(true); }

  bool acceptsFirstResponder() const override { return true; }
  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;
  void mouseMoved(const platform::Event& e) override;
  void mouseUp(const platform::Event& e) override;

  static platform::Color highlightColor();

 private:
  std::shared_ptr<platform::TrackingArea> area_;
  double rowHeight_ = 22.0;
  ZKMenuTableViewDataSource* dataSource_ = nullptr;
  ZKMenuTableViewDelegate* delegate_ = nullptr;
  qint64 selectedRow_ = -1;
  qint64 selectedSection_ = -1;
};
