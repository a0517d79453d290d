// Runs the loopback trunk server until interrupted, for trying the client by
// hand: prints its address and certificate path; every page answers status 0.
#include <csignal>
#include <cstdio>
#include <thread>

#include "tools/trunkserver/TrunkReplies.h"
#include "tools/trunkserver/TrunkServer.h"

namespace {
volatile std::sig_atomic_t stop = 0;
}

int main() {
  std::signal(SIGINT, [](int) { stop = 1; });
  std::signal(SIGTERM, [](int) { stop = 1; });
  trunkserver::TrunkServer server;
  if (!server.isValid()) {
    std::fprintf(stderr, "trunk server: could not start\n");
    return 1;
  }
  for (const char* page : {"trunk_connect.asp", "get_folderlist.asp", "get_booklist_paging_search.asp"})
    server.setPageReply(page, trunkserver::statusLine(0));
  std::printf("%s\n%s\n", server.baseURL().c_str(), server.certificatePath().c_str());
  std::fflush(stdout);
  while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return 0;
}
