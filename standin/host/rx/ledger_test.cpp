/*
 * Exercises the object ledger and the one-shot clone and copy faults on real line objects. The
 * ledger is started before the objects are made, since it knows only what was constructed while it
 * ran.
 */
#include <gtest/gtest.h>

#include <thread>

#include "host/dbline.h"
#include "host/rxclass.h"
#include "standin/host/rx/testing.h"
#include "standin/host/rx/testing_ledger.h"

namespace {

TEST(ObjectLedger, RecordsLiveObjectsByClassAndTheDeletingThread) {
  standin::host::test::startLedger();
  auto* kept = new OvDbLine();
  auto* dropped = new OvDbLine();
  EXPECT_EQ(standin::host::test::ledgerLiveOfClass(u"OvDbLine"), 2);
  // The join makes sure that the deletion has been recorded before the checks below read it.
  std::thread([dropped] { delete dropped; }).join();
  // The pointer is dangling by now and serves only as a key.
  auto record = standin::host::test::ledgerRecord(dropped);
  EXPECT_FALSE(record.live);
  EXPECT_EQ(record.deletions, 1);
  EXPECT_NE(record.deletingThread, std::this_thread::get_id());
  EXPECT_TRUE(standin::host::test::ledgerRecord(kept).live);
  EXPECT_EQ(standin::host::test::ledgerLiveOfClass(u"OvDbLine"), 1);
  delete kept;
  EXPECT_EQ(standin::host::test::ledgerRecord(kept).deletingThread, std::this_thread::get_id());
  standin::host::test::stopLedger();
  // Stopping empties the table, so the one deletion recorded above reads as 0.
  EXPECT_EQ(standin::host::test::ledgerRecord(kept).deletions, 0);
}

TEST(ObjectFaults, NextCloneIsNullAndNextCopyFromAnswersTheStatus) {
  OvDbLine line(OvGePoint3d(1, 2, 3), OvGePoint3d(4, 5, 6));
  standin::host::test::failNextClone();
  EXPECT_EQ(line.clone(), nullptr);
  // The first clone used up the fault, so this one succeeds.
  OvRxObject* copy = line.clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(OvDbLine::cast(copy)->endPoint(), OvGePoint3d(4, 5, 6));
  standin::host::test::failNextCopyFrom(Vorn::eWasErased);
  EXPECT_EQ(copy->copyFrom(&line), Vorn::eWasErased);
  EXPECT_EQ(copy->copyFrom(&line), Vorn::eOK);
  delete copy;
}

}  // namespace
