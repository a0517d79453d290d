#include "zknqxlib/ebook/CEbookBuffer.h"

#include <cstring>
#include <utility>

#include "zknqxlib/gnu/ebook_runtime_add.h"

CEbookBuffer::CEbookBuffer(uint32_t n) { Resize(n); }

CEbookBuffer::CEbookBuffer(const CEbookBuffer& other) {
  if (other.m_capacity) {
    m_data = AllocBytes(other.m_capacity);
    std::memset(m_data, 0, other.m_capacity);
    m_capacity = other.m_capacity;
    m_size = other.m_size;
    if (m_size) std::memcpy(m_data, other.m_data, m_size);
  }
}

CEbookBuffer::CEbookBuffer(CEbookBuffer&& other) noexcept
    : m_capacity(std::exchange(other.m_capacity, 0)),
      m_size(std::exchange(other.m_size, 0)),
      m_data(std::exchange(other.m_data, nullptr)) {}

CEbookBuffer& CEbookBuffer::operator=(const CEbookBuffer& other) {
  if (this != &other) Assign(other.m_data, other.m_size);
  return *this;
}

CEbookBuffer& CEbookBuffer::operator=(CEbookBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    m_capacity = std::exchange(other.m_capacity, 0);
    m_size = std::exchange(other.m_size, 0);
    m_data = std::exchange(other.m_data, nullptr);
  }
  return *this;
}

CEbookBuffer::~CEbookBuffer() { Release(); }

void CEbookBuffer::Resize(uint32_t n) {
  if (m_data && m_capacity > n) {
    m_size = n;
    std::memset(m_data, 0, m_capacity);
    return;
  }
  Release();
  if (n) {
    m_data = AllocBytes(n);
    std::memset(m_data, 0, n);
  }
  m_capacity = n;
  m_size = n;
}

void CEbookBuffer::Assign(const uint8_t* data, uint32_t n) {
  if (data && m_data && data >= m_data && data < m_data + m_capacity) {
    CEbookBuffer copy;
    copy.Assign(data, n);
    *this = std::move(copy);
    return;
  }
  Resize(n);
  if (n && data) std::memcpy(m_data, data, n);
}

void CEbookBuffer::Release() {
  FreeBytes(m_data);
  m_data = nullptr;
  m_capacity = 0;
  m_size = 0;
}
