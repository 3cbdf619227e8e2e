/*
 * Checks the property calls through the installer functions, with a test session as the store
 * behind the handle. A table of values and buffer sizes drives one parameterised read test, while
 * separate tests cover length queries, name case, rejected arguments, removal and injected faults.
 * Faults belong to process-wide state and not to a session, so one left pending would reach a
 * later test.
 */
#include <gtest/gtest.h>

#include <string>

#include "msi/msiquery.h"
#include "standin/msi/testing.h"

namespace mt = standin::msi::test;

namespace {

// One read of a single property: a null value leaves the property unset, size goes in and length
// is what comes back in the same variable.
struct ReadCase {
  const char* name;
  const char16_t* value;
  DWORD size;  // buffer size in characters
  UINT result;
  DWORD length;          // reported length
  const char16_t* text;  // buffer content afterwards
};

// GoogleTest finds this overload by argument type and shows the case's name instead of the bytes
// of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class MsiProperties : public ::testing::TestWithParam<ReadCase> {
 protected:
  void TearDown() override { mt::resetFaults(); }
};

TEST_P(MsiProperties, FollowsTheWindowsBufferRules) {
  const ReadCase& c = GetParam();
  mt::Session session;
  if (c.value) session.setProperty(u"Folder", c.value);
  WCHAR buffer[16];
  // A marker shows whether the call touched the buffer at all; with zeros, a written terminator
  // would look the same as none.
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  DWORD size = c.size;
  EXPECT_EQ(MsiGetPropertyW(session.handle(), u"Folder", buffer, &size), c.result);
  EXPECT_EQ(size, c.length);
  // With size 0 no terminator is written, so the buffer can't be read as a string and only the
  // marker is checked.
  if (c.size > 0) {
    EXPECT_EQ(std::u16string(buffer), c.text);
  } else {
    EXPECT_EQ(buffer[0], u'#') << "a buffer of size 0 is not written";
  }
}

// The sizes sit around the limit: "abc" needs 4 characters with its terminator, so 3 falls one
// short and 4 just fits. An unset property still needs 1, so size 0 gives ERROR_MORE_DATA with
// length 0.
INSTANTIATE_TEST_SUITE_P(Reads, MsiProperties,
                         ::testing::Values(ReadCase{"NoRoom", u"abc", 0, ERROR_MORE_DATA, 3, u""},
                                           ReadCase{"OneShort", u"abc", 3, ERROR_MORE_DATA, 3, u"ab"},
                                           ReadCase{"RoomForNulOnly", u"abc", 1, ERROR_MORE_DATA, 3, u""},
                                           ReadCase{"Exact", u"abc", 4, ERROR_SUCCESS, 3, u"abc"},
                                           ReadCase{"Ample", u"abc", 16, ERROR_SUCCESS, 3, u"abc"},
                                           ReadCase{"EmptyNoRoom", nullptr, 0, ERROR_MORE_DATA, 0, u""},
                                           ReadCase{"EmptyRoomForNul", nullptr, 1, ERROR_SUCCESS, 0, u""},
                                           ReadCase{"EmptyAmple", nullptr, 8, ERROR_SUCCESS, 0, u""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MsiPropertyCalls, ANullBufferAsksForTheLengthOnly) {
  mt::Session session{{u"CustomActionData", u"C:\\Host\\"}};
  DWORD size = 0;
  // The null buffer makes this succeed, although size 0 with a real buffer would give
  // ERROR_MORE_DATA.
  EXPECT_EQ(MsiGetPropertyW(session.handle(), u"CustomActionData", nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 8u);
}

TEST(MsiPropertyCalls, NamesAreCaseSensitive) {
  mt::Session session{{u"KPPRODUCT", u"Tool"}};
  WCHAR buffer[16];
  DWORD size = 16;
  // An unknown name is no error but reads as an empty value, so the length and text have to show
  // that nothing was found.
  EXPECT_EQ(MsiGetPropertyW(session.handle(), u"kpproduct", buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(std::u16string(buffer), u"");
}

TEST(MsiPropertyCalls, RejectBadHandlesAndArguments) {
  mt::Session session;
  WCHAR buffer[4];
  DWORD size = 4;
  // Handles are numbered upwards from 1, so this offset lands on one not given out yet.
  EXPECT_EQ(MsiGetPropertyW(session.handle() + 1000, u"A", buffer, &size), static_cast<UINT>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(MsiGetPropertyW(session.handle(), nullptr, buffer, &size), static_cast<UINT>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(MsiGetPropertyW(session.handle(), u"A", buffer, nullptr), static_cast<UINT>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(MsiSetPropertyW(0, u"A", u"1"), static_cast<UINT>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(MsiSetPropertyW(session.handle(), nullptr, u"1"), static_cast<UINT>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(MsiSetPropertyW(session.handle(), u"", u"1"), static_cast<UINT>(ERROR_FUNCTION_FAILED));
  // A live handle of the wrong kind must be refused like an unknown one.
  MSIHANDLE record = MsiCreateRecord(1);
  EXPECT_EQ(MsiGetPropertyW(record, u"A", buffer, &size), static_cast<UINT>(ERROR_INVALID_HANDLE));
  MsiCloseHandle(record);
}

TEST(MsiPropertyCalls, SetWritesAndAnEmptyValueRemoves) {
  mt::Session session{{u"KPAdminLocation", u"C:\\Admin\\"}};
  EXPECT_EQ(MsiSetPropertyW(session.handle(), u"KPAdminLocation", u"C:\\Admin"), ERROR_SUCCESS);
  EXPECT_EQ(session.property(u"KPAdminLocation"), u"C:\\Admin");
  EXPECT_EQ(MsiSetPropertyW(session.handle(), u"KPAdminLocation", u""), ERROR_SUCCESS);
  EXPECT_FALSE(session.hasProperty(u"KPAdminLocation"));
  EXPECT_EQ(MsiSetPropertyW(session.handle(), u"Other", u"x"), ERROR_SUCCESS);
  // A null value removes the property just as an empty string does.
  EXPECT_EQ(MsiSetPropertyW(session.handle(), u"Other", nullptr), ERROR_SUCCESS);
  EXPECT_FALSE(session.hasProperty(u"Other"));
}

TEST(MsiPropertyCalls, InjectedFailuresHitTheCallAfterTheSkippedOnes) {
  mt::Session session{{u"A", u"1"}};
  // The skip of 1 lets the first read through; the second takes the error, which uses up the
  // fault, and the third succeeds again.
  mt::failCall(mt::Call::GetProperty, ERROR_INVALID_HANDLE, 1);
  WCHAR buffer[4];
  DWORD size = 4;
  EXPECT_EQ(MsiGetPropertyW(session.handle(), u"A", buffer, &size), ERROR_SUCCESS);
  // A successful read leaves the value's length, here 1, in size, which would give a later read
  // room for the terminator alone.
  size = 4;
  EXPECT_EQ(MsiGetPropertyW(session.handle(), u"A", buffer, &size), static_cast<UINT>(ERROR_INVALID_HANDLE));
  size = 4;
  EXPECT_EQ(MsiGetPropertyW(session.handle(), u"A", buffer, &size), ERROR_SUCCESS);

  mt::failCall(mt::Call::SetProperty, ERROR_FUNCTION_FAILED);
  EXPECT_EQ(MsiSetPropertyW(session.handle(), u"A", u"2"), static_cast<UINT>(ERROR_FUNCTION_FAILED));
  // The fault returns before anything is stored, so the old value remains.
  EXPECT_EQ(session.property(u"A"), u"1");
  mt::resetFaults();
}

}  // namespace
