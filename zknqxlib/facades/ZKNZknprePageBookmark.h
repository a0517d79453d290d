#pragma once

#include <QtGlobal>

// A position in a zknpre book that survives a change of font size.
class ZKNZknprePageBookmark {
 public:
  quint32 xhtmlNo() const { return xhtmlNo_; }
  void setXhtmlNo(quint32 v) { xhtmlNo_ = v; }
  quint32 nodeNo() const { return nodeNo_; }
  void setNodeNo(quint32 v) { nodeNo_ = v; }
  quint32 charNo() const { return charNo_; }
  void setCharNo(quint32 v) { charNo_ = v; }
  quint32 pageNo() const { return pageNo_; }
  void setPageNo(quint32 v) { pageNo_ = v; }

 private:
  quint32 xhtmlNo_ = 0, nodeNo_ = 0, charNo_ = 0, pageNo_ = 0;
};
