#include <gtest/gtest.h>

#include "platform/core/Error.h"

using platform::Error;

TEST(Error, NullMeansNoError) {
  Error none;
  EXPECT_TRUE(none.isNull());
  EXPECT_FALSE(static_cast<bool>(none));
  Error e(QStringLiteral("ZKNTrunkErrorDomain"), 2);
  EXPECT_FALSE(e.isNull());
  EXPECT_TRUE(static_cast<bool>(e));
}

TEST(Error, DescriptionFromUserInfoElseGeneric) {
  Error plain(QStringLiteral("D"), 7);
  EXPECT_EQ(plain.localizedDescription().toStdString(), "The operation couldn\u2019t be completed. (D error 7.)");
  Error described(QStringLiteral("D"), 7, {{platform::LocalizedDescriptionKey, QStringLiteral("Network Error")}});
  EXPECT_EQ(described.localizedDescription(), QStringLiteral("Network Error"));
  EXPECT_FALSE(plain == described);
}
