// Precompiled for the libraries that list it (HF_PCH_LIBRARIES in the top CMakeLists.txt): the standard
// headers most of their sources include, parsed once per library.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>
