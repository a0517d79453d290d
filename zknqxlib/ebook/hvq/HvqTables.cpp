#include "zknqxlib/ebook/hvq/HvqTables.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace {

uint64_t nextRandom(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Zero-mean random block with coefficients of up to +-amplitude (16.16 fixed point).
void fillBlock(int32_t* block, uint64_t& state, int32_t amplitude) {
  int64_t sum = 0;
  for (int k = 0; k < 16; ++k) {
    block[k] = int32_t(int64_t(nextRandom(state) % (2 * uint64_t(amplitude) + 1)) - amplitude);
    sum += block[k];
  }
  const int32_t mean = int32_t(sum / 16);
  for (int k = 0; k < 16; ++k) block[k] -= mean;
}

void setPrefix(int32_t* block, int32_t a, int32_t b, int32_t c, int32_t d) {
  block[0] = a;
  block[1] = b;
  block[2] = c;
  block[3] = d;
}

std::unique_ptr<HvqTables> makeBuiltinTables() {
  auto tables = std::make_unique<HvqTables>();
  uint64_t state = 0x48565154ull;  // fixed seed: the tables are part of the format the project writes
  for (auto& block : tables->codebook) fillBlock(block, state, 64 << 16);
  for (auto& block : tables->pattern) fillBlock(block, state, 16 << 16);
  // The known leading rows are kept as they are.
  setPrefix(tables->codebook[0], 5520565, 2072284, 613396, -182361);
  setPrefix(tables->codebook[kHvqCodebookBlocks - 1], 1159846, -1500733, -2165879, -1500733);
  setPrefix(tables->pattern[0], 469401, -605847, -123469, -150929);
  const int32_t scales[kHvqPatternScales] = {13076, 18169, 25246, 35079, 48742, 67727, 94107, 130761};
  for (int i = 0; i < kHvqPatternScales; ++i) tables->patternScale[i] = scales[i];
  return tables;
}

int32_t readBe32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}

}  // namespace

const std::array<int32_t, kHvqScaleEntries>& HvqScaleTable() {
  static const std::array<int32_t, kHvqScaleEntries> table = [] {
    std::array<int32_t, kHvqScaleEntries> t{};
    // Single precision throughout: in double, entry 99 comes out one lower.
    const float logThousand = std::log(1000.0f);
    for (int k = 0; k < kHvqScaleEntries; ++k) {
      const float e = std::exp(float(k) / 127.0f * logThousand);
      t[k] = int32_t(655.36f * e);
    }
    return t;
  }();
  return table;
}

const HvqTables& HvqBuiltinTables() {
  static const std::unique_ptr<HvqTables> tables = makeBuiltinTables();
  return *tables;
}

bool HvqLoadTables(const uint8_t* data, size_t size, HvqTables& tables) {
  if (data == nullptr || size != kHvqTableFileSize) return false;
  const uint8_t* p = data;
  for (auto& block : tables.codebook)
    for (int32_t& v : block) v = readBe32(p), p += 4;
  for (int32_t& v : tables.patternScale) v = readBe32(p), p += 4;
  for (auto& block : tables.pattern)
    for (int32_t& v : block) v = readBe32(p), p += 4;
  return true;
}

namespace {
std::mutex g_defaultLock;
std::shared_ptr<const HvqTables> g_default;
}  // namespace

std::shared_ptr<const HvqTables> HvqDefaultTables() {
  {
    std::lock_guard<std::mutex> lock(g_defaultLock);
    if (g_default) return g_default;
  }
  // The built-in tables live for the whole process; the pointer does not own them.
  return std::shared_ptr<const HvqTables>(std::shared_ptr<const HvqTables>(), &HvqBuiltinTables());
}

void HvqSetDefaultTables(std::shared_ptr<const HvqTables> tables) {
  std::shared_ptr<const HvqTables> previous;
  std::lock_guard<std::mutex> lock(g_defaultLock);
  previous = std::move(g_default);
  g_default = std::move(tables);
}

bool HvqInstallTableFile(const char* path) {
  if (!path) return false;
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::vector<uint8_t> data(kHvqTableFileSize + 1);
  const size_t n = std::fread(data.data(), 1, data.size(), file);
  std::fclose(file);
  auto tables = std::make_shared<HvqTables>();
  if (!HvqLoadTables(data.data(), n, *tables)) return false;
  HvqSetDefaultTables(std::move(tables));
  return true;
}
