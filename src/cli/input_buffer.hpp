// SPDX-License-Identifier: MIT
// Memory for a whole input, held by whoever reads it.
#pragma once

#include <cstddef>
#include <string_view>

namespace dravik::cli {

// Anonymous pages of the process's own (the heap's, for a few kilobytes): nothing another process
// does can change them, and they are never filled before the input is put in. Past 2 MiB the
// region asks for huge pages, so a large input pays a page fault per 2 MiB rather than per 4 KiB;
// a small one never pays for clearing a huge page it would barely use. Growing moves the pages,
// not the bytes.
class InputBuffer {
 public:
  InputBuffer() = default;
  ~InputBuffer();
  InputBuffer(InputBuffer&& other) noexcept;
  InputBuffer& operator=(InputBuffer&& other) noexcept;
  InputBuffer(const InputBuffer&) = delete;
  InputBuffer& operator=(const InputBuffer&) = delete;

  // Room for `capacity` bytes in all, the bytes held kept; false when the memory cannot be had,
  // and the buffer is then as it was. Never shrinks.
  bool Reserve(std::size_t capacity) { return Grow(capacity, true); }
  // The same for room that may stay mostly unused (an input of unknown size): its huge pages wait
  // until SetSize tells that the small ones are full.
  bool ReserveAddressSpace(std::size_t capacity) { return Grow(capacity, false); }
  // Replaces what is held with a copy of `bytes`; false when the memory cannot be had.
  bool Assign(std::string_view bytes);

  // Where the caller writes up to capacity() bytes; SetSize then says how many are held.
  char* data() const { return data_; }
  std::size_t capacity() const { return capacity_; }
  std::size_t size() const { return size_; }
  void SetSize(std::size_t size);

  std::string_view view() const { return {data_, size_}; }

 private:
  bool Grow(std::size_t capacity, bool advise);
  void Advise();
  void Release();

  char* data_ = nullptr;
  std::size_t capacity_ = 0;  // of a mapping, a multiple of the page size
  std::size_t size_ = 0;
  bool heap_ = false;     // from malloc rather than mapped
  bool advised_ = false;  // for huge pages, the whole region
};

}  // namespace dravik::cli
