// SPDX-License-Identifier: MIT
// Compiled with the project's flags for the fortification test. The size of the destination is
// known and the length is not, so where _FORTIFY_SOURCE is in effect the copy becomes a call of the
// checking __memcpy_chk instead of memcpy.
#include <cstddef>
#include <cstring>

char dravik_fortify_probe_buffer[16];

void DravikFortifyProbe(const char* in, std::size_t size) {
  std::memcpy(dravik_fortify_probe_buffer, in, size);
}
