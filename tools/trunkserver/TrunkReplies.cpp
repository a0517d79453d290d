#include "tools/trunkserver/TrunkReplies.h"

#include <cstdio>

namespace trunkserver {

namespace {

std::string join(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace

std::string statusLine(long long status, const std::string& message) {
  std::string line = std::to_string(status);
  if (!message.empty()) line += "\t" + message;
  return line;
}

std::string valuesReply(long long status, const std::vector<std::string>& values,
                        const std::string& message) {
  std::string out = statusLine(status, message);
  for (const auto& value : values) out += "\r\n" + value;
  return out;
}

std::string countListReply(const std::vector<std::string>& records) {
  std::vector<std::string> values{std::to_string(records.size())};
  values.insert(values.end(), records.begin(), records.end());
  return valuesReply(0, values);
}

std::string pagingListReply(const std::string& line0, const std::string& line1,
                            const std::vector<std::string>& records) {
  std::vector<std::string> values{line0, line1, std::to_string(records.size())};
  values.insert(values.end(), records.begin(), records.end());
  return valuesReply(0, values);
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string jsonReply(long long statusCode, const std::string& statusName, const std::string& members) {
  std::string out = "{\"titleData\":{\"status\":{\"statusCode\":" + std::to_string(statusCode) +
                    ",\"statusName\":" + jsonString(statusName) + "}}";
  if (!members.empty()) out += "," + members;
  return out + "}";
}

std::string pagingLine(const BookLine& b) {
  return join(
      {b.bookID, b.bookName, b.bookNameKana, b.writerName, b.writerNameKana, b.thumbnailURL, b.spineURL,
       b.fileName, b.buyDate, b.language, b.downloadable, b.readFinish, "", std::to_string(b.titleID),
       b.volumeTitle, std::to_string(b.volumeIndex), "", b.hasBookmark, std::to_string(b.folderID)},
      "\t");
}

std::string publishLine(const BookLine& b) {
  return join(
      {b.bookID, b.bookName, b.bookNameKana, b.writerName, b.writerNameKana, b.thumbnailURL, b.spineURL,
       b.fileName, b.buyDate, std::to_string(b.titleID), b.volumeTitle, std::to_string(b.volumeIndex), ""},
      "\t");
}

std::string listLine(const BookLine& b) {
  return join({b.bookID, b.bookName, b.bookNameKana, b.writerName, b.writerNameKana, b.thumbnailURL,
               b.spineURL, b.fileName, b.buyDate, b.language, b.downloadable, b.readFinish, "", "", "", "",
               "", b.hasBookmark, std::to_string(b.folderID)},
              "\t");
}

std::string folderLine(long long identifier, const std::string& name, long long count,
                       long long displayOrder) {
  return join({std::to_string(identifier), name, std::to_string(count), std::to_string(displayOrder)}, "\t");
}

BookLine sampleBook(long long i, long long perTitle) {
  static const char* const kana[] = {"ア", "カ", "サ", "タ", "ナ", "ハ", "マ", "ヤ", "ラ", "ワ"};
  BookLine b;
  char id[32];
  std::snprintf(id, sizeof id, "JPNB%012lld0000", i);
  b.bookID = id;
  b.titleID = perTitle > 0 ? 1 + i / perTitle : 0;
  b.volumeIndex = perTitle > 0 ? 1 + i % perTitle : 0;
  b.bookName = "Book " + std::to_string(i);
  b.bookNameKana = std::string(kana[(i / 7) % 10]) + std::to_string(i);
  b.writerName = "Writer " + std::to_string(i % 13);
  b.writerNameKana = std::string(kana[(i % 13) % 10]) + "writer";
  b.thumbnailURL = "https://127.0.0.1/t/" + std::to_string(i) + ".jpg";
  b.spineURL = "https://127.0.0.1/s/" + std::to_string(i) + ".jpg";
  b.fileName = "book" + std::to_string(i) + ".zkb";
  char date[16];
  std::snprintf(date, sizeof date, "2024/%02lld/%02lld", 1 + (i / 28) % 12, 1 + i % 28);
  b.buyDate = date;
  b.volumeTitle = "Series " + std::to_string(b.titleID);
  b.folderID = i % 3;
  return b;
}

long long number(const std::string& text, long long fallback) {
  try {
    size_t used = 0;
    const long long v = std::stoll(text, &used);
    return used == text.size() ? v : fallback;
  } catch (...) {
    return fallback;
  }
}

std::vector<std::string> splitTabs(const std::string& text) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  size_t start = 0;
  for (;;) {
    const size_t tab = text.find('\t', start);
    parts.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return parts;
    start = tab + 1;
  }
}

}  // namespace trunkserver
