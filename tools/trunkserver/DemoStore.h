#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "tools/trunkserver/TrunkAccount.h"

namespace trunkserver {

class TrunkServer;

// The demo store on a TrunkServer: one account with a few folders of books
// in the trunk room, every book's file (image books in zknx containers, one
// text-layout book as a zknpre container with its page files), cover
// pictures, and books of the web shop reached by download links encoded
// with the demo's link keys. The deployment file it writes leads the
// application there. Every value is the demo's own, never a real store's.
class DemoStore {
 public:
  static constexpr const char* kMail = "demo@example.com";
  static constexpr const char* kPassword = "demo";
  static constexpr const char* kServiceKey = "demo0service0key";  // 16 characters
  static constexpr const char* kBookDataKey = "demobookdata14";   // 14 characters
  // The link keys by type code (1..8, then 23), of the lengths the client takes.
  static const std::array<std::string, 9>& zkdlKeys();

  struct Link {
    std::string bookID;
    std::string name;
    std::string link;     // "zkdl://..."
    std::string fileURL;  // where its book file lies
  };

  // Installs the account and the files on the server.
  explicit DemoStore(TrunkServer& server);
  DemoStore(const DemoStore&) = delete;
  DemoStore& operator=(const DemoStore&) = delete;

  TrunkAccount& account() { return *account_; }
  const std::vector<Link>& links() const { return links_; }
  // The deployment file's JSON object: addresses, keys, link keys, store
  // host and the server's certificate as the CA file to trust.
  std::string deploymentJSON() const;
  bool writeDeployment(const std::string& path) const;

  // A download link of `plain` under the key of type code 1.
  static std::string encodeLink(const std::string& plain);

 private:
  TrunkServer& server_;
  std::unique_ptr<TrunkAccount> account_;
  std::vector<Link> links_;
};

}  // namespace trunkserver
