// Runs the loopback trunk server until interrupted, for trying the client by
// hand: prints its address and certificate path. Without arguments every
// page answers status 0; with --demo it holds the demo account (see
// kDemo*), whose keys the demo's deployment file gives the client, and its
// first line is "ready" so a script can wait for it.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include "tools/trunkserver/TrunkAccount.h"
#include "tools/trunkserver/TrunkReplies.h"
#include "tools/trunkserver/TrunkServer.h"

namespace {
volatile std::sig_atomic_t stop = 0;

// The demo's own values; never a real store's.
constexpr const char* kDemoMail = "demo@example.com";
constexpr const char* kDemoPassword = "demo";
constexpr const char* kDemoServiceKey = "demo0service0key";  // 16 characters
constexpr const char* kDemoBookDataKey = "demobookdata14";   // 14 characters
}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGINT, [](int) { stop = 1; });
  std::signal(SIGTERM, [](int) { stop = 1; });
  const bool demo = argc > 1 && std::strcmp(argv[1], "--demo") == 0;
  trunkserver::TrunkServer server;
  if (!server.isValid()) {
    std::fprintf(stderr, "trunk server: could not start\n");
    return 1;
  }
  trunkserver::TrunkAccount::Config config;
  config.mail = kDemoMail;
  config.password = kDemoPassword;
  config.serviceKey = kDemoServiceKey;
  config.bookDataKey = kDemoBookDataKey;
  trunkserver::TrunkAccount account(config);
  if (demo) {
    const long long novels = account.addFolder("Novels");
    const long long comics = account.addFolder("Comics");
    account.addBooks(0, 4);
    account.addBooks(novels, 6, 4);
    account.addBooks(comics, 8, 10);
    account.install(server);
    std::printf("ready\n%s\n%s\n%s\n%s\n%s\n%s\n", server.baseURL().c_str(), server.certificatePath().c_str(),
                kDemoMail, kDemoPassword, kDemoServiceKey, kDemoBookDataKey);
  } else {
    for (const char* page : {"trunk_connect.asp", "get_folderlist.asp", "get_booklist_paging_search.asp"})
      server.setPageReply(page, trunkserver::statusLine(0));
    std::printf("%s\n%s\n", server.baseURL().c_str(), server.certificatePath().c_str());
  }
  std::fflush(stdout);
  while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return 0;
}
