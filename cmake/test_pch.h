// Precompiled for the test programs that list it (HF_PCH_TESTS in the top CMakeLists.txt): GoogleTest
// and the standard headers most of their sources include, parsed once per program.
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
