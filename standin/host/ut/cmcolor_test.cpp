/*
 * Pins down how a colour packs its method, index or RGB into one 32-bit word, and how OvCmColor
 * adds names and a byte form on top. Table-driven cases run the same checks over ordinary, special
 * and refused values. Refusals are followed by a look at the object, since a failed setter must
 * leave it unchanged. Each test builds its own colours, so the order of tests does not matter.
 */
#include "host/cmcolor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(HostColor, MethodsLiveInTheTopByteOfTheRawValue) {
  struct Case {
    OvCmEntityColor::ColorMethod method;
    uint32_t raw;
  };
  const Case cases[] = {{OvCmEntityColor::kByLayer, 0xC0000000}, {OvCmEntityColor::kByBlock, 0xC1000000},
                        {OvCmEntityColor::kByColor, 0xC2000000}, {OvCmEntityColor::kByACI, 0xC3000000},
                        {OvCmEntityColor::kByPen, 0xC4000000},   {OvCmEntityColor::kForeground, 0xC5000000},
                        {OvCmEntityColor::kNone, 0xC8000000}};
  for (const Case& c : cases) {
    OvCmColor color;
    ASSERT_EQ(color.setColorMethod(c.method), Vorn::eOK);
    EXPECT_EQ(color.colorMethod(), c.method);
    EXPECT_EQ(color.color(), c.raw);
  }
  // Both refused values have a top byte below the method range, once through the enum and once
  // through the raw word.
  OvCmColor color;
  EXPECT_EQ(color.setColorMethod(static_cast<OvCmEntityColor::ColorMethod>(0x12)), Vorn::eInvalidInput);
  EXPECT_EQ(color.setColor(0x01020304), Vorn::eInvalidInput);
  EXPECT_TRUE(color.isByLayer());  // unchanged default
}

TEST(HostColor, RgbPacksRedGreenBlueBelowTheMethod) {
  OvCmColor color;
  color.setRGB(10, 20, 30);
  EXPECT_TRUE(color.isByColor());
  // 10, 20 and 30 are 0x0A, 0x14 and 0x1E, placed below the method byte 0xC2.
  EXPECT_EQ(color.color(), 0xC20A141Eu);
  EXPECT_EQ(color.red(), 10);
  EXPECT_EQ(color.green(), 20);
  EXPECT_EQ(color.blue(), 30);
  OvCmEntityColor raw;
  // The reverse direction: a ready-packed word is taken as it is and its components are read out.
  ASSERT_EQ(raw.setColor(0xC2FF8001), Vorn::eOK);
  EXPECT_EQ(raw.red(), 0xFF);
  EXPECT_EQ(raw.green(), 0x80);
  EXPECT_EQ(raw.blue(), 0x01);
  EXPECT_TRUE(color.entityColor() == OvCmEntityColor(10, 20, 30));
}

TEST(HostColor, ColourIndexesMapToTheirMethods) {
  struct Case {
    int16_t index;
    Vorn::ErrorStatus status;
    OvCmEntityColor::ColorMethod method;
    int16_t readBack;
  };
  const Case cases[] = {
      {256, Vorn::eOK, OvCmEntityColor::kByLayer, 256},      {0, Vorn::eOK, OvCmEntityColor::kByBlock, 0},
      {257, Vorn::eOK, OvCmEntityColor::kNone, 257},         {1, Vorn::eOK, OvCmEntityColor::kByACI, 1},
      {255, Vorn::eOK, OvCmEntityColor::kByACI, 255},        {300, Vorn::eOutOfRange, OvCmEntityColor::kByColor, 0},
      {-3, Vorn::eOutOfRange, OvCmEntityColor::kByColor, 0},
  };
  for (const Case& c : cases) {
    OvCmColor color;
    // Starting from a true colour makes a refusal visible, because the method then still reads
    // ByColor. A default colour would already be ByLayer and hide a wrongly accepted 256.
    color.setRGB(0, 0, 0);
    ASSERT_EQ(color.setColorIndex(c.index), c.status) << c.index;
    EXPECT_EQ(color.colorMethod(), c.method) << c.index;
    // After a refusal colorIndex would report the palette match for black, which says nothing
    // about the index tried.
    if (c.status == Vorn::eOK) {
      EXPECT_EQ(color.colorIndex(), c.readBack) << c.index;
    }
  }
}

TEST(HostColor, EntityColoursKeepAnyIndexAndNameItsSpecialValues) {
  struct Case {
    int16_t index;
    bool byLayer, byBlock, foreground, none, frozen, off;
  };
  const Case cases[] = {
      {256, true, false, false, false, false, false},    {0, false, true, false, false, false, false},
      {7, false, false, true, false, false, false},      {257, false, false, false, true, false, false},
      {-32700, false, false, false, false, true, false}, {-5, false, false, false, false, false, true},
      {300, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    OvCmEntityColor color;
    ASSERT_EQ(color.setColorIndex(c.index), Vorn::eOK);
    // Unlike OvCmColor, the entity colour keeps the ByACI method even for 256, 0 and 257. The
    // predicates must therefore look at the index as well as the method.
    EXPECT_TRUE(color.isByACI());
    EXPECT_EQ(color.colorIndex(), c.index);
    EXPECT_EQ(color.isByLayer(), c.byLayer) << c.index;
    EXPECT_EQ(color.isByBlock(), c.byBlock) << c.index;
    EXPECT_EQ(color.isForeground(), c.foreground) << c.index;
    EXPECT_EQ(color.isNone(), c.none) << c.index;
    EXPECT_EQ(color.isLayerFrozen(), c.frozen) << c.index;
    EXPECT_EQ(color.isLayerOff(), c.off) << c.index;
  }
  OvCmEntityColor unset;
  // The same meaning must come out when the index arrives inside a raw word instead of through
  // setColorIndex.
  unset.setColor(0xC3000000 | 257);
  EXPECT_TRUE(unset.isNone());
}

TEST(HostColor, PaletteLooksUpBothWays) {
  struct Case {
    uint8_t index;
    uint32_t rgb;
  };
  const Case anchors[] = {{1, 0xFF0000}, {2, 0xFFFF00}, {3, 0x00FF00}, {4, 0x00FFFF}, {5, 0x0000FF},
                          {6, 0xFF00FF}, {7, 0xFFFFFF}, {8, 0x808080}, {9, 0xC0C0C0}};
  for (const Case& c : anchors) {
    EXPECT_EQ(OvCmEntityColor::lookUpRGB(c.index), c.rgb);
    // The packed value is split into its three bytes, because lookUpRGB returns one word and
    // lookUpACI takes components.
    EXPECT_EQ(OvCmEntityColor::lookUpACI(c.rgb >> 16, (c.rgb >> 8) & 0xFF, c.rgb & 0xFF), c.index);
  }
  // Every index comes back from its own colour, unless an earlier index has
  // the same colour.
  for (int i = 1; i < 256; ++i) {
    const uint32_t rgb = OvCmEntityColor::lookUpRGB(static_cast<uint8_t>(i));
    const uint8_t back = OvCmEntityColor::lookUpACI(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
    EXPECT_EQ(OvCmEntityColor::lookUpRGB(back), rgb) << i;
    // Where several indexes share a colour, the lookup must settle on the lowest, so the result
    // can be smaller than i but never larger.
    EXPECT_LE(back, i);
  }
  EXPECT_EQ(OvCmEntityColor::lookUpACI(250, 5, 3), 1);  // nearly red
  OvCmColor trueColour;
  trueColour.setRGB(254, 1, 0);
  EXPECT_EQ(trueColour.colorIndex(), 1);  // a true colour reports its nearest index
  OvCmColor indexed;
  indexed.setColorIndex(5);
  // An indexed colour holds no RGB of its own; this 255 comes from palette entry 5, 0x0000FF.
  EXPECT_EQ(indexed.blue(), 255);
}

TEST(HostColor, NamesBelongToTheColourValue) {
  OvCmColor color;
  color.setRGB(1, 2, 3);
  // A colour name without a book name is refused, and the next line shows that a later valid pair
  // still works.
  EXPECT_FALSE(color.setNames(u"Sky", u""));
  ASSERT_TRUE(color.setNames(u"Sky", u"Book A"));
  EXPECT_TRUE(color.hasColorName());
  EXPECT_EQ(OvString(color.bookName()), OvString(u"Book A"));
  EXPECT_EQ(color.colorNameForDisplay(), OvString(u"Sky (1,2,3)"));
  OvCmColor plain;
  plain.setRGB(1, 2, 3);
  EXPECT_FALSE(plain == color);  // same value, different names
  color.setRGB(1, 2, 3);         // a new value drops the names
  EXPECT_FALSE(color.hasBookName());
  EXPECT_TRUE(plain == color);
  EXPECT_EQ(plain.colorNameForDisplay(), OvString(u"1,2,3"));
  OvCmColor layer;
  EXPECT_EQ(layer.colorNameForDisplay(), OvString(u"ByLayer"));
}

TEST(HostColor, SerializedColoursReadBackAndBadBytesAreRefused) {
  OvCmColor color;
  color.setRGB(200, 100, 50);
  color.setNames(u"Warm", u"Book");
  int size = 0;
  ASSERT_EQ(color.serializeOut(nullptr, &size), Vorn::eOK);
  // Four bytes of value, then for each name a 2-byte length and four 2-byte units, 24 in all.
  EXPECT_EQ(size, 4 + 2 + 8 + 2 + 8);
  std::vector<unsigned char> bytes(size);
  // The length argument is also an output, so the short attempt uses its own variable and leaves
  // size intact for the real call.
  int shortRoom = size - 1;
  EXPECT_EQ(color.serializeOut(bytes.data(), &shortRoom), Vorn::eBufferTooSmall);
  ASSERT_EQ(color.serializeOut(bytes.data(), &size), Vorn::eOK);
  // The word is 0xC2C86432, stored as 32 64 C8 C2.
  EXPECT_EQ(bytes[3], 0xC2);  // the method byte, little-endian value first

  OvCmColor back;
  int read = size;
  ASSERT_EQ(back.serializeIn(bytes.data(), &read), Vorn::eOK);
  EXPECT_EQ(read, size);
  EXPECT_TRUE(back == color);

  // One object takes all the refused reads, so the final check would reveal a partial change made
  // by any of them.
  OvCmColor untouched;
  // Every proper prefix, from 0 to 23 bytes, has to be refused, wherever the cut falls: in the
  // value, a length or a name.
  for (int cut = 0; cut < size; ++cut) {
    int room = cut;
    EXPECT_EQ(untouched.serializeIn(bytes.data(), &room), Vorn::eInvalidInput) << cut;
  }
  std::vector<unsigned char> badMethod = bytes;
  // Only the method byte is damaged, so the length checks pass and the refusal must come from
  // validating the value.
  badMethod[3] = 0x11;
  read = size;
  EXPECT_EQ(untouched.serializeIn(badMethod.data(), &read), Vorn::eInvalidInput);
  EXPECT_EQ(untouched.serializeIn(nullptr, &read), Vorn::eInvalidInput);
  EXPECT_TRUE(untouched.isByLayer());
}

TEST(HostColor, TransparencyMethodsAndAlpha) {
  OvCmTransparency transparency;
  EXPECT_TRUE(transparency.isByLayer());
  transparency.setAlpha(255);
  EXPECT_TRUE(transparency.isByAlpha());
  EXPECT_TRUE(transparency.isSolid());
  // The method sits in the top byte and the alpha in the lowest. Alpha 255 is solid and alpha 0 is
  // clear.
  EXPECT_EQ(transparency.serializeOut(), 0x020000FFu);
  transparency.setMethod(OvCmTransparency::kByBlock);
  EXPECT_TRUE(transparency.isByBlock());
  // Being clear depends on an alpha value, so a transparency taken from the block does not count
  // as clear.
  EXPECT_FALSE(transparency.isClear());
  EXPECT_TRUE(OvCmTransparency(0).isClear());
}

}  // namespace
