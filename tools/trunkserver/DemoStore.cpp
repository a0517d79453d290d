#include "tools/trunkserver/DemoStore.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/qxwriter/QxPageImages.h"
#include "tools/qxwriter/QxWriter.h"
#include "tools/trunkserver/TrunkReplies.h"
#include "tools/trunkserver/TrunkServer.h"
#include "tools/zknprewriter/ZknPreWriter.h"

namespace trunkserver {

namespace {

// The link header: four characters, the type code, twelve more.
constexpr const char* kLinkHeader = "DEMO01LINKHEADER01";

std::string bytesOf(const qxwriter::Bytes& b) {
  return std::string(b.begin(), b.end());
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::u16string ascii16(const std::string& s) {
  return std::u16string(s.begin(), s.end());
}

// An image book in the part-wise container: `pages` pages of width x height.
std::string imageBook(const std::string& name, int pages, uint32_t width, uint32_t height, uint32_t seed) {
  qxwriter::Book b;
  b.format = 1;
  b.bookId = "DEMO";
  b.info[qxwriter::kBookName] = ascii16(name);
  b.info[qxwriter::kTotalPages] = ascii16(std::to_string(pages));
  b.bodyFormat = "zkn";
  for (int i = 0; i < pages; ++i) {
    qxwriter::Page page;
    page.displayNumber = uint16_t(i + 1);
    page.width = uint16_t(width);
    page.height = uint16_t(height);
    page.image =
        qxwriter::MakeJpegPage(qxwriter::TestPattern(width, height, 3, seed * 100 + uint32_t(i)), {}, 80);
    b.pages.push_back(std::move(page));
  }
  qxwriter::Layout layout;
  qxwriter::Bytes bytes = qxwriter::WriteBook(b, &layout);
  // The page table's size, which the writer leaves 0.
  const uint32_t tableSize = 24 * uint32_t(pages);
  for (int i = 0; i < 4; ++i) bytes[layout.body + 48 + size_t(i)] = uint8_t(tableSize >> (8 * i));
  return bytesOf(bytes);
}

std::string cover(uint32_t seed, uint32_t width = 96) {
  return bytesOf(qxwriter::EncodeJpeg(qxwriter::TestPattern(width, 136, 3, seed), 85));
}

// The cover and spine pictures of a trunk-room book, served beside its file.
void servePictures(TrunkServer& server, const std::string& base, BookLine& line, uint32_t seed) {
  line.thumbnailURL = base + "/covers/" + line.bookID + ".jpg";
  line.spineURL = base + "/spines/" + line.bookID + ".jpg";
  server.setFile("/covers/" + line.bookID + ".jpg", cover(seed));
  server.setFile("/spines/" + line.bookID + ".jpg", cover(seed, 20));
}

std::string hexOf(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string jsonText(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

const std::array<std::string, 9>& DemoStore::zkdlKeys() {
  static const std::array<std::string, 9> keys = {"demokey01",     "demokey2",     "demokey0003",
                                                  "demokey000004", "demokey00005", "demokey0006",
                                                  "demokey00007",  "demokey00008", "demokey0000023"};
  return keys;
}

std::string DemoStore::encodeLink(const std::string& plain) {
  const std::string stream = TrunkAccount::md5Hex(zkdlKeys()[0] + kLinkHeader);
  std::string cipher = plain;
  for (size_t i = 0; i < cipher.size(); ++i) cipher[i] = char(cipher[i] ^ stream[i % stream.size()]);
  return std::string("zkdl://") + kLinkHeader + hexOf(cipher);
}

DemoStore::DemoStore(TrunkServer& server) : server_(server) {
  const std::string base = server.baseURL();
  TrunkAccount::Config config;
  config.mail = kMail;
  config.password = kPassword;
  config.serviceKey = kServiceKey;
  config.bookDataKey = kBookDataKey;
  config.userId = "DEMO1";
  config.nickname = "Demo reader";
  config.fileBaseURL = base + "/files/";
  // Every version of the application is the newest: the demo asks for no update.
  config.newestReader = "0.0.0.0";
  config.oldestReader = "0.0.0.0";
  // The demo library is this account's: logging in keeps its books, where
  // another account's would be taken off the library.
  config.ownsReportedBooks = true;
  account_ = std::make_unique<TrunkAccount>(config);
  account_->addDevice("DEMO-TABLET", "Demo tablet", false);

  // Three books' worth of pages, shared out among the trunk room's books.
  const std::string shapes[3] = {imageBook("Demo", 8, 360, 510, 1), imageBook("Demo", 10, 360, 510, 2),
                                 imageBook("Demo", 12, 360, 510, 3)};
  const long long novels = account_->addFolder("Novels");
  const long long comics = account_->addFolder("Comics");
  const std::pair<long long, int> shelves[] = {{0, 4}, {novels, 5}, {comics, 7}};
  long long index = 0;
  for (const auto& [folder, count] : shelves) {
    for (int i = 0; i < count; ++i, ++index) {
      BookLine line = sampleBook(index);
      line.fileName = "book" + std::to_string(index) + ".zknx";
      servePictures(server, base, line, uint32_t(index + 1));
      server.setFile("/files/" + line.bookID + "/" + line.fileName, shapes[index % 3]);
      account_->addBook(folder, line);
    }
  }

  // A text-layout book: the container and one page file per font size.
  char pattern[] = "/tmp/zk-demostore-XXXXXX";
  if (const char* dir = mkdtemp(pattern)) {
    zknprewriter::SampleOptions options;
    options.sizes = 3;  // the third holds font size 0, which a new book takes
    options.pages = 6;
    if (zknprewriter::WriteSampleSet(dir, options)) {
      BookLine line = sampleBook(index++);
      line.bookName = "Demo text book";
      line.fileName = "book" + std::to_string(index - 1) + ".zknpre";
      servePictures(server, base, line, uint32_t(index));
      const std::string folder = "/files/" + line.bookID + "/";
      uint32_t seed = 20;
      for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Each font size's page file in the part-wise layout (with its page
        // table's size), so that it can be read while it downloads.
        server.setFile(folder + (name == "book.zknpre" ? line.fileName : name),
                       name == "book.zknpre" ? readFile(entry.path().string())
                                             : imageBook(line.bookName, options.pages, 360, 510, seed++));
      }
      account_->addBook(novels, line);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // Books of the web shop, reached by download links: larger, so that a
  // paced download can be watched.
  for (int i = 0; i < 2; ++i) {
    Link link;
    char id[32];
    std::snprintf(id, sizeof id, "JPNS%012d0000", 9001 + i);
    link.bookID = id;
    link.name = "Shop book " + std::to_string(i + 1);
    link.fileURL = base + "/files/" + link.bookID + "/shop" + std::to_string(i + 1) + ".zknx";
    server.setFile("/files/" + link.bookID + "/shop" + std::to_string(i + 1) + ".zknx",
                   imageBook(link.name, i == 0 ? 40 : 16, 480, 680, uint32_t(10 + i)));
    const std::string descriptor =
        link.name + "\r\n" + hexOf(hexOf(link.bookID)) + "\r\n" + link.fileURL + "\r\n";
    server.setGetPage("/zkdl/" + link.bookID, [descriptor](const std::string&) { return descriptor; });
    link.link = encodeLink(base + "/zkdl/" + link.bookID);
    account_->setZkdlLink(link.bookID, link.link);  // the shop item's SKU is its book ID
    links_.push_back(link);
  }
  account_->install(server);
}

std::string DemoStore::deploymentJSON() const {
  const std::string base = server_.baseURL();
  std::string json = "{\n";
  auto member = [&json](const std::string& key, const std::string& value) {
    json += "  " + jsonText(key) + ": " + jsonText(value) + ",\n";
  };
  member("trunk URL", base);
  member("trunk service URL2", base);
  member("trunk service key", kServiceKey);
  member("book data key", kBookDataKey);
  for (int i = 0; i < 8; ++i) member("zkdl key " + std::to_string(i + 1), zkdlKeys()[size_t(i)]);
  member("zkdl key 23", zkdlKeys()[8]);
  member("zkdl store hosts", "127.0.0.1");
  json += "  " + jsonText("trunk CA file") + ": " + jsonText(server_.certificatePath()) + "\n}\n";
  return json;
}

bool DemoStore::writeDeployment(const std::string& path) const {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << deploymentJSON();
  return bool(out.flush());
}

}  // namespace trunkserver
