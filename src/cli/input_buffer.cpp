// SPDX-License-Identifier: MIT
#include "input_buffer.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace dravik::cli {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// A region up to this size takes small pages only.
constexpr std::size_t kHugeFrom = kHugePage;
// Up to this size the buffer comes from the heap, where a typical configuration's few kilobytes
// cost no system call of their own and mostly no page fault.
constexpr std::size_t kHeapUpTo = std::size_t{64} << 10;

std::uintptr_t AlignUp(std::uintptr_t value, std::size_t alignment) {
  return (value + alignment - 1) & ~static_cast<std::uintptr_t>(alignment - 1);
}

std::size_t PageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

// A fresh region of `length` bytes, a multiple of the page size. A region that may take huge
// pages starts on a huge-page boundary, where they can be had at all. Nothing is committed until
// it is touched.
char* Map(std::size_t length) {
  constexpr int kProtection = PROT_READ | PROT_WRITE;
  constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
  if (length <= kHugeFrom) {
    void* region = mmap(nullptr, length, kProtection, kFlags, -1, 0);
    return region == MAP_FAILED ? nullptr : static_cast<char*>(region);
  }
  if (length > std::numeric_limits<std::size_t>::max() - kHugePage) return nullptr;
  const std::size_t padded = length + kHugePage;
  void* region = mmap(nullptr, padded, kProtection, kFlags, -1, 0);
  if (region == MAP_FAILED) return nullptr;
  const auto begin = reinterpret_cast<std::uintptr_t>(region);
  const std::uintptr_t aligned = AlignUp(begin, kHugePage);
  if (aligned > begin) munmap(region, aligned - begin);
  const std::uintptr_t end = begin + padded;
  if (aligned + length < end) munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  return reinterpret_cast<char*>(aligned);
}

}  // namespace

InputBuffer::~InputBuffer() { Release(); }

InputBuffer::InputBuffer(InputBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      size_(std::exchange(other.size_, 0)),
      heap_(std::exchange(other.heap_, false)),
      advised_(std::exchange(other.advised_, false)) {}

InputBuffer& InputBuffer::operator=(InputBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    size_ = std::exchange(other.size_, 0);
    heap_ = std::exchange(other.heap_, false);
    advised_ = std::exchange(other.advised_, false);
  }
  return *this;
}

void InputBuffer::Release() {
  if (heap_) {
    std::free(data_);
  } else if (data_ != nullptr) {
    munmap(data_, capacity_);
  }
  data_ = nullptr;
  capacity_ = 0;
  size_ = 0;
  heap_ = false;
  advised_ = false;
}

bool InputBuffer::Grow(std::size_t capacity, bool advise) {
  if (capacity <= capacity_) return true;
  if ((data_ == nullptr || heap_) && capacity <= kHeapUpTo) {
    void* grown = std::realloc(data_, capacity);
    if (grown == nullptr) return false;
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
    heap_ = true;
    return true;
  }
  const std::size_t page = PageSize();
  if (capacity > std::numeric_limits<std::size_t>::max() - page) return false;
  capacity = AlignUp(capacity, page);
  char* grown = nullptr;
  if (data_ == nullptr || heap_) {
    grown = Map(capacity);
    if (grown == nullptr) return false;
    if (heap_) {
      // Out of the heap once: the few bytes held are copied.
      if (size_ > 0) std::memcpy(grown, data_, size_);
      std::free(data_);
      heap_ = false;
    }
  } else {
    void* moved = mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) return false;
    grown = static_cast<char*>(moved);
  }
  data_ = grown;
  capacity_ = capacity;
  if (advise) Advise();
  return true;
}

// The advice covers the whole region, never a part: a region split in two could no longer move
// whole as it grows. The pages already there stay as they are. Only a hint: without it, the pages
// are small.
void InputBuffer::Advise() {
  if (advised_ || capacity_ <= kHugeFrom) return;
  advised_ = true;
  static_cast<void>(madvise(data_, capacity_, MADV_HUGEPAGE));
}

void InputBuffer::SetSize(std::size_t size) {
  size_ = size;
  if (size > kHugeFrom) Advise();
}

bool InputBuffer::Assign(std::string_view bytes) {
  size_ = 0;
  if (!Reserve(bytes.empty() ? 1 : bytes.size())) return false;
  if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
  size_ = bytes.size();
  return true;
}

}  // namespace dravik::cli
