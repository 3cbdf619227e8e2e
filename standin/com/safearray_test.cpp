/*
 * Exercises the SAFEARRAY functions by building small arrays, reading and writing elements through
 * index arrays, and comparing results and HRESULTs. Ownership is observed from outside: strings
 * and variants are released by the test before the array's copy is read back, and the reference
 * count of a CountedObject tells how many elements hold it. The lock count ties several calls
 * together, since a locked array can be neither resized nor destroyed.
 */
#include "com/safearray.h"

#include <gtest/gtest.h>

#include "com/bstr.h"
#include "standin/com/test_support.h"
#include "standin/com/testing.h"

namespace {

using standin::com::testing::CountedObject;

TEST(SafeArray, BoundsAreReportedLeftMostDimensionFirst) {
  // An entry is the element count, then the lower bound, so the upper bound is lower + count - 1:
  // 1 + 3 - 1 = 3 and -2 + 4 - 1 = 1.
  SAFEARRAYBOUND bounds[] = {{3, 1}, {4, -2}};  // (1..3, -2..1)
  SAFEARRAY* psa = SafeArrayCreate(VT_I4, 2, bounds);
  ASSERT_NE(psa, nullptr);
  EXPECT_EQ(SafeArrayGetDim(psa), 2u);
  EXPECT_EQ(SafeArrayGetElemsize(psa), 4u);
  LONG lower = 0, upper = 0;
  EXPECT_EQ(SafeArrayGetLBound(psa, 1, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(psa, 1, &upper), S_OK);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 3);
  EXPECT_EQ(SafeArrayGetLBound(psa, 2, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(psa, 2, &upper), S_OK);
  EXPECT_EQ(lower, -2);
  EXPECT_EQ(upper, 1);
  EXPECT_EQ(psa->rgsabound[0].lLbound, -2);  // stored right-most first
  EXPECT_EQ(SafeArrayGetLBound(psa, 0, &lower), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(psa, 3, &upper), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetLBound(nullptr, 1, &lower), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetLBound(psa, 1, nullptr), E_INVALIDARG);

  // The left-most index varies fastest in memory.
  LONG index[] = {2, -2};
  LONG value = 42;
  ASSERT_EQ(SafeArrayPutElement(psa, index, &value), S_OK);
  LONG* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
  // Index (2, -2) is one step into the first dimension and none into the second: (2 - 1) + 3 * (-2
  // + 2) = 1.
  EXPECT_EQ(data[1], 42);
  // Access holds a lock on the array, which must be given back or the destroy below would be
  // refused.
  EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, IndexesOutsideTheBoundsAreBadIndexes) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 5, 3);  // 5..7
  LONG value = 0;
  // The valid range is 5 to 5 + 3 - 1 = 7, so 4 and 8 lie just outside either end.
  for (LONG index : {4, 8, -1}) {
    EXPECT_EQ(SafeArrayGetElement(psa, &index, &value), DISP_E_BADINDEX) << index;
    EXPECT_EQ(SafeArrayPutElement(psa, &index, &value), DISP_E_BADINDEX) << index;
  }
  LONG last = 7;
  BYTE byte = 9;
  EXPECT_EQ(SafeArrayPutElement(psa, &last, &byte), S_OK);
  BYTE read = 0;
  EXPECT_EQ(SafeArrayGetElement(psa, &last, &read), S_OK);
  EXPECT_EQ(read, 9);
  EXPECT_EQ(SafeArrayGetElement(psa, nullptr, &read), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetElement(psa, &last, nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetElement(nullptr, &last, &read), E_INVALIDARG);
  SafeArrayDestroy(psa);
}

TEST(SafeArray, StringVariantAndInterfaceElementsAreOwnedCopies) {
  SAFEARRAY* strings = SafeArrayCreateVector(VT_BSTR, 0, 2);
  LONG i = 0;
  BSTR text = SysAllocString(u"one");
  // A BSTR is passed to the put as itself, not by address as a number is; the get below still
  // writes through a BSTR pointer.
  ASSERT_EQ(SafeArrayPutElement(strings, &i, text), S_OK);
  SysFreeString(text);  // the array holds its own copy
  BSTR got = nullptr;
  ASSERT_EQ(SafeArrayGetElement(strings, &i, &got), S_OK);
  EXPECT_EQ(std::u16string(got), u"one");
  SysFreeString(got);
  VARTYPE vt = 0;
  EXPECT_EQ(SafeArrayGetVartype(strings, &vt), S_OK);
  EXPECT_EQ(vt, VT_BSTR);
  SafeArrayDestroy(strings);

  CountedObject object;
  SAFEARRAY* objects = SafeArrayCreateVector(VT_UNKNOWN, 0, 3);
  for (LONG n = 0; n < 3; ++n) SafeArrayPutElement(objects, &n, &object);
  // The test's own reference plus one for each of the three elements.
  EXPECT_EQ(object.refs, 4u);
  IUnknown* element = nullptr;
  ASSERT_EQ(SafeArrayGetElement(objects, &i, &element), S_OK);
  EXPECT_EQ(object.refs, 5u);
  element->Release();
  // Count 1 from lower bound 0 keeps index 0. After the Release above the count is 4, and dropping
  // two elements leaves 2.
  SAFEARRAYBOUND shorter{1, 0};
  EXPECT_EQ(SafeArrayRedim(objects, &shorter), S_OK);  // releases the two cut off
  EXPECT_EQ(object.refs, 2u);
  EXPECT_EQ(SafeArrayGetVartype(objects, &vt), S_OK);
  EXPECT_EQ(vt, VT_UNKNOWN);
  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(objects, &copy), S_OK);
  // The copy takes its own reference to the one remaining element, so destroying both arrays
  // returns the count from 3 to 1.
  EXPECT_EQ(object.refs, 3u);
  SafeArrayDestroy(copy);
  SafeArrayDestroy(objects);
  EXPECT_EQ(object.refs, 1u);

  SAFEARRAY* variants = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(u"two");
  ASSERT_EQ(SafeArrayPutElement(variants, &i, &v), S_OK);
  // Clearing the source frees its string, so the text read back below must come from the array's
  // copy.
  VariantClear(&v);
  VARIANT out;
  ASSERT_EQ(SafeArrayGetElement(variants, &i, &out), S_OK);
  EXPECT_EQ(out.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(out.bstrVal), u"two");
  VariantClear(&out);
  SafeArrayDestroy(variants);
}

TEST(SafeArray, RedimGrowsWithZeroedElementsAndLockedArraysStay) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 0, 2);
  // The lower bound moves from 0 to 1 as well, so the four elements are 1 to 4 and index 4 lies
  // beyond the two original ones.
  SAFEARRAYBOUND longer{4, 1};
  ASSERT_EQ(SafeArrayRedim(psa, &longer), S_OK);
  // Starting value at -1 proves that the zero was really read from the new element.
  LONG upper = 0, index = 4, value = -1;
  SafeArrayGetUBound(psa, 1, &upper);
  EXPECT_EQ(upper, 4);
  EXPECT_EQ(SafeArrayGetElement(psa, &index, &value), S_OK);
  EXPECT_EQ(value, 0);

  EXPECT_EQ(SafeArrayLock(psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayRedim(psa, &longer), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnlock(psa), S_OK);
  // The one lock is already released, so a further unlock, by either function, has nothing to
  // undo.
  EXPECT_EQ(SafeArrayUnlock(psa), E_UNEXPECTED);
  EXPECT_EQ(SafeArrayUnaccessData(psa), E_UNEXPECTED);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST(SafeArray, CreationRefusesBadTypesNoDimensionsAndFailedAllocations) {
  SAFEARRAYBOUND bound{1, 0};
  EXPECT_EQ(SafeArrayCreate(VT_EMPTY, 1, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_NULL, 1, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 1, nullptr), nullptr);
  // The injected failure is used up by the next creation, which must report it as null.
  standin::com::test::failNextAllocations(1);
  EXPECT_EQ(SafeArrayCreateVector(VT_I4, 0, 1), nullptr);
  EXPECT_EQ(SafeArrayGetDim(nullptr), 0u);
  EXPECT_EQ(SafeArrayAccessData(nullptr, nullptr), E_INVALIDARG);
}

}  // namespace
