// The kernel's stream over the host's callbacks: bytes pass unchanged unless
// a short number is to be reversed, positions go through tell and seek.
#include "solidbridge/readerwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Drives a ReaderWriter with callbacks that log their calls and checks which bytes and positions
// pass through it. The callbacks write into one global record, which the fixture resets before
// each test, and the tests compare that record with what they asked of the stream. Null callbacks
// are tried as well.
struct Recorded {
  std::vector<std::string> calls;
  std::string written;
};
// Global because the callbacks are plain functions without a context argument.
Recorded g;

// Nine bytes, one more than the longest number that is reversed, so the limit can be tested.
const std::string kBytes = "123456789";

void readBytes(void* buffer, int length) {
  g.calls.push_back("read " + std::to_string(length));
  // Copies from the front on each call, so length must not exceed nine.
  std::copy_n(kBytes.begin(), length, static_cast<char*>(buffer));
}
void writeBytes(const void* data, int length) {
  g.calls.push_back("write " + std::to_string(length));
  // Replaces the earlier content: written holds the last write alone.
  g.written.assign(static_cast<const char*>(data), length);
}
long seekTo(long position, int origin) {
  g.calls.push_back("seek " + std::to_string(position) + " " + std::to_string(origin));
  // Differs from the position asked for, so the test can tell that set_position returns the
  // callback's result.
  return 77;
}
long tellWhere() { return 42; }

class ReaderWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { g = Recorded(); }
};

TEST_F(ReaderWriterTest, ReversesOnlyNumbersOfUpToEightBytesAndOnlyWhenSet) {
  // Reversal needs the stream's flag, the call's swap and a length of at most eight: "12" becomes
  // "21", while nine bytes stay in order.
  const struct {
    bool reverseBytes, swap;
    size_t length;
    bool reversed;
  } cases[] = {
      {false, true, 8, false}, {true, true, 8, true}, {true, false, 8, false},
      {true, true, 9, false},  {true, true, 2, true}, {false, false, 4, false},
  };
  for (const auto& c : cases) {
    ReaderWriter stream(readBytes, writeBytes, nullptr, nullptr, c.reverseBytes);
    std::string plain = kBytes.substr(0, c.length);
    std::string expected = plain;
    if (c.reversed) std::reverse(expected.begin(), expected.end());
    SCOPED_TRACE("flag " + std::to_string(c.reverseBytes) + " swap " + std::to_string(c.swap) + " length " +
                 std::to_string(c.length));

    stream.write(plain.data(), plain.size(), c.swap);
    EXPECT_EQ(g.written, expected);
    std::string read(c.length, '\0');
    EXPECT_EQ(stream.read(read.data(), read.size(), c.swap), c.length);
    // Reading applies the same rule as writing, so both directions share one expected string.
    EXPECT_EQ(read, expected);
  }
}

TEST_F(ReaderWriterTest, PositionsGoThroughTellAndSeekFromTheStart) {
  ReaderWriter stream(nullptr, nullptr, seekTo, tellWhere);
  EXPECT_EQ(stream.get_position(), 42);
  EXPECT_EQ(stream.set_position(10), 77);
  // Origin 0 means from the start. The tell callback logs nothing, so the seek stands alone.
  EXPECT_EQ(g.calls, std::vector<std::string>{"seek 10 0"});
}

TEST_F(ReaderWriterTest, WithoutCallbacksNothingIsTransferred) {
  ReaderWriter none(nullptr, nullptr, nullptr, nullptr, true);
  char buffer[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(none.get_position(), 0);
  EXPECT_EQ(none.set_position(5), 0);
  EXPECT_EQ(none.read(buffer, sizeof buffer, false), 0u);
  none.write(buffer, sizeof buffer, true);
  // Even with reversal on, a write that goes nowhere leaves the caller's bytes in order.
  EXPECT_EQ(std::string(buffer, 4), "abcd");

  ReaderWriter writer(nullptr, writeBytes, nullptr, nullptr);
  writer.write(buffer, 0, false);
  EXPECT_TRUE(g.calls.empty()) << "an empty write calls nothing";
}

}  // namespace
