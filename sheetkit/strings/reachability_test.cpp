/*
 * Tests both caches on a manual clock, with echo requests simulated and counted. A cache hit shows
 * as an unchanged number of sent datagrams, or as an old answer after the file system has changed.
 * Each test gets its own cache, but clock, network and files are shared by the whole test program,
 * so tests measure differences and put back what would disturb others.
 */
#include "sheetkit/strings/reachability.h"

#include <gtest/gtest.h>

#include <string>

#include "sheetkit/strings/pathutil.h"
#include "sheetkit/strings/sheet_fixture.h"
#include "standin/win/testing.h"
#include "win/fileapi.h"
#include "win/system.h"
#include "win/winsock.h"

namespace {

namespace test = standin::win::test;

// The count runs on from test to test, hence the "before" value taken by its users.
size_t echoes() { return test::sentDatagrams().size(); }

// A fresh cache on the manual clock (OTHER answers, QUIET does not).
class ReachComputerCache : public ::testing::Test {
 protected:
  NetComputerCache cache;
};

TEST_F(ReachComputerCache, ThisComputerIsReachableWithoutAnEcho) {
  const size_t before = echoes();
  EXPECT_TRUE(cache.isReachable(u"\\\\PC\\share\\f"));
  EXPECT_TRUE(cache.isReachable(u"\\\\pc"));
  EXPECT_TRUE(isComputerReachable(u"Pc"));
  EXPECT_EQ(echoes(), before);
}

TEST_F(ReachComputerCache, NamesShareOneEntryWithoutRegardToCaseOrLeadingBackslashes) {
  const size_t before = echoes();
  EXPECT_TRUE(cache.isReachable(u"\\\\OTHER\\share\\f"));
  // Four leading backslashes and another case still lead to the entry "other".
  EXPECT_TRUE(cache.isReachable(u"\\\\\\\\other\\x"));
  EXPECT_EQ(echoes(), before + 1);
  EXPECT_EQ(cache.entryCount(), 1u);
}

TEST_F(ReachComputerCache, AnswersAreKeptTenSecondsThenAskedAgain) {
  const size_t before = echoes();
  EXPECT_TRUE(cache.isReachable(u"\\\\OTHER\\s"));
  // An age of exactly 10000 ms is still fresh; one more millisecond makes the entry expire.
  test::advanceClock(10000);
  EXPECT_TRUE(cache.isReachable(u"\\\\OTHER\\s"));
  EXPECT_EQ(echoes(), before + 1);
  test::advanceClock(1);
  EXPECT_TRUE(cache.isReachable(u"\\\\OTHER\\s"));
  EXPECT_EQ(echoes(), before + 2);
}

TEST_F(ReachComputerCache, AComputerThatDoesNotAnswerInTwoSecondsIsNotReachable) {
  const size_t before = echoes();
  const DWORD start = GetTickCount();
  EXPECT_FALSE(cache.isReachable(u"\\\\QUIET\\s"));
  // The wait moves the manual clock by 2000 ms, during which two requests go out. The negative
  // answer is cached too, so asking again sends nothing.
  EXPECT_EQ(GetTickCount() - start, 2000u);
  EXPECT_EQ(echoes(), before + 2);
  EXPECT_FALSE(cache.isReachable(u"\\\\QUIET\\s"));
  EXPECT_EQ(echoes(), before + 2);
}

TEST_F(ReachComputerCache, TheTickCountsWrapAroundDoesNotExpireAFreshAnswer) {
  // The count starts 3001 ticks before it wraps to 0. After 8000 ms it reads 4999, and the
  // unsigned difference is still 8000, within the 10000 allowed; 3000 ms more make 11000 and a new
  // request.
  test::useManualClock(0x01D5000000000000ULL, 0xFFFFFFFFu - 3000);
  const size_t before = echoes();
  EXPECT_TRUE(cache.isReachable(u"\\\\OTHER\\s"));
  test::advanceClock(8000);  // the tick count is now 4999
  ASSERT_LT(GetTickCount(), 10000u);
  EXPECT_TRUE(cache.isReachable(u"\\\\OTHER\\s"));
  EXPECT_EQ(echoes(), before + 1);
  test::advanceClock(3000);
  EXPECT_TRUE(cache.isReachable(u"\\\\OTHER\\s"));
  EXPECT_EQ(echoes(), before + 2);
  // Back to the clock values of the test environment, since later tests share the clock.
  test::useManualClock(0x01D5000000000000ULL, 100000);
}

TEST_F(ReachComputerCache, SendingWithoutTheRightCountsAsReachableAndNoSocketAsNot) {
  test::failNextSocketCall(test::SocketCall::SendTo, WSAEACCES);
  // QUIET never replies, so this answer can come only from the refused sending.
  EXPECT_TRUE(cache.isReachable(u"\\\\QUIET\\a"));
  test::failNextSocketCall(test::SocketCall::Socket, WSAEACCES);
  // A different computer is asked, because the one above now has a cached answer.
  EXPECT_FALSE(cache.isReachable(u"\\\\192.0.2.9\\a"));
}

TEST_F(ReachComputerCache, OnlyExpiredEntriesArePurgedOnceThereAreMoreThanFifty) {
  for (int i = 1; i <= 51; ++i) {
    const std::string address = "10.1.0." + std::to_string(i);
    test::setEchoAnswer(address, test::EchoAnswer::Reply);
    EXPECT_TRUE(cache.isReachable((u"\\\\" + standin::fromUtf8(address) + u"\\s").c_str()));
  }
  EXPECT_EQ(cache.entryCount(), 51u);  // all fresh: none goes
  test::advanceClock(10001);
  test::setEchoAnswer("10.1.0.52", test::EchoAnswer::Reply);
  // The 52nd entry exceeds the threshold and triggers a purge; the 51 older ones are 10001 ms old
  // and go, leaving only the new one.
  EXPECT_TRUE(cache.isReachable(u"\\\\10.1.0.52\\s"));
  EXPECT_EQ(cache.entryCount(), 1u);
  EXPECT_TRUE(cache.isReachable(u"\\\\OTHER\\s"));
  test::advanceClock(10001);
  cache.purgeExpired();
  EXPECT_EQ(cache.entryCount(), 0u);
}

class ReachLongPathCache : public ::testing::Test {
 protected:
  void SetUp() override { putHostFile(SheetMachine::driveD() + "/Data/Sets/Long Name.dst"); }
  // Gives the cache a writable buffer of the full size it requires and returns what it left there;
  // the path must be shorter than the buffer.
  std::u16string lookedUp(const std::u16string& path) {
    WCHAR buffer[kPathBufferSize];
    path.copy(buffer, path.size());
    buffer[path.size()] = 0;
    cache.lookup(buffer);
    return buffer;
  }
  LongPathCache cache;
};

TEST_F(ReachLongPathCache, ExistingPathsGetTheirLongFormAndOthersStay) {
  EXPECT_EQ(lookedUp(u"D:\\DATA\\sets\\long name.DST"), u"D:\\Data\\Sets\\Long Name.dst");
  EXPECT_EQ(lookedUp(u"D:\\Data\\missing.dst"), u"D:\\Data\\missing.dst");
  EXPECT_EQ(lookedUp(u""), u"");
}

TEST_F(ReachLongPathCache, AnswersAreKeptSixtySecondsForThePathAsAsked) {
  EXPECT_EQ(lookedUp(u"D:\\Data\\later.txt"), u"D:\\Data\\later.txt");
  putHostFile(SheetMachine::driveD() + "/Data/Later.txt");
  // At exactly 60000 ms the entry made before the file existed still answers, so the path comes
  // back unchanged.
  test::advanceClock(60000);
  EXPECT_EQ(lookedUp(u"D:\\Data\\later.txt"), u"D:\\Data\\later.txt");
  // Another spelling is another entry.
  EXPECT_EQ(lookedUp(u"D:\\data\\later.txt"), u"D:\\Data\\Later.txt");
  // Now the first spelling is 60001 ms old and is asked again. Its entry is overwritten, so two
  // remain.
  test::advanceClock(1);
  EXPECT_EQ(lookedUp(u"D:\\Data\\later.txt"), u"D:\\Data\\Later.txt");
  EXPECT_EQ(cache.entryCount(), 2u);
  // The file lies on the drive all tests share, so it is removed again.
  DeleteFileW(u"D:\\Data\\Later.txt");
}

TEST_F(ReachLongPathCache, TheProcessCachesAreThere) {
  WCHAR buffer[kPathBufferSize] = u"D:\\DATA";
  longPathCache().lookup(buffer);
  EXPECT_EQ(std::u16string(buffer), u"D:\\Data");
  EXPECT_TRUE(netComputerCache().isReachable(u"\\\\pc\\x"));
}

}  // namespace
