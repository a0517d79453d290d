#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace trunkserver {

// One request as the server saw it.
struct LoggedRequest {
  std::string page;                                         // path without the leading "/"
  std::string body;                                         // raw, as sent
  std::vector<std::pair<std::string, std::string>> fields;  // decoded, in order
};

// A fault for one call of a page.
struct Fault {
  enum Kind {
    ServerStatus,   // a status line with `status` (1000 or more) and `message`
    HttpStatus,     // HTTP `status` (403, 404, 500, 503 ...)
    Stall,          // nothing for `stallSeconds`, then a normal reply
    ShortBody,      // announces 100 bytes, sends 80, hangs up
    LoneLineFeeds,  // "0\nX\nY"
    NonUtf8,        // a status line and a value with bytes that are not UTF-8
    HtmlPage,       // an HTML page with status 200
  };
  Kind kind = ServerStatus;
  long long status = 0;
  std::string message;
  double stallSeconds = 0;
};

// HTTPS on 127.0.0.1 with a self-signed certificate it makes (trust
// certificatePath() to talk to it), plus a TLS listener that answers bytes
// that are not HTTP. Pages are POST handlers; a page without one answers 404.
class TrunkServer {
 public:
  using Handler = std::function<std::string(const LoggedRequest& request)>;

  TrunkServer();
  ~TrunkServer();
  TrunkServer(const TrunkServer&) = delete;
  TrunkServer& operator=(const TrunkServer&) = delete;

  bool isValid() const { return valid_; }
  const std::string& certificatePath() const { return certPath_; }
  // "https://127.0.0.1:<port>", without a trailing slash.
  std::string baseURL() const;
  // The listener that speaks TLS but not HTTP.
  std::string rawBaseURL() const;

  // The reply body of a page (200, text/plain).
  void setPage(const std::string& page, Handler handler);
  void setPageReply(const std::string& page, std::string body);
  // Faults answer the next calls of the page, one a call, before its handler.
  void scriptFault(const std::string& page, Fault fault);

  std::vector<LoggedRequest> requests() const;
  void clearRequests();

  // Splits a form body at "&" and "=" and percent-decodes the values.
  static std::vector<std::pair<std::string, std::string>> parseForm(const std::string& body);

 private:
  void handle(const std::string& page, const std::string& body, void* response);
  void runRawListener();
  // Waits up to `seconds` or until the server stops.
  void sleepUnlessStopped(double seconds);

  bool valid_ = false;
  std::string dir_, certPath_, keyPath_;
  std::unique_ptr<httplib::SSLServer> server_;
  int port_ = -1;
  std::thread thread_;
  int rawSocket_ = -1;
  int rawPort_ = -1;
  std::thread rawThread_;
  void* rawContext_ = nullptr;

  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::map<std::string, Handler> pages_;
  std::map<std::string, std::deque<Fault>> faults_;
  std::vector<LoggedRequest> log_;
};

}  // namespace trunkserver
