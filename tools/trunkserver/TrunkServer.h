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

// A fault for one GET of a served file.
struct FileFault {
  enum Kind {
    Drop,         // announces the whole answer, sends half of it, hangs up
    HttpStatus,   // HTTP `status` instead of the file
    ShortRange,   // a range answered 206 with only its first half
    ChangeAfter,  // answered as usual, then the file becomes `replacement`
  };
  Kind kind = Drop;
  int status = 500;
  std::string replacement;
  int after = 0;  // GETs of the file answered as usual first
};

// One GET as the server answered it.
struct FileRequest {
  std::string path;     // with the query
  std::string range;    // the Range header, or empty
  std::string ifRange;  // the If-Range header, or empty
  int status = 0;
};

// HTTPS on 127.0.0.1 with a self-signed certificate it makes (trust
// certificatePath() to talk to it), plus a TLS listener that answers bytes
// that are not HTTP. Pages are POST handlers; a page without one answers 404.
// Files are GET resources, whole or by one byte range, with a strong ETag
// and a Last-Modified date that change whenever the file does, and If-Range
// honoured: a range whose validator no longer matches gets the whole file.
class TrunkServer {
 public:
  using Handler = std::function<std::string(const LoggedRequest& request)>;

  // `port` 0: any free port.
  explicit TrunkServer(int port = 0);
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

  // GET `path` (no query) answers these bytes; empty bytes remove the file.
  void setFile(const std::string& path, std::string bytes);
  std::string file(const std::string& path) const;
  // GET `path` answers the handler's bytes for the request's query text.
  void setGetPage(const std::string& path, std::function<std::string(const std::string& query)> handler);
  // Faults answer the next GETs of the file, one a request.
  void scriptFileFault(const std::string& path, FileFault fault);
  // Files are sent at no more than this many bytes a second (0: at once).
  void setPace(long long bytesPerSecond);
  std::vector<FileRequest> fileRequests() const;
  int port() const { return port_; }

  std::vector<LoggedRequest> requests() const;
  void clearRequests();

  // Splits a form body at "&" and "=" and percent-decodes the values.
  static std::vector<std::pair<std::string, std::string>> parseForm(const std::string& body);

 private:
  void handle(const std::string& page, const std::string& body, void* response);
  void handleGet(const void* request, void* response);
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
  struct ServedFile {
    std::shared_ptr<const std::string> bytes;
    long long version = 0;
  };
  std::map<std::string, ServedFile> files_;
  long long nextVersion_ = 1;
  std::map<std::string, std::function<std::string(const std::string&)>> getPages_;
  std::map<std::string, std::deque<FileFault>> fileFaults_;
  std::vector<FileRequest> fileLog_;
  long long pace_ = 0;
};

}  // namespace trunkserver
