#pragma once

// Constant tables of the HVQ page-image codec.
//
// The scale table is computed. The basis codebook and the pattern table are
// data: the library carries its own set (generated, deterministic), which is
// what the project's encoder and tests use. Pages encoded against other tables
// decode without error but do not look right; such tables can be loaded from
// a table file instead (HvqLoadTables).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

constexpr int kHvqCodebookBlocks = 4096;
constexpr int kHvqPatternScales = 8;
constexpr int kHvqPatterns = 32;
constexpr int kHvqScaleEntries = 128;

struct HvqTables {
  // Coefficients are fixed point with 16 fraction bits.
  int32_t codebook[kHvqCodebookBlocks][16];
  int32_t patternScale[kHvqPatternScales];
  int32_t pattern[kHvqPatterns][16];
};

// Size of a table file: codebook, pattern scales and patterns, in that order,
// as big-endian signed 32-bit numbers.
constexpr size_t kHvqTableFileSize = (size_t(kHvqCodebookBlocks) * 16 + kHvqPatternScales + kHvqPatterns * 16) * 4;

// The 128 basis scales, built once on first use (thread-safe).
const std::array<int32_t, kHvqScaleEntries>& HvqScaleTable();

// The library's own codebook and pattern table, built once on first use.
const HvqTables& HvqBuiltinTables();

// Reads a table file of kHvqTableFileSize bytes; false when the size differs.
bool HvqLoadTables(const uint8_t* data, size_t size, HvqTables& tables);

// The tables that decoding uses when it is given none: the library's own
// unless a table file has been installed. Thread-safe; a decode keeps the
// tables it started with.
std::shared_ptr<const HvqTables> HvqDefaultTables();
// Installs tables for all later decodes; null goes back to the library's own.
void HvqSetDefaultTables(std::shared_ptr<const HvqTables> tables);
// Reads a table file from disk and installs it; false (nothing changed) when
// the file cannot be read or has the wrong size.
bool HvqInstallTableFile(const char* path);
