// Precompiled once for the libraries listed in HF_PCH_LIBRARIES (top CMakeLists.txt): the standard
// headers most of their sources include.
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
