#pragma once

// A trunk-room record with a valid file name, as queue insertion takes it.

#include "tests/support/FieldTrunkBook.h"

namespace downloadtest {

class TrunkRecord : public zktest::FieldTrunkBook {
 public:
  TrunkRecord() { file = QStringLiteral("book.zknx"); }
  QString bookName() const override { return QStringLiteral("Trunk ") + kana; }
};

}  // namespace downloadtest
