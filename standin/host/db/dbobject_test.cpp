/*
 * Checks the open, close, erase and clone rules of database objects, the uniqueness of their ids
 * and handles, entity listing, extents and the text form of handles. Most tests share a fixture
 * that leaves a closed line from (0,0,0) to (1,0,0) in the current space, then open it by id and
 * compare statuses. An open that is not closed makes later ones fail, so the tests pair them, and
 * some end with an open for write to show that nothing was left open.
 */
#include "host/dbobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "host/dbcircle.h"
#include "host/dbdatabase.h"
#include "host/dbextents.h"
#include "host/dbline.h"
#include "host/dbsymtb.h"
#include "host/gematrix3d.h"
#include "standin/host/db/testing_db.h"

namespace {

// A database with one line in model space, closed.
class HostDbOpenClose : public ::testing::Test {
 protected:
  void SetUp() override {
    OvDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(ovdbOpenObject(space, db.currentSpaceId(), OvDb::kForWrite), Vorn::eOK);
    auto* line = new OvDbLine(OvGePoint3d(0, 0, 0), OvGePoint3d(1, 0, 0));
    ASSERT_EQ(space->appendOvDbEntity(lineId, line), Vorn::eOK);
    EXPECT_TRUE(line->isWriteEnabled());  // a new object stays open for write
    // Without these two calls the first open in a test would find the line or the space still open
    // for write.
    line->close();
    space->close();
  }

  OvDbDatabase db;
  OvDbObjectId lineId;
};

TEST_F(HostDbOpenClose, WritingToAnObjectOpenForReadFailsAndChangesNothing) {
  OvDbLine* line = nullptr;
  ASSERT_EQ(ovdbOpenObject(line, lineId, OvDb::kForRead), Vorn::eOK);
  EXPECT_EQ(line->assertWriteEnabled(), Vorn::eNotOpenForWrite);
  EXPECT_EQ(line->setStartPoint(OvGePoint3d(5, 5, 5)), Vorn::eNotOpenForWrite);
  EXPECT_EQ(line->transformBy(OvGeMatrix3d::translation(OvGeVector3d(1, 0, 0))), Vorn::eNotOpenForWrite);
  EXPECT_EQ(line->erase(), Vorn::eNotOpenForWrite);
  // Neither the move to (5,5,5) nor the shift by (1,0,0) may have reached the line.
  EXPECT_EQ(line->startPoint(), OvGePoint3d(0, 0, 0));
  EXPECT_EQ(line->close(), Vorn::eOK);
}

TEST_F(HostDbOpenClose, ReadersShareAnObjectAndAWriterWaitsForThemAll) {
  OvDbObject* first = nullptr;
  OvDbObject* second = nullptr;
  OvDbObject* writer = nullptr;
  ASSERT_EQ(ovdbOpenOvDbObject(first, lineId, OvDb::kForRead), Vorn::eOK);
  ASSERT_EQ(ovdbOpenOvDbObject(second, lineId, OvDb::kForRead), Vorn::eOK);
  // Both opens give the same object, so its reader count is now 2.
  EXPECT_EQ(first, second);
  EXPECT_EQ(ovdbOpenOvDbObject(writer, lineId, OvDb::kForWrite), Vorn::eWasOpenForRead);
  EXPECT_EQ(writer, nullptr);
  EXPECT_EQ(first->upgradeOpen(), Vorn::eHadMultipleReaders);
  first->close();
  // Closing the first reader brought the count from 2 to 1, which is what upgradeOpen requires.
  EXPECT_EQ(second->upgradeOpen(), Vorn::eOK);
  EXPECT_TRUE(second->isWriteEnabled());
  EXPECT_EQ(ovdbOpenOvDbObject(writer, lineId, OvDb::kForRead), Vorn::eWasOpenForWrite);
  EXPECT_EQ(ovdbOpenOvDbObject(writer, lineId, OvDb::kForWrite), Vorn::eWasOpenForWrite);
  // The upgrade used up the remaining read, so this single close() ends everything.
  second->close();
  EXPECT_EQ(second->close(), Vorn::eNotOpenForRead);  // closed once too often
  ASSERT_EQ(ovdbOpenOvDbObject(writer, lineId, OvDb::kForWrite), Vorn::eOK);
  writer->close();
}

TEST_F(HostDbOpenClose, AnErasedObjectOpensOnlyWhenAskedFor) {
  OvDbObject* object = nullptr;
  ASSERT_EQ(ovdbOpenOvDbObject(object, lineId, OvDb::kForWrite), Vorn::eOK);
  ASSERT_EQ(object->erase(), Vorn::eOK);
  EXPECT_EQ(object->erase(), Vorn::eWasErased);
  object->close();
  EXPECT_TRUE(lineId.isErased());
  EXPECT_EQ(ovdbOpenOvDbObject(object, lineId, OvDb::kForRead), Vorn::eWasErased);
  EXPECT_EQ(object, nullptr);
  // The last argument admits erased objects; without it the line could never be brought back.
  ASSERT_EQ(ovdbOpenOvDbObject(object, lineId, OvDb::kForWrite, true), Vorn::eOK);
  EXPECT_EQ(object->erase(false), Vorn::eOK);
  object->close();
  EXPECT_EQ(ovdbOpenOvDbObject(object, lineId, OvDb::kForRead), Vorn::eOK);
  object->close();
}

TEST_F(HostDbOpenClose, BadIdsAndWrongClassesGiveStatuses) {
  OvDbObject* object = nullptr;
  OvDbEntity* entity = nullptr;
  OvDbCircle* circle = nullptr;
  EXPECT_EQ(ovdbOpenOvDbObject(object, OvDbObjectId::kNull, OvDb::kForRead), Vorn::eNullObjectId);
  EXPECT_EQ(ovdbOpenOvDbEntity(entity, OvDbObjectId::kNull, OvDb::kForRead), Vorn::eNullObjectId);
  // The typed open has to give up the object it cannot cast, or the open for write at the end
  // would fail.
  EXPECT_EQ(ovdbOpenObject(circle, lineId, OvDb::kForRead), Vorn::eNotThatKindOfClass);
  EXPECT_EQ(circle, nullptr);
  EXPECT_EQ(ovdbOpenOvDbEntity(entity, db.blockTableId(), OvDb::kForRead), Vorn::eNotAnEntity);
  // The value 7 matches no open mode, so the switch in OvDbObjectAccess::open falls through.
  EXPECT_EQ(ovdbOpenOvDbObject(object, lineId, static_cast<OvDb::OpenMode>(7)), Vorn::eInvalidOpenState);
  // The failed opens left nothing open.
  ASSERT_EQ(ovdbOpenOvDbObject(object, lineId, OvDb::kForWrite), Vorn::eOK);
  object->close();
}

TEST_F(HostDbOpenClose, IdsAndHandlesAreUniqueAndFindEachOther) {
  OvDbBlockTableRecord* space = nullptr;
  ASSERT_EQ(ovdbOpenObject(space, db.currentSpaceId(), OvDb::kForWrite), Vorn::eOK);
  // Four handles known before the loop; a set, so that a repeated handle would show up as a
  // smaller count.
  std::set<uint64_t> handles = {lineId.handle().value(), db.blockTableId().handle().value(),
                                db.namedObjectsDictionaryId().handle().value(), db.currentSpaceId().handle().value()};
  for (int i = 0; i < 20; ++i) {
    OvDbObjectId id;
    ASSERT_EQ(space->appendOvDbEntity(id, new OvDbCircle()), Vorn::eOK);
    handles.insert(id.handle().value());
    EXPECT_EQ(id.nonForwardedHandle(), id.handle());
    OvDbObjectId found;
    ASSERT_EQ(db.getOvDbObjectId(found, false, id.handle()), Vorn::eOK);
    EXPECT_EQ(found, id);
    EXPECT_EQ(id.database(), &db);
    OvDbObject* object = nullptr;
    // The circle was just appended and is still open for write, so even a reader is refused.
    ASSERT_EQ(ovdbOpenOvDbObject(object, id, OvDb::kForRead, false), Vorn::eWasOpenForWrite);
  }
  space->close();
  // The 4 handles from the start plus 20 circles, with no duplicates.
  EXPECT_EQ(handles.size(), 24u);
  EXPECT_FALSE(handles.count(0));
  // The set is ordered, so its last element is the greatest handle given out; the seed must lie
  // above it.
  EXPECT_GT(db.handseed().value(), *handles.rbegin());
  OvDbObjectId none;
  EXPECT_EQ(db.getOvDbObjectId(none, false, OvDbHandle()), Vorn::eNullHandle);
  // The seed is not yet given to an object, so looking it up finds nothing.
  EXPECT_EQ(db.getOvDbObjectId(none, false, db.handseed()), Vorn::eUnknownHandle);
}

TEST_F(HostDbOpenClose, AnObjectInNoDatabaseIsFreeToChangeAndCannotBeAdded) {
  // On the stack and without a stub: changes need no open, close() has nothing to undo, and
  // erase() has no flag to set.
  OvDbLine line;
  EXPECT_TRUE(line.isWriteEnabled());
  EXPECT_EQ(line.close(), Vorn::eOK);
  EXPECT_EQ(line.setEndPoint(OvGePoint3d(2, 0, 0)), Vorn::eOK);
  EXPECT_EQ(line.erase(), Vorn::eNoDatabase);
  EXPECT_TRUE(line.objectId().isNull());

  OvDbObjectId id;
  EXPECT_EQ(db.addOvDbObject(id, nullptr), Vorn::eNullObjectPointer);
  OvDbObject* added = nullptr;
  ASSERT_EQ(ovdbOpenOvDbObject(added, lineId, OvDb::kForRead), Vorn::eOK);
  // The line already has a stub, and a second add must not give it another.
  EXPECT_EQ(db.addOvDbObject(id, added), Vorn::eAlreadyInDB);
  added->close();
}

TEST_F(HostDbOpenClose, CloneGivesAnEqualCopyInNoDatabase) {
  OvDbLine* line = nullptr;
  ASSERT_EQ(ovdbOpenObject(line, lineId, OvDb::kForWrite), Vorn::eOK);
  line->setColorIndex(3);
  line->setLayer(u"WALLS");
  OvRxObject* copy = line->clone();
  line->close();
  auto* clone = OvDbLine::cast(copy);
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->objectId().isNull());
  // The original has an owner, but a copy does not take it over.
  EXPECT_TRUE(clone->ownerId().isNull());
  EXPECT_EQ(clone->endPoint(), OvGePoint3d(1, 0, 0));
  EXPECT_EQ(clone->colorIndex(), 3);
  EXPECT_EQ(clone->layer(), OvString(u"WALLS"));
  // No database holds the clone, so the test has to delete it.
  delete copy;
}

TEST_F(HostDbOpenClose, ListingPrintsTheClassLayerAndGeometry) {
  // The output store is shared by the whole process, so earlier tests may have left lines in it.
  standin::host::test::clearDatabaseOutput();
  OvDbLine* line = nullptr;
  ASSERT_EQ(ovdbOpenObject(line, lineId, OvDb::kForRead), Vorn::eOK);
  line->list();
  line->close();
  std::vector<std::u16string> lines = standin::host::test::listing();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], u"LINE  Layer: \"0\"");
  // The handle's value is not fixed, so only the nine characters in front of it are compared.
  EXPECT_EQ(lines[1].substr(0, 9), u"Handle = ");
  EXPECT_EQ(lines[3], u"from point, X=0  Y=0  Z=0");
  EXPECT_EQ(lines[4], u"to point, X=1  Y=0  Z=0");
}

TEST(HostDbExtents, GrowsFromEmptyAndFollowsATransform) {
  OvDbExtents box;
  EXPECT_FALSE(box.isValid());
  // Adding an empty box must not make this one valid.
  box.addExt(OvDbExtents());
  EXPECT_FALSE(box.isValid());
  EXPECT_EQ(box.transformBy(OvGeMatrix3d()), Vorn::eInvalidExtents);
  box.addPoint(OvGePoint3d(1, 2, 3));
  box.addPoint(OvGePoint3d(-1, 0, 5));
  // Each axis is taken on its own: x from -1 to 1, y from 0 to 2, z from 3 to 5, so neither corner
  // is one of the added points.
  EXPECT_EQ(box.minPoint(), OvGePoint3d(-1, 0, 3));
  EXPECT_EQ(box.maxPoint(), OvGePoint3d(1, 2, 5));
  // Expanding extends the box along the vector rather than moving it: the minimum x goes from -1
  // to -2.
  box.expandBy(OvGeVector3d(-1, 0, 0));
  EXPECT_EQ(box.minPoint(), OvGePoint3d(-2, 0, 3));
  ASSERT_EQ(box.transformBy(OvGeMatrix3d::rotation(M_PI / 2, OvGeVector3d::kZAxis)), Vorn::eOK);
  EXPECT_TRUE(box.minPoint().isEqualTo(OvGePoint3d(-2, -2, 3)));
  EXPECT_TRUE(box.maxPoint().isEqualTo(OvGePoint3d(0, 2, 5)));
  // The minimum's x of 1 exceeds the maximum's 0, so the corners are refused.
  EXPECT_EQ(box.set(OvGePoint3d(1, 1, 1), OvGePoint3d(0, 2, 2)), Vorn::eInvalidExtents);
  EXPECT_TRUE(box.maxPoint().isEqualTo(OvGePoint3d(0, 2, 5)));
}

TEST(HostDbHandle, TextFormIsUpperCaseHexadecimal) {
  // Room for the 16 digits of a 64-bit value and the terminator.
  WCHAR text[17];
  ASSERT_TRUE(OvDbHandle(0x2AF).getIntoAsciiBuffer(text, 17));
  EXPECT_EQ(std::u16string(text), u"2AF");
  EXPECT_EQ(OvDbHandle(u"2af").value(), 0x2AFu);
  EXPECT_EQ(OvDbHandle(u"FFFFFFFFFFFFFFFF").value(), ~0ull);
  // G is no hexadecimal digit, and the text below has 17 digits, one more than 64 bits hold. Both
  // give a null handle.
  EXPECT_TRUE(OvDbHandle(u"12G").isNull());
  EXPECT_TRUE(OvDbHandle(u"10000000000000000").isNull());
  // A buffer of one character has room for the terminator but not for the digit.
  EXPECT_FALSE(OvDbHandle(1).getIntoAsciiBuffer(text, 1));
  // The first argument is the low half and the second the high half: 1 shifted up by 32 bits, plus
  // 5.
  EXPECT_EQ(OvDbHandle(5, 1).value(), 0x100000005ull);
}

}  // namespace
