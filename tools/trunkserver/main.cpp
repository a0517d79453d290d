// Runs the loopback trunk server until interrupted, for trying the client by
// hand and for the end-to-end tests.
//   zk_trunkserver_run [--demo] [--port N] [--pace BYTES_PER_SECOND] [--deployment FILE]
// Without --demo every page answers status 0. With --demo it is the demo
// store (DemoStore), and --deployment writes the deployment file that leads
// the application there. It prints "key value" lines (url, ca, mail,
// password, and a "link <book ID> <zkdl link>" line per shop book), then
// "ready <port>" once it answers, so a script can wait for that line.
//
// The demo store also has pages for driving it from a test: "demo/fault.asp"
// (fields "path" and "kind": drop, status (with "status"), short, change;
// "after": GETs answered as usual first) scripts a fault for a GET of a file, "demo/pace.asp" ("bytes")
// sets the pace, and "demo/files.asp" lists the GETs answered, one a line:
// status, path, Range and If-Range, separated by tabs.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tools/trunkserver/DemoStore.h"
#include "tools/trunkserver/TrunkReplies.h"
#include "tools/trunkserver/TrunkServer.h"

namespace {
volatile std::sig_atomic_t stop = 0;

std::string field(const trunkserver::LoggedRequest& r, const std::string& name) {
  for (const auto& [n, v] : r.fields)
    if (n == name) return v;
  return {};
}

// The same file with every byte of its second half changed: as long, other pages.
std::string changedPages(std::string bytes) {
  for (size_t i = bytes.size() / 2; i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ 0x5a);
  return bytes;
}

void installControls(trunkserver::TrunkServer& server) {
  server.setPage("demo/fault.asp", [&server](const trunkserver::LoggedRequest& r) {
    const std::string path = field(r, "path"), kind = field(r, "kind");
    trunkserver::FileFault fault;
    if (kind == "drop") {
      fault.kind = trunkserver::FileFault::Drop;
    } else if (kind == "status") {
      fault.kind = trunkserver::FileFault::HttpStatus;
      fault.status = int(trunkserver::number(field(r, "status"), 500));
    } else if (kind == "short") {
      fault.kind = trunkserver::FileFault::ShortRange;
    } else if (kind == "change") {
      fault.kind = trunkserver::FileFault::ChangeAfter;
      fault.replacement = changedPages(server.file(path));
    } else {
      return trunkserver::statusLine(1, "unknown fault");
    }
    if (server.file(path).empty()) return trunkserver::statusLine(1, "no such file");
    fault.after = int(trunkserver::number(field(r, "after"), 0));
    server.scriptFileFault(path, fault);
    return trunkserver::statusLine(0);
  });
  server.setPage("demo/pace.asp", [&server](const trunkserver::LoggedRequest& r) {
    server.setPace(trunkserver::number(field(r, "bytes"), 0));
    return trunkserver::statusLine(0);
  });
  server.setPage("demo/files.asp", [&server](const trunkserver::LoggedRequest&) {
    std::vector<std::string> lines;
    for (const auto& f : server.fileRequests())
      lines.push_back(std::to_string(f.status) + "\t" + f.path + "\t" + f.range + "\t" + f.ifRange);
    return trunkserver::valuesReply(0, lines);
  });
}
}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGINT, [](int) { stop = 1; });
  std::signal(SIGTERM, [](int) { stop = 1; });
  bool demo = false;
  int port = 0;
  long long pace = 0;
  std::string deployment;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--demo") {
      demo = true;
    } else if (arg == "--port" && hasValue) {
      port = std::atoi(argv[++i]);
    } else if (arg == "--pace" && hasValue) {
      pace = std::atoll(argv[++i]);
    } else if (arg == "--deployment" && hasValue) {
      deployment = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--demo] [--port N] [--pace BYTES_PER_SECOND] [--deployment FILE]\n",
                   argv[0]);
      return 2;
    }
  }
  trunkserver::TrunkServer server(port);
  if (!server.isValid()) {
    std::fprintf(stderr, "trunk server: could not start\n");
    return 1;
  }
  server.setPace(pace);
  std::printf("url %s\nca %s\n", server.baseURL().c_str(), server.certificatePath().c_str());
  std::unique_ptr<trunkserver::DemoStore> store;
  if (demo) {
    store = std::make_unique<trunkserver::DemoStore>(server);
    installControls(server);
    if (!deployment.empty() && !store->writeDeployment(deployment)) {
      std::fprintf(stderr, "trunk server: could not write %s\n", deployment.c_str());
      return 1;
    }
    std::printf("mail %s\npassword %s\n", trunkserver::DemoStore::kMail, trunkserver::DemoStore::kPassword);
    for (const auto& link : store->links())
      std::printf("link %s %s\n", link.bookID.c_str(), link.link.c_str());
  } else {
    for (const char* page : {"trunk_connect.asp", "get_folderlist.asp", "get_booklist_paging_search.asp"})
      server.setPageReply(page, trunkserver::statusLine(0));
  }
  std::printf("ready %d\n", server.port());
  std::fflush(stdout);
  while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return 0;
}
