/*
 * Exercises the ownership rules of VariantInit, VariantClear and VariantCopy. Copies of strings
 * and arrays must be separate allocations, copies of objects must add a reference, and
 * by-reference values must keep pointing at the caller's data. The remaining tests check that a
 * refused call leaves the variant as it was, for bad types, null arguments and locked arrays.
 */
#include "com/variant.h"

#include <gtest/gtest.h>

#include "com/bstr.h"
#include "com/safearray.h"
#include "standin/com/test_support.h"

namespace {

using standin::com::testing::CountedObject;

TEST(Variant, CopyDuplicatesStringsAndArraysAndCountsObjects) {
  VARIANT text, copy;
  VariantInit(&text);
  VariantInit(&copy);
  text.vt = VT_BSTR;
  // The zero in the middle shows that the copy goes by the stored length: stopping at the
  // terminator would give 1, not 3.
  text.bstrVal = SysAllocStringLen(u"a\0b", 3);
  ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
  EXPECT_EQ(copy.vt, VT_BSTR);
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  EXPECT_EQ(SysStringLen(copy.bstrVal), 3u);
  EXPECT_EQ(VariantClear(&text), S_OK);
  EXPECT_EQ(text.vt, VT_EMPTY);

  CountedObject object;
  VARIANT held;
  held.vt = VT_UNKNOWN;
  // Stored without an AddRef, so held stands for the object's first reference; the copy adds the
  // second, and clearing the copy takes the count back to 1.
  held.punkVal = &object;
  ASSERT_EQ(VariantCopy(&copy, &held), S_OK);  // the string held before is freed
  EXPECT_EQ(object.refs, 2u);
  VariantClear(&copy);
  EXPECT_EQ(object.refs, 1u);

  VARIANT array;
  array.vt = VT_ARRAY | VT_I4;
  array.parray = SafeArrayCreateVector(VT_I4, 0, 2);
  ASSERT_EQ(VariantCopy(&copy, &array), S_OK);
  EXPECT_NE(copy.parray, array.parray);
  EXPECT_EQ(copy.parray->rgsabound[0].cElements, 2u);
  VariantClear(&copy);
  VariantClear(&array);
}

TEST(Variant, ReferencesAreCopiedAsReferences) {
  LONG value = 5;
  VARIANT ref, copy;
  VariantInit(&copy);
  ref.vt = VT_BYREF | VT_I4;
  ref.byref = &value;
  ASSERT_EQ(VariantCopy(&copy, &ref), S_OK);
  EXPECT_EQ(copy.byref, &value);
  EXPECT_EQ(VariantClear(&copy), S_OK);  // frees nothing
}

TEST(Variant, BadTypesAndNullArgumentsAreRefusedAndChangeNothing) {
  VARIANT v;
  VariantInit(&v);
  // The list reaches each refusal in validateType: the unused code 15, codes from VT_VOID up, the
  // vector flag, and arrays or references of EMPTY and NULL.
  const VARTYPE bad[] = {15,
                         VT_VOID,
                         VT_RECORD,
                         static_cast<VARTYPE>(VT_ARRAY | VT_EMPTY),
                         static_cast<VARTYPE>(VT_BYREF | VT_NULL),
                         static_cast<VARTYPE>(VT_VECTOR | VT_I4),
                         0x7F};
  for (VARTYPE vt : bad) {
    v.vt = vt;
    EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE) << vt;
    EXPECT_EQ(v.vt, vt);
  }
  VARIANT good;
  VariantInit(&good);
  // v still carries the last bad type, 0x7F. The source type is checked before the destination is
  // cleared.
  EXPECT_EQ(VariantCopy(&good, &v), DISP_E_BADVARTYPE);
  EXPECT_EQ(good.vt, VT_EMPTY);
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
  EXPECT_EQ(VariantCopy(nullptr, &good), E_INVALIDARG);
  EXPECT_EQ(VariantCopy(&good, nullptr), E_INVALIDARG);
  VariantInit(nullptr);
}

TEST(Variant, ClearingALockedArrayFailsAndKeepsIt) {
  VARIANT array;
  array.vt = VT_ARRAY | VT_UI1;
  array.parray = SafeArrayCreateVector(VT_UI1, 0, 4);
  SafeArrayLock(array.parray);
  EXPECT_EQ(VariantClear(&array), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(array.vt, VT_ARRAY | VT_UI1);
  // The lock has to go before the second clear, which then destroys the array that the first one
  // left in place.
  SafeArrayUnlock(array.parray);
  EXPECT_EQ(VariantClear(&array), S_OK);
}

}  // namespace
