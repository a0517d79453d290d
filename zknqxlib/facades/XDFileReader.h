#pragma once

#include <memory>
#include <mutex>

class Reader;

// Holds the current contents reader for the engine's stream callbacks. It
// owns the reader, so a reader set here outlives every use by the engine
// until the next one is set.
class XDFileReader {
 public:
  static XDFileReader& getInstance();

  std::shared_ptr<Reader> reader() const;
  void setReader(std::shared_ptr<Reader> reader);

 private:
  XDFileReader() = default;
  mutable std::mutex mutex_;
  std::shared_ptr<Reader> reader_;
};
