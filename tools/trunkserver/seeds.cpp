// Writes the seed corpora of the cloud fuzz targets from the server's reply
// builders: zk_trunkserver_seeds <corpus dir> (usually fuzz/corpus).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/trunkserver/TrunkReplies.h"

namespace fs = std::filesystem;
using namespace trunkserver;

namespace {

void write(const fs::path& dir, const std::string& name, const std::string& body) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << body;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  std::vector<std::string> paging, publish, list, folders;
  for (long long i = 0; i < 6; ++i) {
    paging.push_back(pagingLine(sampleBook(i, 2)));
    publish.push_back(publishLine(sampleBook(i, 3)));
    list.push_back(listLine(sampleBook(i, 0)));
    folders.push_back(folderLine(i, "Folder " + std::to_string(i), i * 10, i));
  }
  const fs::path reply = root / "zk_fuzz_cloud_reply";
  write(reply, "status", statusLine(0));
  write(reply, "message", statusLine(1005, "A folder of that name already exists."));
  write(reply, "paging", pagingListReply("1", "2024/01/02 10:00:00", paging));
  write(reply, "count", countListReply(folders));
  write(reply, "values", valuesReply(0, {"OK", "", "x\ty"}));
  write(reply, "lone-lf", "0\nX\nY");
  write(reply, "json", jsonReply(0, "OK", "\"books\":[{\"id\":" + jsonString("a\"b") + "}]"));
  write(reply, "json-fault", jsonReply(1005, "busy"));
  const fs::path records = root / "zk_fuzz_cloud_records";
  write(records, "paging", valuesReply(0, paging));
  write(records, "publish", valuesReply(0, publish));
  write(records, "list", valuesReply(0, list));
  write(records, "folders", valuesReply(0, folders));
  const fs::path account = root / "zk_fuzz_cloud_account_lines";
  write(account, "login", valuesReply(0, {"S1", "U100"}));
  write(account, "portal-login", valuesReply(0, {"S1", "U100", "Nick", "reader@example.com"}));
  write(account, "refused", statusLine(1005, "token refused"));
  write(account, "devices", countListReply({"PC1\tDesk\tself", "PC2\t\tother", "PC3\tshort"}));
  write(account, "dealers", countListReply({"12\tShop", "13\tToo\tmany", "x\ty"}));
  write(account, "short-count", valuesReply(0, {"3", "PC1\tDesk\tself"}));
  return 0;
}
