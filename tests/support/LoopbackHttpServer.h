#pragma once

// An HTTP server on 127.0.0.1 with its own thread, serving scripted
// resources: bodies (ranges answered 206 by httplib), statuses, delays,
// bodies cut short or sent without a length, endless trickles, ranges
// answered with the whole entity, and a log of what was asked.

#include <httplib.h>

#include <QString>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct LoopbackResource {
  std::string body;
  int status = 200;
  int delayMs = 0;
  bool ignoreRange = false;  // a range is answered 200 with the whole entity
  bool noLength = false;     // chunked, no Content-Length
  long long cutAfter = -1;   // the connection drops after this many bytes
  size_t trickleBytes = 0;   // > 0: an endless body without a length, this many bytes
  int trickleEveryMs = 0;    // every this many milliseconds
  std::string contentDisposition;

  static LoopbackResource of(std::string body) {
    LoopbackResource r;
    r.body = std::move(body);
    return r;
  }
  LoopbackResource withStatus(int s) const { auto r = *this; r.status = s; return r; }
  LoopbackResource withDelay(int ms) const { auto r = *this; r.delayMs = ms; return r; }
  LoopbackResource ignoringRanges() const { auto r = *this; r.ignoreRange = true; return r; }
  LoopbackResource withoutLength() const { auto r = *this; r.noLength = true; return r; }
  LoopbackResource cutAt(long long n) const { auto r = *this; r.cutAfter = n; return r; }
  // Never ends: the client has to give up.
  LoopbackResource trickling(size_t bytes, int everyMs) const {
    auto r = *this;
    r.trickleBytes = bytes;
    r.trickleEveryMs = everyMs;
    return r;
  }
};

struct LoopbackRequest {
  std::string path;
  std::string range;  // the Range header, or empty
};

class LoopbackHttpServer {
 public:
  LoopbackHttpServer() : server_(std::make_unique<httplib::Server>()) {
    server_->set_keep_alive_max_count(1);
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] {
      server_->listen_after_bind();
      ended_ = true;
    });
  }
  ~LoopbackHttpServer() {
    stopping_ = true;
    while (!server_->is_running() && !ended_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_->stop();
    thread_.join();
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  QUrl url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path)); }

  // Resources for one path; each request takes the next, the last repeats.
  void serve(const std::string& path, std::vector<LoopbackResource> answers) {
    Script script;
    for (auto& a : answers) script.answers.push_back(std::make_shared<const LoopbackResource>(std::move(a)));
    std::lock_guard lock(mutex_);
    resources_[path] = std::move(script);
  }
  void serve(const std::string& path, LoopbackResource answer) { serve(path, std::vector{std::move(answer)}); }
  // A delay for every answer from now on.
  void setDelayMs(int ms) { delayMs_ = ms; }

  std::vector<LoopbackRequest> log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  void clearLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
  }
  int maxConcurrent() const { return maxConcurrent_; }

 private:
  void answer(const httplib::Request& req, httplib::Response& res) {
    // Ranges are answered below, as scripted; httplib would answer them again.
    const_cast<httplib::Request&>(req).ranges.clear();
    const int now = ++concurrent_;
    for (int seen = maxConcurrent_; now > seen && !maxConcurrent_.compare_exchange_weak(seen, now);) {
    }
    // Shared, not copied: books of hundreds of megabytes are served.
    std::shared_ptr<const LoopbackResource> resource;
    {
      std::lock_guard lock(mutex_);
      log_.push_back({req.path, req.get_header_value("Range")});
      auto it = resources_.find(req.path);
      if (it != resources_.end() && !it->second.answers.empty()) {
        auto& [answers, next] = it->second;
        resource = answers[std::min(next, answers.size() - 1)];
        ++next;
      }
    }
    const bool found = resource != nullptr;
    static const LoopbackResource none;
    const LoopbackResource& r = found ? *resource : none;
    const int delay = r.delayMs + delayMs_;
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    if (!found) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    } else if (r.status != 200) {
      res.status = r.status;
      res.set_content("refused", "text/plain");
    } else {
      if (!r.contentDisposition.empty()) res.set_header("Content-Disposition", r.contentDisposition);
      const std::shared_ptr<const std::string> body(resource, &resource->body);
      if (r.trickleBytes > 0) {
        const size_t n = r.trickleBytes;
        const int every = r.trickleEveryMs;
        res.set_chunked_content_provider("application/octet-stream", [this, n, every](size_t, httplib::DataSink& sink) {
          if (stopping_) return false;
          if (every > 0) std::this_thread::sleep_for(std::chrono::milliseconds(every));
          const std::string chunk(n, 'x');
          return sink.write(chunk.data(), chunk.size());
        });
      } else if (r.noLength || (r.ignoreRange && req.has_header("Range"))) {
        res.set_chunked_content_provider("application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
          if (offset < body->size())
            sink.write(body->data() + offset, std::min<size_t>(65536, body->size() - offset));
          else
            sink.done();
          return true;
        });
      } else if (r.cutAfter >= 0) {
        const size_t cut = size_t(r.cutAfter);
        res.set_content_provider(body->size(), "application/octet-stream",
                                 [body, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset >= cut) return false;
                                   return sink.write(body->data() + offset, std::min(cut, body->size()) - offset);
                                 });
      } else if (auto range = parseRange(req.get_header_value("Range"), body->size())) {
        // Answered here: a range reaching past the end is cut to the end.
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                            std::to_string(range->second) + "/" + std::to_string(body->size()));
        res.set_content(body->substr(range->first, range->second - range->first + 1), "application/octet-stream");
      } else {
        res.set_content(*body, "application/octet-stream");
      }
    }
    --concurrent_;
  }

  // "bytes=a-b" within an entity of `size` bytes, b cut to the end.
  static std::optional<std::pair<size_t, size_t>> parseRange(const std::string& value, size_t size) {
    unsigned long long first = 0, last = 0;
    if (std::sscanf(value.c_str(), "bytes=%llu-%llu", &first, &last) != 2 || first > last || first >= size)
      return std::nullopt;
    return std::pair<size_t, size_t>(size_t(first), std::min<size_t>(size_t(last), size - 1));
  }

  struct Script {
    std::vector<std::shared_ptr<const LoopbackResource>> answers;
    size_t next = 0;
  };
  std::unique_ptr<httplib::Server> server_;
  int port_ = -1;
  std::thread thread_;
  std::atomic<bool> ended_{false};
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::map<std::string, Script> resources_;
  std::vector<LoopbackRequest> log_;
  std::atomic<int> delayMs_{0};
  std::atomic<int> concurrent_{0};
  std::atomic<int> maxConcurrent_{0};
};

}  // namespace testsupport
