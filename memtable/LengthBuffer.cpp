// memtable/LengthBuffer.cpp
#include "memtable/LengthBuffer.h"

#include <cstddef>
#include <cstring>

#include "memtable/MemTableErrors.h"
#include "platform/rtl/Memory.h"

namespace {

void StoreLength(Byte* buffer, Integer length) {
  const auto n = static_cast<std::uint32_t>(length);
  buffer[0] = static_cast<Byte>(n);
  buffer[1] = static_cast<Byte>(n >> 8);
  buffer[2] = static_cast<Byte>(n >> 16);
  buffer[3] = static_cast<Byte>(n >> 24);
}

// A buffer of `length` bytes, left as they were, after its stored length.
Byte* NewBuffer(Integer length) {
  if (length < 0) throw ERangeError(SvomInvalidArgument);
  auto* buffer = static_cast<Byte*>(TakeSmallBytes(static_cast<std::size_t>(length) + 4));
  StoreLength(buffer, length);
  return buffer;
}

}  // namespace

// Buffers come from the small byte lists (platform/rtl/Memory.h): a table of
// a million rows holds several million of them, mostly a few dozen bytes,
// and the heap would add a header and round each to 16 bytes. The stored
// length gives the size to give back.
Byte* AllocLengthBuffer(Integer length) {
  Byte* buffer = NewBuffer(length);
  std::memset(LengthBufferData(buffer), 0, static_cast<std::size_t>(length));
  return buffer;
}

Byte* MakeLengthBuffer(const void* data, Integer length) {
  Byte* buffer = NewBuffer(length);
  if (length > 0) std::memcpy(LengthBufferData(buffer), data, static_cast<std::size_t>(length));
  return buffer;
}

Byte* DuplicateLengthBuffer(const Byte* buffer) {
  if (buffer == nullptr) return nullptr;
  return MakeLengthBuffer(LengthBufferData(buffer), LengthBufferSize(buffer));
}

void FreeLengthBuffer(Byte* buffer) {
  if (buffer == nullptr) return;
  GiveSmallBytes(buffer, static_cast<std::size_t>(LengthBufferSize(buffer)) + 4);
}

Integer LengthBufferSize(const Byte* buffer) {
  const std::uint32_t n = std::uint32_t(buffer[0]) | (std::uint32_t(buffer[1]) << 8) |
                          (std::uint32_t(buffer[2]) << 16) | (std::uint32_t(buffer[3]) << 24);
  return static_cast<Integer>(n);
}
