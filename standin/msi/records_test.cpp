/*
 * Checks records through the installer functions: how a template turns into logged text, which
 * fields and handles are refused, and how injected faults show up. The formatting test takes each
 * case of a table through a full round: create a record, fill it, send it to a session and read
 * the session's log. The other tests close the records they create, because open records stay in a
 * process-wide table after a test ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msi/msiquery.h"
#include "standin/common/text.h"
#include "standin/msi/testing.h"

namespace mt = standin::msi::test;

namespace {

// The vector starts at field 1, so its element i is the record's field i + 1, and a null element
// leaves that field null.
struct FormatCase {
  const char* name;
  const char16_t* pattern;  // field 0, or nullptr for none
  std::vector<const char16_t*> fields;
  const char16_t* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class MsiRecordFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(MsiRecordFormat, LogsTheRecordAsTheInstallerFormatsIt) {
  const FormatCase& c = GetParam();
  mt::Session session;
  MSIHANDLE record = MsiCreateRecord(static_cast<UINT>(c.fields.size()));
  ASSERT_NE(record, 0u);
  // A null pattern resets field 0, which gives the case of a record without a template.
  ASSERT_EQ(MsiRecordSetStringW(record, 0, c.pattern), ERROR_SUCCESS);
  for (size_t i = 0; i < c.fields.size(); ++i) {
    ASSERT_EQ(MsiRecordSetStringW(record, static_cast<UINT>(i + 1), c.fields[i]), ERROR_SUCCESS);
  }
  // The 1 is IDOK, the answer to an information message.
  EXPECT_EQ(MsiProcessMessage(session.handle(), INSTALLMESSAGE_INFO, record), 1);
  // Closing the record before the log is read shows that the session keeps the formatted text and
  // does not need the record any more.
  EXPECT_EQ(MsiCloseHandle(record), ERROR_SUCCESS);
  ASSERT_EQ(session.log().size(), 1u);
  EXPECT_EQ(session.log()[0], c.text);
}

// A null and an empty template both fall back to field 1. The huge number must stay out of range
// instead of overflowing to a field that exists, and brackets without digits, or without a "]"
// right after them, stay as text.
INSTANTIATE_TEST_SUITE_P(
    Templates, MsiRecordFormat,
    ::testing::Values(
        FormatCase{"PlainText", u"Load the specified file successful.", {}, u"Load the specified file successful."},
        FormatCase{"Fields", u"a [1] b [2].", {u"x", u"y"}, u"a x b y."},
        FormatCase{"FieldsInAnyOrder", u"[2][1]", {u"x", u"y"}, u"yx"},
        FormatCase{"FieldBeyondTheCount", u"gap [2] end", {u"x"}, u"gap  end"},
        FormatCase{"NullField", u"null [1] end", {nullptr}, u"null  end"},
        FormatCase{"HugeFieldNumber", u"[99999999999999999999]!", {u"x"}, u"!"},
        FormatCase{"XPathBrackets",
                   u"log4j:configuration/appender/param[@name=\"File\"]",
                   {},
                   u"log4j:configuration/appender/param[@name=\"File\"]"},
        FormatCase{"WindowsPath", u"C:\\Host\\config\\log4net.conf", {}, u"C:\\Host\\config\\log4net.conf"},
        FormatCase{"NotFieldReferences", u"open [1 and [] and [x] and [", {u"x"}, u"open [1 and [] and [x] and ["},
        FormatCase{"NoTemplate", nullptr, {u"field one"}, u"field one"},
        FormatCase{"EmptyTemplate", u"", {u"field one"}, u"field one"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MsiRecords, FieldsBeyondTheCountAreRefused) {
  MSIHANDLE record = MsiCreateRecord(1);
  EXPECT_EQ(MsiRecordSetStringW(record, 1, u"x"), ERROR_SUCCESS);
  // A record created with 1 has fields 0 and 1, so 2 is the first index refused.
  EXPECT_EQ(MsiRecordSetStringW(record, 2, u"x"), static_cast<UINT>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(MsiRecordSetStringW(record + 1000, 0, u"x"), static_cast<UINT>(ERROR_INVALID_HANDLE));
  MsiCloseHandle(record);
  // The largest count is 65535; one more gives no record, so there is nothing to close.
  EXPECT_EQ(MsiCreateRecord(65536), 0u);
}

TEST(MsiRecords, HandlesCloseOnce) {
  // The table is shared by the whole process, so the test compares with a starting count and does
  // not expect zero.
  const size_t before = mt::openRecords();
  MSIHANDLE record = MsiCreateRecord(1);
  EXPECT_EQ(mt::openRecords(), before + 1);
  EXPECT_EQ(MsiCloseHandle(record), ERROR_SUCCESS);
  EXPECT_EQ(mt::openRecords(), before);
  // The first close erased the entry, and new handles count upwards, so the old number finds
  // nothing.
  EXPECT_EQ(MsiCloseHandle(record), static_cast<UINT>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(MsiCloseHandle(0), ERROR_SUCCESS);
  EXPECT_EQ(MsiRecordSetStringW(record, 0, u"x"), static_cast<UINT>(ERROR_INVALID_HANDLE));
}

TEST(MsiRecords, MessagesNeedASessionAndARecord) {
  mt::Session session;
  MSIHANDLE record = MsiCreateRecord(1);
  // The three calls pass a record as the session, a session as the record, and no record; each is
  // turned away before a message is stored.
  EXPECT_EQ(MsiProcessMessage(record, INSTALLMESSAGE_INFO, record), -1);
  EXPECT_EQ(MsiProcessMessage(session.handle(), INSTALLMESSAGE_INFO, session.handle()), -1);
  EXPECT_EQ(MsiProcessMessage(session.handle(), INSTALLMESSAGE_INFO, 0), -1);
  MsiCloseHandle(record);
  EXPECT_TRUE(session.messages().empty());
}

TEST(MsiRecords, InjectedFailuresOfRecords) {
  mt::failCall(mt::Call::CreateRecord, ERROR_OUTOFMEMORY);
  EXPECT_EQ(MsiCreateRecord(1), 0u);
  // The fault was used up by the failed call above, so this one works without a reset.
  MSIHANDLE record = MsiCreateRecord(1);
  EXPECT_NE(record, 0u);
  mt::failCall(mt::Call::RecordSetString, ERROR_OUTOFMEMORY);
  EXPECT_EQ(MsiRecordSetStringW(record, 0, u"x"), static_cast<UINT>(ERROR_OUTOFMEMORY));
  EXPECT_EQ(MsiRecordSetStringW(record, 0, u"x"), ERROR_SUCCESS);
  MsiCloseHandle(record);
  mt::resetFaults();
}

}  // namespace
