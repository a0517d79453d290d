#pragma once

#include "platform/ui/Layer.h"

// A layer transaction for the scope; `immediate` makes its changes show at
// once (duration 0, no implicit actions), as every page change here does.
class ZKLiteralTransaction {
 public:
  explicit ZKLiteralTransaction(bool immediate = true) : immediate_(immediate) {
    if (!immediate_) return;
    platform::Transaction::begin();
    platform::Transaction::setAnimationDuration(0);
    platform::Transaction::setDisableActions(true);
  }
  ~ZKLiteralTransaction() {
    if (immediate_) platform::Transaction::commit();
  }
  ZKLiteralTransaction(const ZKLiteralTransaction&) = delete;
  ZKLiteralTransaction& operator=(const ZKLiteralTransaction&) = delete;

 private:
  bool immediate_;
};
