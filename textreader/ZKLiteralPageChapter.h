#pragma once

#include <cstdint>

// The kind of page a place in a text book lies on, in reading order.
enum ZKLiteralPageChapter : uint64_t {
  ZKLiteralPageChapterNone = 0,
  ZKLiteralPageChapterCover = 1,
  ZKLiteralPageChapterBody = 2,
  ZKLiteralPageChapterAddendum = 3,
  ZKLiteralPageChapterLinkJump = 4,
  ZKLiteralPageChapterCopyright = 5,
};
