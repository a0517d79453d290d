#pragma once

#include <cstdint>

// Common face of the container readers. Deleting through the base is not
// supported, so its destructor is protected and not virtual.
class CEbookBookBase {
 public:
  enum { FORMAT_QX = 0, FORMAT_EXT = 1 };

  virtual int32_t GetFormat() const = 0;
  // The identification area of the header (header + 20).
  virtual const uint8_t* GetHeaderIdent() const = 0;
  // The extended area of the header.
  virtual const uint8_t* GetHeaderExt() const = 0;
  // The area after the extended one.
  virtual const uint8_t* GetHeaderExtNext() const = 0;

 protected:
  CEbookBookBase() = default;
  ~CEbookBookBase() = default;
  CEbookBookBase(const CEbookBookBase&) = default;
  CEbookBookBase& operator=(const CEbookBookBase&) = default;
};
