#pragma once

#include <cstdint>
#include <vector>

// The library's owned byte buffer. Resizing to a smaller length keeps the
// storage and zero-fills all of it; a larger length replaces it.
class CEbookBuffer {
 public:
  CEbookBuffer() = default;
  explicit CEbookBuffer(uint32_t n);
  CEbookBuffer(const CEbookBuffer& other);
  CEbookBuffer(CEbookBuffer&& other) noexcept;
  CEbookBuffer& operator=(const CEbookBuffer& other);
  CEbookBuffer& operator=(CEbookBuffer&& other) noexcept;
  ~CEbookBuffer();

  void Resize(uint32_t n);
  // Resizes to n and copies n bytes from data (which may lie inside this buffer's own storage).
  void Assign(const uint8_t* data, uint32_t n);
  void Release();

  uint8_t* GetData() { return m_data; }
  const uint8_t* GetData() const { return m_data; }
  uint32_t GetSize() const { return m_size; }
  uint32_t GetCapacity() const { return m_capacity; }
  bool IsEmpty() const { return m_size == 0; }

 private:
  uint32_t m_capacity = 0;
  uint32_t m_size = 0;
  uint8_t* m_data = nullptr;
};

// A list of buffers; each element releases its data when the list is cleared or destroyed.
using CEbookBufferList = std::vector<CEbookBuffer>;
