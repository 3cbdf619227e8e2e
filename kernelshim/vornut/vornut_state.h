// State shared by the utility layer's start and its option-file reader.
#pragma once

class callback_list;

namespace vornut {
// Upper-case option and command names that the option file may set or run,
// each a kernel-heap copy.
callback_list& allowed_names();
bool is_allowed(const char* upper_name);
void allow(const char* upper_name);
void free_allowed_names();
}  // namespace vornut
