/*
 * Checks BSTR lengths, memory layout and contents through the public allocation functions. Strings
 * are made with and without a source, then measured both through the API and by reading the bytes
 * around the text. Further cases cover null, an oversized request, an injected allocation failure
 * and blocks reused after a free.
 */
#include "com/bstr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "standin/com/testing.h"

namespace {

// Reads the stored length directly, so the layout is checked independently of SysStringByteLen.
uint32_t prefixOf(BSTR text) {
  uint32_t length;
  std::memcpy(&length, reinterpret_cast<const char*>(text) - 4, 4);
  return length;
}

TEST(Bstr, LengthsInCharactersAndBytesWithThePrefixAndTerminator) {
  struct Case {
    BSTR text;
    UINT characters;
    UINT bytes;
  };
  // Byte lengths may be odd: 3 bytes count as 3 / 2 = 1 character.
  const Case cases[] = {
      {SysAllocString(u"Grüße"), 5, 10},          {SysAllocString(u""), 0, 0},
      {SysAllocStringLen(u"abc\0def", 7), 7, 14}, {SysAllocStringLen(nullptr, 3), 3, 6},
      {SysAllocStringByteLen("abc", 3), 1, 3},    {SysAllocStringByteLen(nullptr, 4), 2, 4},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.text, nullptr);
    EXPECT_EQ(SysStringLen(c.text), c.characters);
    EXPECT_EQ(SysStringByteLen(c.text), c.bytes);
    EXPECT_EQ(prefixOf(c.text), c.bytes);
    const char* bytes = reinterpret_cast<const char*>(c.text);
    // Checked as single bytes because after an odd length the terminator is not aligned to a
    // character.
    EXPECT_EQ(bytes[c.bytes], 0);
    EXPECT_EQ(bytes[c.bytes + 1], 0);
    SysFreeString(c.text);
  }
}

TEST(Bstr, TextIsCopiedAndZeroFilledWhenNoSourceIsGiven) {
  BSTR copy = SysAllocStringLen(u"abcdef", 3);
  EXPECT_EQ(std::u16string(copy), u"abc");
  BSTR zeros = SysAllocStringLen(nullptr, 2);
  EXPECT_EQ(zeros[0], 0);
  EXPECT_EQ(zeros[1], 0);
  SysFreeString(copy);
  SysFreeString(zeros);
}

TEST(Bstr, NullIsTheEmptyStringAndFreeingItDoesNothing) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);
  // The length exceeds the limit and is refused before any copying, so the one-character source is
  // not overrun.
  EXPECT_EQ(SysAllocStringLen(u"x", 0x7FFFFFFF), nullptr);
}

TEST(Bstr, InjectedFailureGivesNull) {
  // Only one failure is armed: the first allocation uses it up and the second succeeds.
  standin::com::test::failNextAllocations(1);
  EXPECT_EQ(SysAllocString(u"x"), nullptr);
  BSTR text = SysAllocString(u"x");
  EXPECT_NE(text, nullptr);
  SysFreeString(text);
}

// Freed blocks are handed out again: a reused one holds only the new text,
// zeros where no source is given, and its own length and terminator.
TEST(Bstr, AReusedBlockHoldsOnlyTheNewString) {
  // The freed string is two characters longer than the new one, so stale x characters would show
  // in the text and in its terminator.
  for (UINT length : {1u, 5u, 11u, 60u, 200u}) {
    std::u16string old(length + 2, u'x');
    SysFreeString(SysAllocStringLen(old.data(), static_cast<UINT>(old.size())));
    BSTR zeros = SysAllocStringLen(nullptr, length);
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(SysStringLen(zeros), length);
    EXPECT_EQ(std::u16string(zeros, length), std::u16string(length, u'\0'));
    EXPECT_EQ(zeros[length], 0);
    SysFreeString(zeros);
    // Three bytes of text put the two terminator bytes at offsets 3 and 4.
    BSTR odd = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(odd), 3u);
    EXPECT_EQ(reinterpret_cast<const char*>(odd)[3], 0);
    EXPECT_EQ(reinterpret_cast<const char*>(odd)[4], 0);
    SysFreeString(odd);
  }
}

}  // namespace
