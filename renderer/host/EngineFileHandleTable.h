// The engine's process-wide table of 80 file slots (handles 1 to 80, 0 =
// none): plain files, and the container streams of ".zknx" paths.
#pragma once

#include <QString>
#include <cstdint>
#include <cstdio>

struct XDFileStream;

class EngineFileHandleTable {
 public:
  enum Kind : int32_t { Free = 0, PlainFile = 1, ContainerStream = 2 };
  static constexpr int32_t kSlots = 80;

  static EngineFileHandleTable& shared();

  static bool valid(int32_t handle) { return handle >= 1 && handle <= kSlots; }
  bool inUse(int32_t handle) const { return valid(handle) && slots_[handle].kind != Free; }
  // The lowest free slot, or 0.
  int32_t firstFree() const;
  // The handle of the slot taken, or 0 when all are in use.
  int32_t claim(void* object, Kind kind);
  void clear(int32_t handle);
  void* object(int32_t handle) const { return inUse(handle) ? slots_[handle].object : nullptr; }
  Kind kind(int32_t handle) const { return valid(handle) ? slots_[handle].kind : Free; }
  int32_t openCount() const;

 private:
  struct Slot {
    void* object = nullptr;
    Kind kind = Free;
  };
  Slot slots_[kSlots + 1];
};

// 1 when the text after the path's last "." is "zknx", ignoring ASCII case.
int32_t xsw_path_is_zknx(const QString& path);
