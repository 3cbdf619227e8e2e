// The module's message texts, from its per-language resource library.
#pragma once

#include <string>

namespace multiloop {

// Whether the resource library is loaded.
bool haveResources();
// The text of message id; empty when the library or the message is missing.
std::u16string message(int id);

}  // namespace multiloop
