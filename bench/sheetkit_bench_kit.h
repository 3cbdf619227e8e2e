// What the sheet-set benchmarks share: the tests' apartment with the module's
// classes, and drive D: mapped to a new temporary folder.
#pragma once

#include <cstdlib>
#include <string>

#include "sheetkit/database/database_testkit.h"

namespace benchkit {

// A benchmark's set-up that goes wrong stops it.
inline void require(bool condition) {
  if (!condition) std::abort();
}

// The decimal text of a number.
inline std::u16string number(int n) {
  std::u16string text;
  for (char c : std::to_string(n)) text += static_cast<char16_t>(c);
  return text;
}

class SheetSetBench : public testkit::FilerFixture {
 public:
  explicit SheetSetBench(const char* prefix) {
    std::string folder = std::string("/tmp/") + prefix + "_XXXXXX";
    root = mkdtemp(folder.data());
    standin::win::test::mapDrive(u'D', root);
    SetUp();
  }
  void TestBody() override {}

  std::string root;
  CComPtr<IUnknown> holder = testkit::DatabaseFixture::holder();
};

}  // namespace benchkit
