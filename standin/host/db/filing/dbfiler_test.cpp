/*
 * Checks the two filers the other filing tests rely on: one keeps typed binary values in memory,
 * the other writes and parses DXF text. The binary tests write, rewind and read in the same order,
 * then try wrong types, wrong sizes and bad seeks. The DXF tests compare exact text, read items
 * back and feed in malformed groups. Both kinds of filer share one rule: a failure stays in the
 * status, and later calls return it until resetFilerStatus().
 */
#include "host/dbfiler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/dballoc.h"
#include "host/gepoint2d.h"
#include "host/gepoint3d.h"
#include "host/gescale3d.h"
#include "host/gevector2d.h"
#include "host/gevector3d.h"
#include "host/ovstring.h"
#include "standin/host/db/testing_db.h"

namespace {

using standin::host::test::DxfTextFiler;
using standin::host::test::MemoryDwgFiler;

// The values are picked to expose a filer that narrows a number or mixes up signs. 65000 is above
// the int16_t limit of 32767, 4000000000 is above the int32_t limit of 2147483647, and
// 18000000000000000000 is above the int64_t limit.
TEST(HostFilerMemory, EveryWrittenValueReadsBackEqual) {
  MemoryDwgFiler filer;
  const char bytes[4] = {1, 2, 3, 4};
  char chunkData[3] = {9, 8, 7};
  int marker = 0;
  filer.writeBool(true);
  // 256 has a zero low byte, so it would come back as 0 if it were filed in 8 bits.
  filer.writeBoolean(256);
  filer.writeInt8(-5);
  filer.writeInt16(-30000);
  filer.writeInt32(-2000000000);
  filer.writeInt64(-9000000000000LL);
  filer.writeUInt8(250);
  filer.writeUInt16(65000);
  filer.writeUInt32(4000000000u);
  filer.writeUInt64(18000000000000000000ull);
  filer.writeDouble(0.1);
  filer.writePoint2d(OvGePoint2d(1.5, -2.5));
  filer.writePoint3d(OvGePoint3d(1, 2, 3));
  filer.writeVector2d(OvGeVector2d(0.25, 0.5));
  filer.writeVector3d(OvGeVector3d(0, 0, -1));
  filer.writeScale3d(OvGeScale3d(2, 3, 4));
  filer.writeString(u"Zo\u00EB");
  filer.writeString(OvString(u""));
  filer.writeBytes(bytes, 4);
  filer.writeBinaryChunk(OvBinary{3, chunkData});
  filer.writeHandle(OvDbHandle(0xABCDEF));
  filer.writeAddress(&marker);
  ASSERT_EQ(filer.filerStatus(), Vorn::eOK);

  // Reading starts again at the first value. From here the reads must follow the order of the
  // writes above.
  filer.rewind();
  bool b = false;
  OvBoolean boolean = 0;
  int8_t i8 = 0;
  int16_t i16 = 0;
  int32_t i32 = 0;
  int64_t i64 = 0;
  uint8_t u8 = 0;
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  uint64_t u64 = 0;
  double d = 0;
  OvGePoint2d p2;
  OvGePoint3d p3;
  OvGeVector2d v2;
  OvGeVector3d v3;
  OvGeScale3d scale;
  WCHAR* text = nullptr;
  // Starts non-empty, so the check below proves that reading an empty text overwrites the old
  // content.
  OvString empty(u"x");
  char readBytes[4] = {};
  OvBinary chunk{};
  OvDbHandle handle;
  const void* address = nullptr;
  EXPECT_EQ(filer.readBool(&b), Vorn::eOK);
  filer.readBoolean(&boolean);
  filer.readInt8(&i8);
  filer.readInt16(&i16);
  filer.readInt32(&i32);
  filer.readInt64(&i64);
  filer.readUInt8(&u8);
  filer.readUInt16(&u16);
  filer.readUInt32(&u32);
  filer.readUInt64(&u64);
  filer.readDouble(&d);
  filer.readPoint2d(&p2);
  filer.readPoint3d(&p3);
  filer.readVector2d(&v2);
  filer.readVector3d(&v3);
  filer.readScale3d(&scale);
  // This overload hands over an allocated buffer, which the test must release with ovdbFree. The
  // OvString overload in the next line needs no release.
  filer.readString(&text);
  filer.readString(empty);
  filer.readBytes(readBytes, 4);
  filer.readBinaryChunk(&chunk);
  filer.readHandle(&handle);
  EXPECT_EQ(filer.readAddress(&address), Vorn::eOK);
  EXPECT_EQ(filer.filerStatus(), Vorn::eOK);

  EXPECT_TRUE(b);
  EXPECT_EQ(boolean, 256);
  EXPECT_EQ(i8, -5);
  EXPECT_EQ(i16, -30000);
  EXPECT_EQ(i32, -2000000000);
  EXPECT_EQ(i64, -9000000000000LL);
  EXPECT_EQ(u8, 250);
  EXPECT_EQ(u16, 65000);
  EXPECT_EQ(u32, 4000000000u);
  EXPECT_EQ(u64, 18000000000000000000ull);
  // EXPECT_EQ on doubles is exact, so 0.1 has to return without any rounding.
  EXPECT_EQ(d, 0.1);
  EXPECT_EQ(p2.x, 1.5);
  EXPECT_EQ(p2.y, -2.5);
  EXPECT_EQ(p3.z, 3.0);
  EXPECT_EQ(v2.y, 0.5);
  EXPECT_EQ(v3.z, -1.0);
  EXPECT_EQ(scale.sz, 4.0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"Zo\u00EB");
  ovdbFree(text);
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(std::string(readBytes, 4), std::string(bytes, 4));
  ASSERT_EQ(chunk.clen, 3);
  EXPECT_EQ(std::string(chunk.buf, 3), std::string(chunkData, 3));
  // The buffer of a binary chunk belongs to the caller too.
  ovdbFree(chunk.buf);
  EXPECT_EQ(handle.value(), 0xABCDEFu);
  EXPECT_EQ(address, &marker);
}

TEST(HostFilerMemory, AReadOfAnotherTypeFailsAndTheStatusStays) {
  MemoryDwgFiler filer;
  filer.writeInt32(7);
  filer.writeDouble(2.0);
  filer.rewind();
  double d = 1.0;
  EXPECT_EQ(filer.readDouble(&d), Vorn::eFilerError);
  // A failed read sets its output to zero and does not leave the 1.0 it held before.
  EXPECT_EQ(d, 0.0);
  int32_t i = 5;
  // The right read after a failure fails too: the status is sticky.
  EXPECT_EQ(filer.readInt32(&i), Vorn::eFilerError);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(filer.filerStatus(), Vorn::eFilerError);
  filer.resetFilerStatus();
  // The failed reads consumed nothing: once the status is reset, the first value, 7, is still
  // next.
  EXPECT_EQ(filer.readInt32(&i), Vorn::eOK);
  EXPECT_EQ(i, 7);
}

TEST(HostFilerMemory, ReadingPastTheEndOrTheWrongByteCountFails) {
  MemoryDwgFiler filer;
  const char bytes[3] = {1, 2, 3};
  filer.writeBytes(bytes, 3);
  filer.rewind();
  char buffer[4];
  // The byte count is part of what is checked: asking for 4 of 3 written bytes fails and leaves
  // the position alone, so the read of 3 works after the reset.
  EXPECT_EQ(filer.readBytes(buffer, 4), Vorn::eFilerError);
  filer.resetFilerStatus();
  EXPECT_EQ(filer.readBytes(buffer, 3), Vorn::eOK);
  bool b = true;
  EXPECT_EQ(filer.readBool(&b), Vorn::eEndOfFile);
  EXPECT_FALSE(b);
  // The end-of-file status is still set here, yet the null pointer is what gets reported, so the
  // argument is tested before the status.
  EXPECT_EQ(filer.readBool(nullptr), Vorn::eNullObjectPointer);
}

TEST(HostFilerMemory, SeekAndTellMoveWithinTheWrittenBytes) {
  MemoryDwgFiler filer;
  filer.writeInt16(1);
  // Both values have the same type and take the same space, so this offset is also the size of one
  // of them. That is why seeking to -second from the end lands on the second value again.
  int64_t second = filer.tell();
  filer.writeInt16(2);
  EXPECT_EQ(filer.seek(second, SEEK_SET), Vorn::eOK);
  int16_t value = 0;
  filer.readInt16(&value);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(filer.seek(-second, SEEK_END), Vorn::eOK);
  EXPECT_EQ(filer.tell(), second);
  EXPECT_EQ(filer.seek(1, SEEK_END), Vorn::eInvalidInput);
  EXPECT_EQ(filer.seek(-1, SEEK_SET), Vorn::eInvalidInput);
  EXPECT_EQ(filer.seek(0, 99), Vorn::eInvalidInput);
  // The three refused seeks (past the end, before the start, unknown origin) left the position
  // where it was.
  EXPECT_EQ(filer.tell(), second);
}

TEST(HostFilerMemory, VersionTypeAndAFailingVersionQuery) {
  MemoryDwgFiler filer(OvDb::kUndoFiler, OvDb::kDwgVersion23, OvDb::kMRelease0);
  OvDb::OvDbDwgVersion version;
  OvDb::MaintenanceReleaseVersion maintenance;
  EXPECT_EQ(filer.filerType(), OvDb::kUndoFiler);
  ASSERT_EQ(filer.dwgVersion(version, maintenance), Vorn::eOK);
  EXPECT_EQ(version, 23);
  // Makes the version query itself fail, so that callers' handling of that error can be tested.
  filer.setDwgVersionStatus(Vorn::eNotImplementedYet);
  EXPECT_EQ(filer.dwgVersion(version, maintenance), Vorn::eNotImplementedYet);
}

// DXF text.

TEST(HostFilerDxf, GroupsAreCodeAndValueLines) {
  DxfTextFiler filer;
  filer.writeString(OvDb::kDxfStart, u"LINE");
  filer.writeInt16(static_cast<OvDb::DxfCode>(70), 1);
  filer.writeDouble(static_cast<OvDb::DxfCode>(40), 0.5);
  // One point becomes three groups, its Y and Z under the code plus 10 and plus 20: here 10, 20
  // and 30.
  filer.writePoint3d(OvDb::kDxfXCoord, OvGePoint3d(1, 2, 3));
  filer.writeBoolean(static_cast<OvDb::DxfCode>(92), 256);
  filer.writeOvDbHandle(OvDb::kDxfHandle, OvDbHandle(255));
  // A line break inside a text would break the pairing of code and value lines, so it is written
  // as ^J. A real caret becomes a caret and a space, which keeps it distinct from such an escape.
  filer.writeString(OvDb::kDxfText, u"a\nb^c");
  EXPECT_EQ(filer.text(), "  0\nLINE\n 70\n1\n 40\n0.5\n 10\n1\n 20\n2\n 30\n3\n 92\n256\n  5\nFF\n  1\na^Jb^ c\n");
}

TEST(HostFilerDxf, DoublesUseTheFilerPrecisionOrTheOneGiven) {
  DxfTextFiler filer;
  filer.writeDouble(static_cast<OvDb::DxfCode>(40), 1.0 / 3.0);
  filer.writeDouble(static_cast<OvDb::DxfCode>(40), 1.0 / 3.0, 4);
  filer.setPrecision(6);
  filer.writeDouble(static_cast<OvDb::DxfCode>(40), 1.0 / 3.0);
  EXPECT_EQ(filer.precision(), 6);
  EXPECT_EQ(filer.text(), " 40\n0.3333333333333333\n 40\n0.3333\n 40\n0.333333\n");
}

// The group code decides which member of resval is filled. The groups 10, 20 and 30 are gathered
// into one item, so a single read moves past all three.
TEST(HostFilerDxf, ReadingGivesTypedItemsAndStopsAtTheNextObject) {
  DxfTextFiler filer(
      "  5\n2A\n 10\n1.5\n 20\n-2\n 30\n4\n 11\n7\n 21\n8\n 70\n3\n 90\n70000\n  1\nx^Jy\n  0\nCIRCLE\n");
  ovresbuf item;
  ASSERT_EQ(filer.readItem(&item), Vorn::eOK);
  EXPECT_EQ(item.restype, 5);
  EXPECT_EQ(std::u16string(item.resval.rstring), u"2A");
  ASSERT_EQ(filer.readItem(&item), Vorn::eOK);
  EXPECT_EQ(item.restype, 10);
  EXPECT_EQ(item.resval.rpoint[0], 1.5);
  EXPECT_EQ(item.resval.rpoint[1], -2.0);
  EXPECT_EQ(item.resval.rpoint[2], 4.0);
  ASSERT_EQ(filer.readItem(&item), Vorn::eOK);  // a 2D point: no group 31
  EXPECT_EQ(item.restype, 11);
  EXPECT_EQ(item.resval.rpoint[1], 8.0);
  EXPECT_EQ(item.resval.rpoint[2], 0.0);
  ASSERT_EQ(filer.readItem(&item), Vorn::eOK);
  EXPECT_EQ(item.resval.rint, 3);
  ASSERT_EQ(filer.readItem(&item), Vorn::eOK);
  // 70000 does not fit in 16 bits, so group 90 must be read through rlong.
  EXPECT_EQ(item.resval.rlong, 70000);
  ASSERT_EQ(filer.readItem(&item), Vorn::eOK);
  EXPECT_EQ(std::u16string(item.resval.rstring), u"x\ny");
  EXPECT_TRUE(filer.atEndOfObject());
  // Group 0 starts the next object and is not given out as an item; nextObject() takes it and
  // returns its name.
  EXPECT_EQ(filer.readItem(&item), Vorn::eEndOfObject);
  OvString name;
  ASSERT_TRUE(filer.nextObject(name));
  EXPECT_EQ(name, OvString(u"CIRCLE"));
  EXPECT_EQ(filer.readItem(&item), Vorn::eEndOfFile);
  // Reaching the end of an object or of the file is a normal way to stop and does not set the
  // sticky status.
  EXPECT_EQ(filer.filerStatus(), Vorn::eOK);
}

TEST(HostFilerDxf, PushBackAndSubclassMarkers) {
  DxfTextFiler filer("100\nOvDbEntity\n  8\nWALLS\n");
  // A marker that does not match stays in place, so the next call can still find it. A match
  // consumes it, and the first item after it is group 8.
  EXPECT_FALSE(filer.atSubclassData(u"OvDbLine"));
  EXPECT_TRUE(filer.atSubclassData(u"OvDbEntity"));
  ovresbuf item;
  ASSERT_EQ(filer.readItem(&item), Vorn::eOK);
  EXPECT_EQ(item.restype, 8);
  filer.pushBackItem();
  ASSERT_EQ(filer.readItem(&item), Vorn::eOK);
  EXPECT_EQ(std::u16string(item.resval.rstring), u"WALLS");
  EXPECT_TRUE(filer.atEOF());
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct BadGroup {
  const char* name;
  const char* text;
};

class HostFilerDxfBadGroup : public ::testing::TestWithParam<BadGroup> {};

TEST_P(HostFilerDxfBadGroup, SetsInvalidDxfCodeWithoutCrashing) {
  DxfTextFiler filer(GetParam().text);
  ovresbuf item;
  EXPECT_EQ(filer.readItem(&item), Vorn::eInvalidDxfCode) << GetParam().name;
  EXPECT_EQ(filer.filerStatus(), Vorn::eInvalidDxfCode);
  // A failed parse has to leave a message as well as a status.
  EXPECT_NE(std::u16string(filer.errorMessage()), u"");
  // The failure stays until the status is reset.
  EXPECT_EQ(filer.readItem(&item), Vorn::eInvalidDxfCode);
}

// Each text breaks one rule: 99999 is above the 16-bit limit of 32767, a point's group 10 is
// followed by 30 with no 20, and three hex digits do not fill whole bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, HostFilerDxfBadGroup,
    ::testing::Values(BadGroup{"CodeNotANumber", "ten\n1.0\n"}, BadGroup{"DoubleNotANumber", " 40\nabc\n"},
                      BadGroup{"Int16WithFraction", " 70\n1.5\n"}, BadGroup{"Int16OutOfRange", " 70\n99999\n"},
                      BadGroup{"PointWithoutY", " 10\n1\n 30\n2\n"}, BadGroup{"BinaryOddDigits", "310\nABC\n"},
                      BadGroup{"CodeWithoutValue", " 40\n"}),
    [](const ::testing::TestParamInfo<BadGroup>& info) { return info.param.name; });

TEST(HostFilerDxf, SetErrorKeepsTheMessageAndStatus) {
  DxfTextFiler filer;
  EXPECT_EQ(filer.setError(Vorn::eDegenerateGeometry, u"Bad loop %d", 3), Vorn::eDegenerateGeometry);
  EXPECT_EQ(std::u16string(filer.errorMessage()), u"Bad loop 3");
  // A write after the error does not succeed; it returns the status that setError() stored.
  EXPECT_EQ(filer.writeInt16(static_cast<OvDb::DxfCode>(70), 1), Vorn::eDegenerateGeometry);
  // Without a status argument, setError() returns eBadDxfSequence.
  EXPECT_EQ(filer.setError(u"sequence"), Vorn::eBadDxfSequence);
  filer.resetFilerStatus();
  EXPECT_EQ(filer.filerStatus(), Vorn::eOK);
}

// Samples codes from the different ranges. Code 10 opens a point, while 20 met on its own is a
// plain double, and 5000 lies outside the known ranges.
TEST(HostFilerDxf, ValueKindsFollowTheFormatsRanges) {
  struct Case {
    int code;
    OvDb::DxfValueKind kind;
  } cases[] = {{0, OvDb::kDxfKindString},   {5, OvDb::kDxfKindHandle},   {10, OvDb::kDxfKindPoint},
               {20, OvDb::kDxfKindDouble},  {40, OvDb::kDxfKindDouble},  {62, OvDb::kDxfKindInt16},
               {92, OvDb::kDxfKindInt32},   {100, OvDb::kDxfKindString}, {160, OvDb::kDxfKindInt64},
               {210, OvDb::kDxfKindPoint},  {290, OvDb::kDxfKindBool},   {310, OvDb::kDxfKindBinary},
               {330, OvDb::kDxfKindHandle}, {420, OvDb::kDxfKindInt32},  {463, OvDb::kDxfKindDouble},
               {470, OvDb::kDxfKindString}, {1071, OvDb::kDxfKindInt32}, {5000, OvDb::kDxfKindUnknown}};
  for (const Case& c : cases) EXPECT_EQ(ovdbDxfValueKind(c.code), c.kind) << "group " << c.code;
}

}  // namespace
