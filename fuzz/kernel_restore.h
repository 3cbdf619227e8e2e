// The kernel's save-stream restore over any bytes, in one of its forms.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

enum class RestoreForm { Text, Binary };

// Restores every entity list the bytes hold (up to a bound), then deletes
// what came back and the history the restores noted.
void restoreAll(const uint8_t* data, size_t size, RestoreForm form);

}  // namespace fuzz
