/*
 * Runs the variant conversions, VarI4FromStr and VarBstrCmp against expected results. For
 * conversions, small builder functions make a Value of one type, tables of Conversion rows pair a
 * source with a target type and an outcome, and check runs each row and names it on a mismatch.
 * VarBstrCmp is tested by a table and then, over many generated pairs, against a slower two-pass
 * form of its ordering rule. The number format is shared state: the test that changes it must put
 * it back, since the other tables assume the default separators.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "com/bstr.h"
#include "com/variant.h"
#include "standin/com/test_support.h"
#include "standin/com/testing.h"
#include "standin/common/text.h"

namespace {

// A VARIANT that frees what it holds; built from one value of one type.
struct Value {
  // Starts as VT_EMPTY, so the destructor has a valid VARIANT to clear even if nothing is stored;
  // the {} in a table row is such a value.
  Value() { VariantInit(&v); }
  // The rows of a braced table are copied into the vector, so copying must duplicate strings and
  // add references; two Values sharing one BSTR would free it twice. VariantInit comes first
  // because VariantCopy clears its destination.
  Value(const Value& other) {
    VariantInit(&v);
    VariantCopy(&v, &other.v);
  }
  Value& operator=(const Value&) = delete;
  ~Value() { VariantClear(&v); }
  VARIANT v;
};

// Zeroes all eight bytes before a builder stores a narrower member, because describe prints
// integers through llVal. It also makes a pointer type start as null.
Value make(VARTYPE vt) {
  Value value;
  value.v.vt = vt;
  value.v.llVal = 0;
  return value;
}
Value i1(int x) {
  Value v = make(VT_I1);
  v.v.cVal = static_cast<CHAR>(x);
  return v;
}
Value i2(int x) {
  Value v = make(VT_I2);
  v.v.iVal = static_cast<SHORT>(x);
  return v;
}
Value i4(LONG x) {
  Value v = make(VT_I4);
  v.v.lVal = x;
  return v;
}
Value ui1(int x) {
  Value v = make(VT_UI1);
  v.v.bVal = static_cast<BYTE>(x);
  return v;
}
Value ui4(ULONG x) {
  Value v = make(VT_UI4);
  v.v.ulVal = x;
  return v;
}
Value ui8(ULONGLONG x) {
  Value v = make(VT_UI8);
  v.v.ullVal = x;
  return v;
}
Value r4(float x) {
  Value v = make(VT_R4);
  v.v.fltVal = x;
  return v;
}
Value r8(double x) {
  Value v = make(VT_R8);
  v.v.dblVal = x;
  return v;
}
Value date(double x) {
  Value v = make(VT_DATE);
  v.v.date = x;
  return v;
}
Value boolean(bool x) {
  Value v = make(VT_BOOL);
  v.v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}
Value cy(LONGLONG units) {
  Value v = make(VT_CY);
  v.v.cyVal.int64 = units;
  return v;
}
// Does not use make: decVal overlays vt, so the type has to be set after the DECIMAL is filled.
// The value is mantissa divided by 10 to the power scale, so decimal(35, 1) is 3.5; Hi32 stays 0.
Value decimal(ULONGLONG mantissa, int scale, bool negative = false) {
  Value v;
  v.v.decVal = DECIMAL{};
  v.v.decVal.Lo64 = mantissa;
  v.v.decVal.scale = static_cast<BYTE>(scale);
  v.v.decVal.sign = negative ? DECIMAL_NEG : 0;
  v.v.vt = VT_DECIMAL;
  return v;
}
Value str(const char16_t* text) {
  Value v = make(VT_BSTR);
  v.v.bstrVal = SysAllocString(text);
  return v;
}
Value empty() { return make(VT_EMPTY); }
// Not the same as empty: VT_EMPTY converts to 0 or to empty text, while VT_NULL is a type mismatch
// for both.
Value null() { return make(VT_NULL); }

// Only for failure messages. Integers print as the raw bytes seen through llVal, so i4(-1) shows
// as 4294967295 and currency shows its units.
std::string describe(const VARIANT& v) {
  switch (v.vt) {
    case VT_BSTR:
      return "\"" + standin::toUtf8(std::u16string_view(v.bstrVal, SysStringLen(v.bstrVal))) + "\"";
    case VT_R4:
      return std::to_string(v.fltVal);
    case VT_R8:
    case VT_DATE:
      return std::to_string(v.dblVal);
    case VT_DECIMAL:
      return std::to_string(v.decVal.Lo64) + "e-" + std::to_string(v.decVal.scale) + (v.decVal.sign ? " neg" : "");
    default:
      return std::to_string(v.llVal);
  }
}

// Compares the type and then only the bytes that type uses. Signed and unsigned types can share a
// branch, since equal bits mean equal values once the types match.
bool same(const VARIANT& a, const VARIANT& b) {
  if (a.vt != b.vt) return false;
  switch (a.vt) {
    case VT_BSTR:
      // Locale 0 compares bytes, so a difference in case counts and no collation rule under test
      // can hide it.
      return VarBstrCmp(a.bstrVal, b.bstrVal, 0, 0) == VARCMP_EQ;
    case VT_R4:
      return a.fltVal == b.fltVal;
    case VT_R8:
    case VT_DATE:
      return a.dblVal == b.dblVal;
    case VT_DECIMAL:
      return a.decVal.Lo64 == b.decVal.Lo64 && a.decVal.Hi32 == b.decVal.Hi32 && a.decVal.scale == b.decVal.scale &&
             a.decVal.sign == b.decVal.sign;
    case VT_EMPTY:
      return true;
    case VT_I1:
    case VT_UI1:
      return a.bVal == b.bVal;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return a.uiVal == b.uiVal;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
      return a.ulVal == b.ulVal;
    default:
      return a.ullVal == b.ullVal;
  }
}

struct Conversion {
  Value from;
  VARTYPE to;
  USHORT flags;
  HRESULT result;
  Value expected;  // when the conversion succeeds
};

void check(const std::vector<Conversion>& cases) {
  for (const Conversion& c : cases) {
    Value out;
    HRESULT hr = VariantChangeType(&out.v, &c.from.v, c.flags, c.to);
    std::string what = describe(c.from.v) + " (vt " + std::to_string(c.from.v.vt) + ") to vt " + std::to_string(c.to);
    EXPECT_EQ(hr, c.result) << what;
    // The values are compared only when success was both expected and obtained; a wrong HRESULT
    // has already been reported above.
    if (SUCCEEDED(c.result) && SUCCEEDED(hr)) {
      EXPECT_TRUE(same(out.v, c.expected.v)) << what << " gave " << describe(out.v);
    }
    if (FAILED(hr)) {
      EXPECT_EQ(out.v.vt, VT_EMPTY) << what;
    }
  }
}

TEST(VariantChangeType, IntegersRoundHalfToEvenAndOverflowOutsideTheirRange) {
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and the currency rows 1.5 and 2.5
  // both give 2. The range applies to the rounded value, so 2147483647.5 overflows and
  // -2147483648.4 fits. The lowest LONG is written as -2147483647 - 1 to keep the literal within
  // int.
  check({
      {i4(70000), VT_I2, 0, DISP_E_OVERFLOW, {}},
      {i4(-1), VT_UI1, 0, DISP_E_OVERFLOW, {}},
      {i4(255), VT_UI1, 0, S_OK, ui1(255)},
      {r8(2.5), VT_I4, 0, S_OK, i4(2)},
      {r8(3.5), VT_I4, 0, S_OK, i4(4)},
      {r8(-2.5), VT_I4, 0, S_OK, i4(-2)},
      {r8(2147483647.5), VT_I4, 0, DISP_E_OVERFLOW, {}},
      {r8(-2147483648.4), VT_I4, 0, S_OK, i4(-2147483647 - 1)},
      {r8(NAN), VT_I4, 0, DISP_E_OVERFLOW, {}},
      {cy(15000), VT_I4, 0, S_OK, i4(2)},
      {cy(25000), VT_I4, 0, S_OK, i4(2)},
      {decimal(35, 1), VT_I2, 0, S_OK, i2(4)},
      {date(36526.75), VT_I4, 0, S_OK, i4(36527)},
      {boolean(true), VT_I4, 0, S_OK, i4(-1)},
      {boolean(true), VT_UI1, 0, S_OK, ui1(255)},
      {boolean(true), VT_UI4, 0, S_OK, ui4(0xFFFFFFFF)},
      {empty(), VT_I4, 0, S_OK, i4(0)},
      {null(), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
  });
}

TEST(VariantChangeType, TextBecomesANumberOrATypeMismatch) {
  // The whole text must be a number, so "12abc" and "1e" are refused. 18446744073709551615 needs
  // more digits than a double holds, so it must not pass through one. The two long currency texts
  // lie on either side of the largest LONGLONG of ten-thousandths. "1.50" keeps its trailing zero
  // as mantissa 150 at scale 2.
  check({
      {str(u"1,234"), VT_I4, 0, S_OK, i4(1234)},
      {str(u" 42 "), VT_I4, 0, S_OK, i4(42)},
      {str(u"+7"), VT_I4, 0, S_OK, i4(7)},
      {str(u"1.5"), VT_I4, 0, S_OK, i4(2)},
      {str(u"4.5"), VT_I2, 0, S_OK, i2(4)},
      {str(u"1e3"), VT_I4, 0, S_OK, i4(1000)},
      {str(u"-129"), VT_I1, 0, DISP_E_OVERFLOW, {}},
      {str(u"-128"), VT_I1, 0, S_OK, i1(-128)},
      {str(u"99999999999"), VT_I4, 0, DISP_E_OVERFLOW, {}},
      {str(u"18446744073709551615"), VT_UI8, 0, S_OK, ui8(18446744073709551615ull)},
      {str(u"abc"), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
      {str(u""), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
      {str(u"12abc"), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
      {str(u"1e"), VT_R8, 0, DISP_E_TYPEMISMATCH, {}},
      {str(u"1.5"), VT_R8, 0, S_OK, r8(1.5)},
      {str(u"-0.25e2"), VT_R8, 0, S_OK, r8(-25)},
      {str(u".5"), VT_R4, 0, S_OK, r4(0.5f)},
      {str(u"1e400"), VT_R8, 0, DISP_E_OVERFLOW, {}},
      {r8(1e39), VT_R4, 0, DISP_E_OVERFLOW, {}},
      {str(u"1.234"), VT_CY, 0, S_OK, cy(12340)},
      {r8(1.23456), VT_CY, 0, S_OK, cy(12346)},
      {str(u"922337203685477.5807"), VT_CY, 0, S_OK, cy(9223372036854775807ll)},
      {str(u"922337203685477.5808"), VT_CY, 0, DISP_E_OVERFLOW, {}},
      {str(u"1.50"), VT_DECIMAL, 0, S_OK, decimal(150, 2)},
      {r8(0.1), VT_DECIMAL, 0, S_OK, decimal(1, 1)},
      {i4(-5), VT_DECIMAL, 0, S_OK, decimal(5, 0, true)},
  });
}

TEST(VariantChangeType, BooleansReadWordsAndNumbers) {
  check({
      {i4(0), VT_BOOL, 0, S_OK, boolean(false)},
      {i4(5), VT_BOOL, 0, S_OK, boolean(true)},
      {r8(0.1), VT_BOOL, 0, S_OK, boolean(true)},
      {str(u"True"), VT_BOOL, 0, S_OK, boolean(true)},
      {str(u" false "), VT_BOOL, 0, S_OK, boolean(false)},
      {str(u"0"), VT_BOOL, 0, S_OK, boolean(false)},
      {str(u"-1"), VT_BOOL, 0, S_OK, boolean(true)},
      {str(u"yes"), VT_BOOL, 0, DISP_E_TYPEMISMATCH, {}},
  });
}

TEST(VariantChangeType, ValuesBecomeTextByTheEnUsRules) {
  // The double 1/3 prints with 15 significant digits. Negative zero loses its sign, and decimal
  // 1.50 its trailing zero. A date without a fraction prints no time, but day 0 prints only a
  // time: 0.25 is 6:00:00 AM and 0 is 12:00:00 AM.
  check({
      {i4(-42), VT_BSTR, 0, S_OK, str(u"-42")},
      {ui1(200), VT_BSTR, 0, S_OK, str(u"200")},
      {r8(1.5), VT_BSTR, 0, S_OK, str(u"1.5")},
      {r8(0.1), VT_BSTR, 0, S_OK, str(u"0.1")},
      {r8(1e20), VT_BSTR, 0, S_OK, str(u"1E+20")},
      {r8(1.0 / 3), VT_BSTR, 0, S_OK, str(u"0.333333333333333")},
      {r8(-0.0), VT_BSTR, 0, S_OK, str(u"0")},
      {r4(0.1f), VT_BSTR, 0, S_OK, str(u"0.1")},
      {boolean(true), VT_BSTR, 0, S_OK, str(u"-1")},
      {boolean(false), VT_BSTR, 0, S_OK, str(u"0")},
      {boolean(true), VT_BSTR, VARIANT_ALPHABOOL, S_OK, str(u"True")},
      {boolean(false), VT_BSTR, VARIANT_ALPHABOOL, S_OK, str(u"False")},
      {cy(15000), VT_BSTR, 0, S_OK, str(u"1.5")},
      {cy(-1), VT_BSTR, 0, S_OK, str(u"-0.0001")},
      {decimal(150, 2), VT_BSTR, 0, S_OK, str(u"1.5")},
      {date(36526.5), VT_BSTR, 0, S_OK, str(u"1/1/2000 12:00:00 PM")},
      {date(36526), VT_BSTR, 0, S_OK, str(u"1/1/2000")},
      {date(0.25), VT_BSTR, 0, S_OK, str(u"6:00:00 AM")},
      {date(0), VT_BSTR, 0, S_OK, str(u"12:00:00 AM")},
      {empty(), VT_BSTR, 0, S_OK, str(u"")},
      {null(), VT_BSTR, 0, DISP_E_TYPEMISMATCH, {}},
  });
}

TEST(VariantChangeType, TextBecomesADate) {
  // Day 0 is 12/30/1899. Before it the whole part counts down while the fraction still counts
  // forward through the day, so 6 AM on 12/29/1899 is day -1 with a fraction of .25, written
  // -1.25.
  check({
      {str(u"1/1/2000"), VT_DATE, 0, S_OK, date(36526)},
      {str(u"2000-01-01"), VT_DATE, 0, S_OK, date(36526)},
      {str(u"1/1/00"), VT_DATE, 0, S_OK, date(36526)},
      {str(u"12:00 PM"), VT_DATE, 0, S_OK, date(0.5)},
      {str(u"1/1/2000 6:00:00 PM"), VT_DATE, 0, S_OK, date(36526.75)},
      {str(u"12/29/1899 6:00:00 AM"), VT_DATE, 0, S_OK, date(-1.25)},
      {str(u"13/1/2000"), VT_DATE, 0, DISP_E_TYPEMISMATCH, {}},
      {str(u"2/30/2000"), VT_DATE, 0, DISP_E_TYPEMISMATCH, {}},
      {str(u"soon"), VT_DATE, 0, DISP_E_TYPEMISMATCH, {}},
      {r8(3e6), VT_DATE, 0, DISP_E_OVERFLOW, {}},
      {i4(1), VT_DATE, 0, S_OK, date(1)},
  });
}

TEST(VariantChangeType, ObjectsConvertOnlyToObjects) {
  // Declared first so that it is destroyed last: held and out still release it at the end of the
  // test. Its Release only counts, so the object can live on the stack.
  standin::com::testing::CountedObject object;
  Value held = make(VT_UNKNOWN);
  held.v.punkVal = &object;
  // This is the reference that held gives back when it is destroyed; the count is now 2.
  object.AddRef();
  Value out;
  EXPECT_EQ(VariantChangeType(&out.v, &held.v, 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VariantChangeType(&out.v, &held.v, 0, VT_DISPATCH), E_NOINTERFACE);
  EXPECT_EQ(VariantChangeType(&out.v, &held.v, 0, VT_UNKNOWN), S_OK);
  // Three references: the initial one, the one of held and the new one that out obtained.
  EXPECT_EQ(object.refs, 3u);
  Value nothing = empty();
  EXPECT_EQ(VariantChangeType(&out.v, &nothing.v, 0, VT_UNKNOWN), S_OK);
  EXPECT_EQ(out.v.punkVal, nullptr);
  EXPECT_EQ(object.refs, 2u);
}

TEST(VariantChangeType, ConvertsInPlaceAndLeavesTheDestinationAloneOnFailure) {
  Value v = str(u"12");
  EXPECT_EQ(VariantChangeType(&v.v, &v.v, 0, VT_I4), S_OK);
  EXPECT_EQ(v.v.vt, VT_I4);
  EXPECT_EQ(v.v.lVal, 12);
  Value text = str(u"x");
  Value dest = i4(9);
  EXPECT_EQ(VariantChangeType(&dest.v, &text.v, 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(dest.v.vt, VT_I4);
  EXPECT_EQ(dest.v.lVal, 9);

  LONG referenced = 77;
  VARIANT ref;
  ref.vt = VT_BYREF | VT_I4;
  ref.byref = &referenced;
  Value out;
  EXPECT_EQ(VariantChangeType(&out.v, &ref, 0, VT_BSTR), S_OK);
  EXPECT_EQ(std::u16string(out.v.bstrVal), u"77");

  EXPECT_EQ(VariantChangeType(nullptr, &v.v, 0, VT_I4), E_INVALIDARG);
  EXPECT_EQ(VariantChangeType(&out.v, nullptr, 0, VT_I4), E_INVALIDARG);
  EXPECT_EQ(VariantChangeType(&out.v, &v.v, 0, 15), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantChangeTypeEx(&out.v, &v.v, 0x407, 0, VT_R8), S_OK);
}

TEST(VariantChangeType, TheUserNumberFormatDecidesTheSeparators) {
  // The format applies to both directions, printing 1.5 and reading "1,5". With the comma as
  // decimal separator, "1,5,1" has two of them and is refused.
  standin::com::test::setNumberFormat(u',', u'.');
  check({
      {r8(1.5), VT_BSTR, 0, S_OK, str(u"1,5")},
      {str(u"1,5"), VT_R8, 0, S_OK, r8(1.5)},
      {str(u"1.234,5"), VT_R8, 0, S_OK, r8(1234.5)},
      {str(u"1,5,1"), VT_R8, 0, DISP_E_TYPEMISMATCH, {}},
  });
  standin::com::test::resetNumberFormat();
  // The comma separates thousands again and is skipped with no demand for groups of three digits,
  // so the same text now reads 15.
  check({{str(u"1,5"), VT_R8, 0, S_OK, r8(15)}});
}

TEST(VarBstrCmp, ComparesLettersWithoutCaseFirstThenLowerBeforeUpperAndBytesForLocaleZero) {
  struct Case {
    const char16_t* left;
    const char16_t* right;
    LCID lcid;
    ULONG flags;
    HRESULT result;
  };
  // The rows for locale 0 compare bytes: "ab" is greater than "AB" there because 0x61 is above
  // 0x41, while the collation puts lower case first.
  const Case cases[] = {
      {nullptr, u"", LOCALE_USER_DEFAULT, 0, VARCMP_EQ},
      {nullptr, u"a", LOCALE_USER_DEFAULT, 0, VARCMP_LT},
      {u"a", nullptr, LOCALE_USER_DEFAULT, 0, VARCMP_GT},
      {u"CustomPropertyBag", u"Desc", LOCALE_USER_DEFAULT, 0, VARCMP_LT},
      {u"Desc", u"Name", LOCALE_USER_DEFAULT, 0, VARCMP_LT},
      {u"abc", u"ABC", LOCALE_USER_DEFAULT, 0, VARCMP_LT},
      {u"ABC", u"abc", LOCALE_USER_DEFAULT, 0, VARCMP_GT},
      {u"aBc", u"abC", LOCALE_USER_DEFAULT, 0, VARCMP_GT},  // the first difference decides
      {u"Name", u"desc", LOCALE_USER_DEFAULT, 0, VARCMP_GT},  // letters first, case only on a tie
      {u"b", u"B", LOCALE_USER_DEFAULT, 0, VARCMP_LT},
      {u"Ab", u"ab", LOCALE_USER_DEFAULT, 0, VARCMP_GT},
      {u"ab", u"AB", 0, 0, VARCMP_GT},  // bytes for locale 0
      {u"abc", u"ABC", LOCALE_USER_DEFAULT, NORM_IGNORECASE, VARCMP_EQ},
      {u"äbc", u"ÄBC", LOCALE_USER_DEFAULT, NORM_IGNORECASE, VARCMP_EQ},
      {u"ab", u"abc", 0, 0, VARCMP_LT},
      {u"abc", u"abc", 0, 0, VARCMP_EQ},
  };
  for (const Case& c : cases) {
    BSTR left = SysAllocString(c.left);
    BSTR right = SysAllocString(c.right);
    EXPECT_EQ(VarBstrCmp(left, right, c.lcid, c.flags), c.result)
        << standin::toUtf8(standin::com::testing::text(c.left)) << " / "
        << standin::toUtf8(standin::com::testing::text(c.right));
    SysFreeString(left);
    SysFreeString(right);
  }
}

TEST(VariantChangeType, VarI4FromStrReadsIntegers) {
  LONG value = 0;
  EXPECT_EQ(VarI4FromStr(u"-1,000", LOCALE_USER_DEFAULT, 0, &value), S_OK);
  EXPECT_EQ(value, -1000);
  EXPECT_EQ(VarI4FromStr(u"3", LOCALE_USER_DEFAULT, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(VarI4FromStr(u"x", LOCALE_USER_DEFAULT, 0, &value), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VarI4FromStr(nullptr, LOCALE_USER_DEFAULT, 0, &value), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VarI4FromStr(u"3000000000", LOCALE_USER_DEFAULT, 0, &value), DISP_E_OVERFLOW);
  EXPECT_EQ(value, -1000);
}

}  // namespace

// The one-pass collation against its definition: the fold comparison of
// whole texts, then the first unit that differs only in case.
TEST(VarBstrCmp, AgreesWithFoldThenCaseTieBreakOverEveryPairOfShortTexts) {
  // The reference order in its plain two-pass form. When order is 0 the texts have equal length,
  // so indexing right by the size of left stays in range.
  auto literal = [](std::u16string_view left, std::u16string_view right, bool ignoreCase) {
    if (left.empty() || left[0] == 0 || right.empty() || right[0] == 0) {
      bool l = left.empty() || left[0] == 0, r = right.empty() || right[0] == 0;
      return l && r ? VARCMP_EQ : l ? VARCMP_LT : VARCMP_GT;
    }
    int order = standin::compareNoCase(left, right);
    if (order == 0 && !ignoreCase)
      for (size_t i = 0; i < left.size(); ++i)
        if (left[i] != right[i]) {
          // The units differ but fold alike, so if folding changes the left one it is the
          // lower-case one and sorts first.
          order = standin::foldUpper(left[i]) != left[i] ? -1 : 1;
          break;
        }
    return order < 0 ? VARCMP_LT : order > 0 ? VARCMP_GT : VARCMP_EQ;
  };
  // Letters in both cases, Latin-1 pairs, the two that fold outside Latin-1,
  // the signs that have no case, a digit and NUL.
  const char16_t units[] = {u'a', u'A', u'b', u'B', 0xE9, 0xC9, 0xFF, 0x178, 0xD7, 0xF7, u'1', 0};
  // Grows to 449 texts: the empty one, 37 for each of the 12 units and the four longer ones below.
  // Compared pairwise under two flag values, that makes 403202 calls.
  std::vector<std::u16string> texts{u""};
  for (char16_t a : units) {
    texts.push_back(std::u16string(1, a));
    for (char16_t b : units) {
      texts.push_back(std::u16string{a, b});
      texts.push_back(std::u16string{a, b, u'a'});
      texts.push_back(std::u16string{a, u'B', b});
    }
  }
  // The texts so far have at most three units and never fill a four-unit step of the comparison.
  // Those below do, apart from P0, and the last two differ only in case.
  texts.push_back(u"P0");
  texts.push_back(u"Item100000");
  texts.push_back(u"{A1B2C3D4-0000-4000-8000-00AA00BB00CC}");
  texts.push_back(u"{a1b2c3d4-0000-4000-8000-00aa00bb00cc}");
  std::vector<BSTR> strings;
  // Passing the length keeps the units after a NUL, where SysAllocString would stop.
  for (const std::u16string& text : texts)
    strings.push_back(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
  size_t mismatches = 0;
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = 0; j < texts.size(); ++j)
      for (ULONG flags : {static_cast<ULONG>(0), static_cast<ULONG>(NORM_IGNORECASE)})
        if (VarBstrCmp(strings[i], strings[j], LOCALE_USER_DEFAULT, flags) !=
            literal(texts[i], texts[j], flags != 0))
          ++mismatches;
  EXPECT_EQ(mismatches, 0u);
  for (BSTR s : strings) SysFreeString(s);
}

// The word-at-a-time skip of equal units against the definition, over long
// texts that differ (in case, in letter, in length) at every place of a word.
TEST(VarBstrCmp, LongTextsAgreeWithFoldThenCaseTieBreakWhereverTheyDiffer) {
  auto sign = [](int order) { return order < 0 ? VARCMP_LT : order > 0 ? VARCMP_GT : VARCMP_EQ; };
  // Needs no rule for empty texts: each text here has at least one unit and none is NUL.
  auto definition = [&](const std::u16string& left, const std::u16string& right) {
    int order = standin::compareNoCase(left, right);
    for (size_t i = 0; order == 0 && i < left.size(); ++i)
      if (left[i] != right[i]) order = standin::foldUpper(left[i]) != left[i] ? -1 : 1;
    return sign(order);
  };
  // 37 units are nine steps of four and one left over, so both the four-unit loop and the
  // unit-by-unit loop get work.
  const std::u16string base = u"g00000000-0000-4000-8000-00000000abcd";
  std::vector<std::u16string> texts{base, base + u"x", base.substr(0, 13)};
  // Puts five units at each of the 37 places in turn. B and b, and 0xC9 and 0xE9, at the same
  // place give pairs that differ only in case.
  for (size_t at = 0; at < base.size(); ++at)
    for (char16_t unit : {u'A', u'B', u'b', static_cast<char16_t>(0xC9), static_cast<char16_t>(0xE9)}) {
      std::u16string changed = base;
      changed[at] = unit;
      texts.push_back(changed);
      texts.push_back(changed.substr(0, at + 1));
    }
  size_t mismatches = 0;
  for (const std::u16string& a : texts)
    for (const std::u16string& b : texts) {
      BSTR left = SysAllocStringLen(a.data(), static_cast<UINT>(a.size()));
      BSTR right = SysAllocStringLen(b.data(), static_cast<UINT>(b.size()));
      if (VarBstrCmp(left, right, LOCALE_USER_DEFAULT, 0) != definition(a, b)) ++mismatches;
      // Without case there is no tie-break, so the fold comparison alone is the expected order.
      if (VarBstrCmp(left, right, LOCALE_USER_DEFAULT, NORM_IGNORECASE) != sign(standin::compareNoCase(a, b)))
        ++mismatches;
      SysFreeString(left);
      SysFreeString(right);
    }
  EXPECT_EQ(mismatches, 0u);
}
