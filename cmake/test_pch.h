// Precompiled once for the test programs listed in HF_PCH_TESTS (top CMakeLists.txt): GoogleTest
// and the standard headers most of their sources include.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>
