#include "tools/trunkserver/TrunkServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "tools/trunkserver/TrunkReplies.h"

namespace trunkserver {

namespace {

bool writeSelfSignedCertificate(const std::string& certPath, const std::string& keyPath) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  bool ok = key && cert;
  if (ok) {
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    ok = san && X509_add_ext(cert, san, -1) == 1;
    X509_EXTENSION_free(san);
    ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
  }
  if (ok) {
    FILE* f = std::fopen(certPath.c_str(), "w");
    ok = f && PEM_write_X509(f, cert) == 1;
    if (f) std::fclose(f);
  }
  if (ok) {
    FILE* f = std::fopen(keyPath.c_str(), "w");
    ok = f && PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (f) std::fclose(f);
  }
  X509_free(cert);
  EVP_PKEY_free(key);
  return ok;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// "bytes=first-last" or "bytes=first-": the one range the clients ask for.
bool parseRange(const std::string& header, long long size, long long* first, long long* last) {
  if (header.rfind("bytes=", 0) != 0) return false;
  const std::string spec = header.substr(6);
  const size_t dash = spec.find('-');
  if (dash == std::string::npos || dash == 0 || spec.find(',') != std::string::npos) return false;
  char* end = nullptr;
  const long long a = std::strtoll(spec.c_str(), &end, 10);
  if (end != spec.c_str() + dash || a < 0) return false;
  long long b = size - 1;
  if (dash + 1 < spec.size()) {
    b = std::strtoll(spec.c_str() + dash + 1, &end, 10);
    if (*end != '\0' || b < a) return false;
  }
  *first = a;
  *last = std::min(b, size - 1);
  return true;
}

// An HTTP date a second apart for each version of the files.
std::string httpDate(long long version) {
  const std::time_t t = std::time_t(1767225600 + version);  // 2026-01-01 on
  std::tm tm{};
  gmtime_r(&t, &tm);
  char out[64];
  std::strftime(out, sizeof out, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> TrunkServer::parseForm(const std::string& body) {
  std::vector<std::pair<std::string, std::string>> fields;
  size_t start = 0;
  while (start <= body.size() && !body.empty()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string part = body.substr(start, end - start);
    const size_t eq = part.find('=');
    if (eq == std::string::npos)
      fields.emplace_back(part, std::string());
    else
      fields.emplace_back(part.substr(0, eq), percentDecode(part.substr(eq + 1)));
    start = end + 1;
  }
  return fields;
}

TrunkServer::TrunkServer(int port) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zk-trunkserver-XXXXXX";
  if (!mkdtemp(pattern.data())) return;
  dir_ = pattern;
  certPath_ = dir_ + "/cert.pem";
  keyPath_ = dir_ + "/key.pem";
  if (!writeSelfSignedCertificate(certPath_, keyPath_)) return;

  server_ = std::make_unique<httplib::SSLServer>(certPath_.c_str(), keyPath_.c_str());
  if (!server_->is_valid()) return;
  // One request per connection, so stopping never waits on idle keep-alives.
  server_->set_keep_alive_max_count(1);
  server_->Post(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
    handle(req.matches[1], req.body, &res);
  });
  server_->Get(R"(/(.*))",
               [this](const httplib::Request& req, httplib::Response& res) { handleGet(&req, &res); });
  server_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) res.set_content("not found", "text/plain");
  });
  if (port > 0)
    port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
  else
    port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return;
  thread_ = std::thread([this] { server_->listen_after_bind(); });

  // The listener of bytes that are not HTTP.
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx || SSL_CTX_use_certificate_file(ctx, certPath_.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, keyPath_.c_str(), SSL_FILETYPE_PEM) != 1) {
    SSL_CTX_free(ctx);
    return;
  }
  rawContext_ = ctx;
  rawSocket_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (rawSocket_ < 0 || ::bind(rawSocket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(rawSocket_, 8) != 0 ||
      ::getsockname(rawSocket_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    return;
  rawPort_ = ntohs(addr.sin_port);
  rawThread_ = std::thread([this] { runRawListener(); });
  valid_ = true;
}

TrunkServer::~TrunkServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  if (thread_.joinable()) {
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_->stop();
    thread_.join();
  }
  if (rawThread_.joinable()) rawThread_.join();
  if (rawSocket_ >= 0) ::close(rawSocket_);
  SSL_CTX_free(static_cast<SSL_CTX*>(rawContext_));
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

std::string TrunkServer::baseURL() const {
  return "https://127.0.0.1:" + std::to_string(port_);
}
std::string TrunkServer::rawBaseURL() const {
  return "https://127.0.0.1:" + std::to_string(rawPort_);
}

void TrunkServer::setPage(const std::string& page, Handler handler) {
  std::lock_guard lock(mutex_);
  pages_[page] = std::move(handler);
}

void TrunkServer::setPageReply(const std::string& page, std::string body) {
  setPage(page, [body = std::move(body)](const LoggedRequest&) { return body; });
}

void TrunkServer::setFile(const std::string& path, std::string bytes) {
  std::lock_guard lock(mutex_);
  if (bytes.empty()) {
    files_.erase(path);
    return;
  }
  files_[path] = ServedFile{std::make_shared<const std::string>(std::move(bytes)), nextVersion_++};
}

std::string TrunkServer::file(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(path);
  return it == files_.end() ? std::string() : *it->second.bytes;
}

void TrunkServer::setGetPage(const std::string& path,
                             std::function<std::string(const std::string&)> handler) {
  std::lock_guard lock(mutex_);
  getPages_[path] = std::move(handler);
}

void TrunkServer::scriptFileFault(const std::string& path, FileFault fault) {
  std::lock_guard lock(mutex_);
  fileFaults_[path].push_back(std::move(fault));
}

void TrunkServer::setPace(long long bytesPerSecond) {
  std::lock_guard lock(mutex_);
  pace_ = std::max(0LL, bytesPerSecond);
}

std::vector<FileRequest> TrunkServer::fileRequests() const {
  std::lock_guard lock(mutex_);
  return fileLog_;
}

void TrunkServer::handleGet(const void* request, void* response) {
  // The server's own range handling would cut every answer to the asked
  // range, a 200 to a stale If-Range too: this handler answers ranges itself.
  auto& req = const_cast<httplib::Request&>(*static_cast<const httplib::Request*>(request));
  req.ranges.clear();
  auto& res = *static_cast<httplib::Response*>(response);
  const std::string path = "/" + std::string(req.matches[1]);
  FileRequest logged{req.target, req.get_header_value("Range"), req.get_header_value("If-Range"), 200};
  std::function<std::string(const std::string&)> page;
  ServedFile served;
  bool faulted = false;
  FileFault fault;
  long long pace = 0;
  {
    std::lock_guard lock(mutex_);
    pace = pace_;
    if (auto it = getPages_.find(path); it != getPages_.end()) page = it->second;
    if (auto it = files_.find(path); it != files_.end()) served = it->second;
    if (auto it = fileFaults_.find(path); it != fileFaults_.end() && !it->second.empty()) {
      if (it->second.front().after > 0) {
        --it->second.front().after;
      } else {
        fault = it->second.front();
        it->second.pop_front();
        faulted = true;
      }
    }
  }
  auto finish = [&](int status) {
    logged.status = status;
    std::lock_guard lock(mutex_);
    fileLog_.push_back(logged);
  };
  if (page) {
    std::string query;
    if (const size_t q = req.target.find('?'); q != std::string::npos) query = req.target.substr(q + 1);
    res.set_content(page(query), "application/octet-stream");
    return finish(200);
  }
  if (!served.bytes) {
    res.status = 404;
    res.set_content("not found", "text/plain");
    return finish(404);
  }
  if (faulted && fault.kind == FileFault::HttpStatus) {
    res.status = fault.status;
    res.set_content("error", "text/plain");
    return finish(fault.status);
  }
  const auto bytes = served.bytes;
  const long long size = static_cast<long long>(bytes->size());
  const std::string etag = "\"v" + std::to_string(served.version) + "-" + std::to_string(size) + "\"";
  const std::string modified = httpDate(served.version);
  res.set_header("ETag", etag);
  res.set_header("Last-Modified", modified);
  res.set_header("Accept-Ranges", "bytes");
  long long first = 0, last = size - 1;
  int status = 200;
  if (!logged.range.empty() &&
      (logged.ifRange.empty() || logged.ifRange == etag || logged.ifRange == modified)) {
    if (!parseRange(logged.range, size, &first, &last) || first >= size) {
      res.status = 416;
      res.set_header("Content-Range", "bytes */" + std::to_string(size));
      res.set_content("", "text/plain");
      return finish(416);
    }
    status = 206;
    if (faulted && fault.kind == FileFault::ShortRange && last > first)
      last = first + (last - first + 1) / 2 - 1;
    res.set_header("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                        std::to_string(size));
  }
  res.status = status;
  const size_t length = static_cast<size_t>(last - first + 1);
  const size_t dropAt = faulted && fault.kind == FileFault::Drop ? length / 2 : length;
  res.set_content_provider(
      length, "application/octet-stream",
      [this, bytes, first, dropAt, pace](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset >= dropAt) return false;
        const size_t n = std::min<size_t>(dropAt - offset, 16384);
        if (pace > 0) sleepUnlessStopped(double(n) / double(pace));
        return sink.write(bytes->data() + first + static_cast<long long>(offset), n);
      });
  if (faulted && fault.kind == FileFault::ChangeAfter) {
    std::lock_guard lock(mutex_);
    files_[path] = ServedFile{std::make_shared<const std::string>(fault.replacement), nextVersion_++};
  }
  finish(status);
}

void TrunkServer::scriptFault(const std::string& page, Fault fault) {
  std::lock_guard lock(mutex_);
  faults_[page].push_back(std::move(fault));
}

std::vector<LoggedRequest> TrunkServer::requests() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void TrunkServer::clearRequests() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

void TrunkServer::sleepUnlessStopped(double seconds) {
  std::unique_lock lock(mutex_);
  stopped_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
}

void TrunkServer::handle(const std::string& page, const std::string& body, void* response) {
  auto& res = *static_cast<httplib::Response*>(response);
  LoggedRequest request{page, body, parseForm(body)};
  Handler handler;
  bool faulted = false;
  Fault fault;
  {
    std::lock_guard lock(mutex_);
    log_.push_back(request);
    if (auto it = pages_.find(page); it != pages_.end()) handler = it->second;
    if (auto it = faults_.find(page); it != faults_.end() && !it->second.empty()) {
      fault = it->second.front();
      it->second.pop_front();
      faulted = true;
    }
  }
  if (faulted) {
    switch (fault.kind) {
      case Fault::ServerStatus:
        res.set_content(statusLine(fault.status, fault.message), "text/plain");
        return;
      case Fault::HttpStatus:
        res.status = static_cast<int>(fault.status);
        res.set_content("error", "text/plain");
        return;
      case Fault::Stall:
        sleepUnlessStopped(fault.stallSeconds);
        break;
      case Fault::ShortBody:
        res.set_content_provider(100, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
          if (offset == 0) return sink.write(std::string(80, '0').data(), 80);
          return false;  // hangs up 20 bytes early
        });
        return;
      case Fault::LoneLineFeeds:
        res.set_content("0\nX\nY", "text/plain");
        return;
      case Fault::NonUtf8:
        res.set_content("0\r\n\xff\xfe\x80", "text/plain");
        return;
      case Fault::HtmlPage:
        res.set_content("<html>\r\n<body>Please sign in to the network</body>\r\n</html>\r\n", "text/html");
        return;
    }
  }
  if (!handler) {
    res.status = 404;
    res.set_content("not found", "text/plain");
    return;
  }
  res.set_content(handler(request), "text/plain");
}

void TrunkServer::runRawListener() {
  auto* ctx = static_cast<SSL_CTX*>(rawContext_);
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    pollfd pfd{rawSocket_, POLLIN, 0};
    if (::poll(&pfd, 1, 50) <= 0) continue;
    const int client = ::accept(rawSocket_, nullptr, nullptr);
    if (client < 0) continue;
    timeval timeout{2, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, client);
    if (SSL_accept(ssl) == 1) {
      char buffer[4096];
      (void)SSL_read(ssl, buffer, sizeof buffer);
      static const char kGarbage[] = "\x01\x02 this is not HTTP \xff\r\n\r\n";
      (void)SSL_write(ssl, kGarbage, sizeof kGarbage - 1);
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    ::close(client);
  }
}

}  // namespace trunkserver
