// The check component's test double through COM, as the engine reaches it:
// created by class id, answering queries and the read-then-write transfer,
// failing on request.
#include <gtest/gtest.h>

#include "bundler/testing/testing_checkcomponent.h"
#include "com/bstr.h"
#include "com/objbase.h"

namespace {

using bundler::test::CheckComponentDouble;

// Exercises the check component double from a COM client's side: each test runs inside an
// apartment, makes an instance by class id and compares what the interface returns with what the
// double recorded. The double must be constructed before the instance, because its constructor is
// what registers the class. Where both live in one scope the instance is declared second, so it is
// released first, and both are gone before TearDown leaves the apartment.
class CheckComponentDoubleTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK); }
  void TearDown() override { CoUninitialize(); }
};

struct Created {
  Created() {
    result = CoCreateInstance(CLSID_DrawingCheckComponent, nullptr, CLSCTX_INPROC_SERVER,
                              iid_of<IDrawingCheckComponent>(), reinterpret_cast<void**>(&component));
  }
  ~Created() {
    if (component != nullptr) component->Release();
  }
  HRESULT result = E_FAIL;
  IDrawingCheckComponent* component = nullptr;
};

TEST_F(CheckComponentDoubleTest, FlaggedPathsAndTheTransferOfData) {
  CheckComponentDouble check;
  check.flag(u"C:\\p\\Flagged.dwg");
  Created created;
  ASSERT_EQ(created.result, S_OK);
  // Differs from the flagged path only in letter case, so a nonzero answer shows that the lookup
  // ignores case.
  BSTR flagged = SysAllocString(u"c:\\P\\flagged.DWG");
  BSTR plain = SysAllocString(u"C:\\p\\plain.dwg");
  LONG answer = -1;
  ASSERT_EQ(created.component->IsFlagged(flagged, 0, &answer), S_OK);
  EXPECT_NE(answer, 0);
  ASSERT_EQ(created.component->IsFlagged(plain, 0, &answer), S_OK);
  EXPECT_EQ(answer, 0);

  check.setData(u"C:\\p\\plain.dwg", u"stamp");
  BSTR text = nullptr;
  // Starts as a non-null junk value, so the null check below proves that ReadCheckData wrote the
  // out parameter.
  IUnknown* data = reinterpret_cast<IUnknown*>(1);
  ASSERT_EQ(created.component->ReadCheckData(plain, 0, &text, &data), S_OK);
  EXPECT_EQ(std::u16string(text), u"stamp");
  EXPECT_EQ(data, nullptr);
  BSTR none = nullptr;
  EXPECT_EQ(created.component->ReadCheckData(flagged, 0, &none, &data), E_FAIL);  // nothing kept for it
  EXPECT_EQ(none, nullptr);
  BSTR target = SysAllocString(u"D:\\out\\plain.dwg");
  ASSERT_EQ(created.component->WriteCheckData(target, text, nullptr), S_OK);
  std::u16string written;
  ASSERT_TRUE(check.dataOf(u"D:\\OUT\\plain.dwg", written));
  EXPECT_EQ(written, u"stamp");
  // Two IsFlagged calls were made; reads go to a list of their own and do not count here.
  EXPECT_EQ(check.queried().size(), 2u);
  EXPECT_EQ(check.written(), (std::vector<std::u16string>{u"D:\\out\\plain.dwg"}));
  // The text came allocated from ReadCheckData and belongs to the caller, so it is freed with the
  // strings made here.
  for (BSTR s : {flagged, plain, target, text}) SysFreeString(s);
}

TEST_F(CheckComponentDoubleTest, EachCallFailsOnRequestAndCreationToo) {
  CheckComponentDouble check;
  check.setData(u"a.dwg", u"x");
  Created created;
  ASSERT_EQ(created.result, S_OK);
  BSTR path = SysAllocString(u"a.dwg");
  LONG answer = 0;
  BSTR text = nullptr;
  IUnknown* data = nullptr;
  check.failQuery(true);
  EXPECT_EQ(created.component->IsFlagged(path, 0, &answer), E_FAIL);
  check.failRead(true);
  EXPECT_EQ(created.component->ReadCheckData(path, 0, &text, &data), E_FAIL);
  EXPECT_EQ(text, nullptr);
  check.failWrite(true);
  EXPECT_EQ(created.component->WriteCheckData(path, path, nullptr), E_FAIL);
  // The query failure is still switched on, but the null pointer is checked first, hence E_POINTER
  // and not E_FAIL.
  EXPECT_EQ(created.component->IsFlagged(path, 0, nullptr), E_POINTER);
  SysFreeString(path);
  check.failCreation(true);
  Created refused;
  EXPECT_NE(refused.result, S_OK);
  EXPECT_EQ(refused.component, nullptr);
  // The refused creation returned before constructing a component, so both counters still show
  // only the first instance.
  EXPECT_EQ(check.instancesCreated(), 1);
  EXPECT_EQ(check.instancesAlive(), 1);
}

TEST_F(CheckComponentDoubleTest, WithoutTheDoubleTheClassIsNotRegistered) {
  { CheckComponentDouble check; }
  Created created;
  EXPECT_EQ(created.result, REGDB_E_CLASSNOTREG);
}

}  // namespace
