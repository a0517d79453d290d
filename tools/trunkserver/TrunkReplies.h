#pragma once

#include <string>
#include <vector>

// Builders of the trunk room's replies and record lines, as its pages write
// them: a status line, value lines after it (joined with CR LF), or JSON.
namespace trunkserver {

// "status" or "status<TAB>message".
std::string statusLine(long long status, const std::string& message = {});
// The status line, then each value on its own line.
std::string valuesReply(long long status, const std::vector<std::string>& values,
                        const std::string& message = {});
// Count list: line 0 the count, then the records.
std::string countListReply(const std::vector<std::string>& records);
// Paging list: lines 0 and 1 as given, line 2 the count, then the records.
std::string pagingListReply(const std::string& line0, const std::string& line1,
                            const std::vector<std::string>& records);
// {"titleData":{"status":{"statusCode":N,"statusName":"..."}}, ...members}.
// `members` is JSON text of further members (without braces) or empty.
std::string jsonReply(long long statusCode, const std::string& statusName, const std::string& members = {});
// A JSON string literal.
std::string jsonString(const std::string& text);

struct BookLine {
  std::string bookID, bookName, bookNameKana, writerName, writerNameKana, thumbnailURL, spineURL, fileName;
  std::string buyDate = "2024/01/02", language = "ja", downloadable = "OK", readFinish = "0";
  long long titleID = 0;
  std::string volumeTitle;
  long long volumeIndex = 0;
  std::string hasBookmark = "0";
  long long folderID = 0;
};
// 19 fields: paging list records of the book-list pages.
std::string pagingLine(const BookLine& book);
// 13 fields: the photo-book list.
std::string publishLine(const BookLine& book);
// 19 fields in the list layout.
std::string listLine(const BookLine& book);
// Identifier, name, count, display order.
std::string folderLine(long long identifier, const std::string& name, long long count,
                       long long displayOrder);

// A deterministic book for row `i` (20-character IDs "JPNB<i, 12 digits>0000", a title every `perTitle`
// rows).
BookLine sampleBook(long long i, long long perTitle = 5);

// The whole text as a decimal number, else `fallback`.
long long number(const std::string& text, long long fallback = 0);
// Tab-separated fields; none for an empty text.
std::vector<std::string> splitTabs(const std::string& text);

}  // namespace trunkserver
