/*
 * Runs the "RemoveRegNodes" custom action on a registry loaded from text and checks the log, the
 * keys and the registry file written back. The action makes two passes, and each tries the current
 * user first and then the profiles below HKEY_USERS. The first removes the key named by
 * KPPRODUCT_REG_ENTRY with its content; the second removes the product key, built from
 * Manufacturer and KPPRODUCT, where no value is left in its tree. The current user is also one of
 * the profiles, so the later part of a pass meets what the earlier part did. The result is 0
 * throughout, so the log tells what happened.
 */
#include <string>
#include <vector>

#include "setup/tests/action_fixture.h"
#include "setup/tests/registry_fixture.h"
#include "standin/win/testing.h"

namespace mt = standin::msi::test;
using setuptest::logOf;

namespace {

// Three profiles; the current user is S-1-5-21-1000. The entry key holds
// values and nested keys; below the product key the current user has only
// empty keys, the second profile a value two levels down.
const char* const kRegistry = R"([HKEY_USERS\S-1-5-21-1000\Software\Maker\Tool\Session]
"Last"=sz:"C:\\Drawings\\a.dwg"
[HKEY_USERS\S-1-5-21-1000\Software\Maker\Tool\Session\Recent]
"1"=sz:"b.dwg"
[HKEY_USERS\S-1-5-21-1000\Software\Maker\Tool\Empty\Deeper]
[HKEY_USERS\S-1-5-21-2000\Software\Maker\Tool\Session\Recent\Older]
"1"=dword:00000001
[HKEY_USERS\S-1-5-21-2000\Software\Maker\Tool\AEmpty]
[HKEY_USERS\S-1-5-21-2000\Software\Maker\Tool\Keep\Deep]
"Width"=dword:00000002
[HKEY_USERS\S-1-5-21-3000\Software\Other]
"Name"=sz:"kept"
)";

class CleanupRemoveRegNodes : public setuptest::RegistryFixture {
 protected:
  std::optional<UINT> run(mt::Session& session) {
    return session.run(setuptest::cleanupactionsLibrary(), "RemoveRegNodes");
  }
};

TEST_F(CleanupRemoveRegNodes, RemovesTheEntryEverywhereAndTheProductKeyWhereItHoldsNoValue) {
  useRegistry(kRegistry);
  mt::Session session{{u"KPPRODUCT_REG_ENTRY", u"Software\\Maker\\Tool\\Session"},
                      {u"Manufacturer", u"Maker"},
                      {u"KPPRODUCT", u"Tool"}};
  EXPECT_EQ(run(session), std::optional<UINT>(0));
  // A success line does not prove that a key was there: S-1-5-21-3000 has no Session key, and that
  // of S-1-5-21-1000 went with HKEY_CURRENT_USER, yet both are logged as removed. In the second
  // pass the same overlap makes S-1-5-21-1000 fail to open. S-1-5-21-2000 is reported from the
  // inside out: the value in Deep keeps Deep, and Deep keeps Keep.
  EXPECT_EQ(logOf(session), (std::vector<std::string>{
                                "Successfully Remove Key: Software\\Maker\\Tool\\Session.",
                                "Number of subkeys: 3.",
                                "Successfully Remove Key: S-1-5-21-1000\\Software\\Maker\\Tool\\Session.",
                                "Successfully Remove Key: S-1-5-21-2000\\Software\\Maker\\Tool\\Session.",
                                "Successfully Remove Key: S-1-5-21-3000\\Software\\Maker\\Tool\\Session.",
                                "Successfully Remove Key: SOFTWARE\\Maker\\Tool.",
                                "Number of subkeys: 3.",
                                "Fail to open key: S-1-5-21-1000\\SOFTWARE\\Maker\\Tool.",
                                "The key is not empty: S-1-5-21-2000\\SOFTWARE\\Maker\\Tool\\Keep\\Deep.",
                                "The key is not empty: S-1-5-21-2000\\SOFTWARE\\Maker\\Tool\\Keep.",
                                "Fail to open key: S-1-5-21-3000\\SOFTWARE\\Maker\\Tool.",
                            }));
  EXPECT_EQ(mt::openRecords(), 0u);

  EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, u"Software\\Maker\\Tool"));
  EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, u"Software\\Maker")) << "only the product key goes";
  EXPECT_FALSE(keyExists(HKEY_USERS, u"S-1-5-21-2000\\Software\\Maker\\Tool\\Session"));
  EXPECT_TRUE(keyExists(HKEY_USERS, u"S-1-5-21-2000\\Software\\Maker\\Tool\\AEmpty")) << "a tree with a value stays";
  EXPECT_TRUE(keyExists(HKEY_USERS, u"S-1-5-21-3000\\Software\\Other"));

  // The file also shows what survives: Maker has its own section although nothing is left in it,
  // and the values of the other profiles are still there.
  const std::string file = persisted();
  EXPECT_EQ(file.find("Session"), std::string::npos) << file;
  EXPECT_EQ(file.find("S-1-5-21-1000\\Software\\Maker\\Tool"), std::string::npos) << file;
  EXPECT_NE(file.find("[HKEY_USERS\\S-1-5-21-1000\\Software\\Maker]"), std::string::npos) << file;
  EXPECT_NE(file.find("[HKEY_USERS\\S-1-5-21-2000\\Software\\Maker\\Tool\\Keep\\Deep]\n\"Width\"=dword:00000002"),
            std::string::npos)
      << file;
  EXPECT_NE(file.find("[HKEY_USERS\\S-1-5-21-3000\\Software\\Other]\n\"Name\"=sz:\"kept\""), std::string::npos) << file;
}

// The product "Absent" keeps the second pass away from Tool, so what is gone at the end was
// removed by the entry alone.
TEST_F(CleanupRemoveRegNodes, JoinsAnEntryWithALeadingBackslashToEachProfileWithoutASecondOne) {
  useRegistry(kRegistry);
  mt::Session session{{u"KPPRODUCT_REG_ENTRY", u"\\Software\\Maker\\Tool\\Session"},
                      {u"Manufacturer", u"Maker"},
                      {u"KPPRODUCT", u"Absent"}};
  EXPECT_EQ(run(session), std::optional<UINT>(0));
  const std::vector<std::string> log = logOf(session);
  // Has to stop the test on a short log, as the slice below takes five lines from the start.
  ASSERT_GE(log.size(), 5u);
  // Below HKEY_CURRENT_USER a path may not start with "\"; the profiles take it.
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 5),
            (std::vector<std::string>{"Error opening key.", "Number of subkeys: 3.",
                                      "Successfully Remove Key: S-1-5-21-1000\\Software\\Maker\\Tool\\Session.",
                                      "Successfully Remove Key: S-1-5-21-2000\\Software\\Maker\\Tool\\Session.",
                                      "Successfully Remove Key: S-1-5-21-3000\\Software\\Maker\\Tool\\Session."}));
  // Gone although the direct attempt failed, because S-1-5-21-1000 in HKEY_USERS is the same
  // profile.
  EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, u"Software\\Maker\\Tool\\Session"));
  EXPECT_FALSE(keyExists(HKEY_USERS, u"S-1-5-21-2000\\Software\\Maker\\Tool\\Session"));
  EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, u"Software\\Maker\\Tool\\Empty\\Deeper"));
}

struct EntryCase {
  const char* name;
  std::u16string entry;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class CleanupRemoveRegNodesRefusal : public setuptest::RegistryFixture,
                                     public ::testing::WithParamInterface<EntryCase> {};

// Values that would delete a whole profile or a whole first-level tree of
// every user are refused; the product key is still looked at.
TEST_P(CleanupRemoveRegNodesRefusal, RefusesAnEntryNearAProfilesRoot) {
  useRegistry(kRegistry);
  const std::string before = persisted();
  mt::Session session{{u"KPPRODUCT_REG_ENTRY", GetParam().entry}, {u"Manufacturer", u"Maker"}, {u"KPPRODUCT", u"None"}};
  EXPECT_EQ(session.run(setuptest::cleanupactionsLibrary(), "RemoveRegNodes"), std::optional<UINT>(0));
  // The refusal replaces the whole first pass, with no count of subkeys and no line for a profile.
  // The second pass still runs in full.
  EXPECT_EQ(logOf(session), (std::vector<std::string>{
                                "Refused to remove key: " + setuptest::utf8(GetParam().entry) + ".",
                                "Fail to open key: SOFTWARE\\Maker\\None.",
                                "Number of subkeys: 3.",
                                "Fail to open key: S-1-5-21-1000\\SOFTWARE\\Maker\\None.",
                                "Fail to open key: S-1-5-21-2000\\SOFTWARE\\Maker\\None.",
                                "Fail to open key: S-1-5-21-3000\\SOFTWARE\\Maker\\None.",
                            }));
  EXPECT_EQ(persisted(), before) << "nothing was removed";
}

// An accepted entry has at most one leading backslash and then at least two names, with no empty
// part. "\\Software\Maker" and "Software\Maker\" do have two names, but also an empty part, so
// they are refused.
INSTANTIATE_TEST_SUITE_P(Unsafe, CleanupRemoveRegNodesRefusal,
                         ::testing::Values(EntryCase{"Backslash", u"\\"}, EntryCase{"OneLevel", u"Software"},
                                           EntryCase{"OneLevelRooted", u"\\Software"},
                                           EntryCase{"DoubleLeading", u"\\\\Software\\Maker"},
                                           EntryCase{"EmptyInside", u"Software\\\\Maker"},
                                           EntryCase{"EmptyAtEnd", u"Software\\Maker\\"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The shortest kind of entry that is accepted: the leading backslash does not count as a level,
// and the parent key stays.
TEST_F(CleanupRemoveRegNodes, RemovesAnEntryOfTwoLevels) {
  useRegistry(kRegistry);
  mt::Session session{
      {u"KPPRODUCT_REG_ENTRY", u"\\Software\\Other"}, {u"Manufacturer", u"Maker"}, {u"KPPRODUCT", u"None"}};
  EXPECT_EQ(run(session), std::optional<UINT>(0));
  EXPECT_FALSE(keyExists(HKEY_USERS, u"S-1-5-21-3000\\Software\\Other"));
  EXPECT_TRUE(keyExists(HKEY_USERS, u"S-1-5-21-3000\\Software"));
}

TEST_F(CleanupRemoveRegNodes, SkipsValuesTooLongForTheirBuffers) {
  useRegistry(kRegistry);
  const std::string before = persisted();
  // The entry has 9 + 1100 = 1109 characters. Both passes are skipped without a log line, the
  // second for its manufacturer alone, since "Tool" is a value the other tests use.
  mt::Session session{{u"KPPRODUCT_REG_ENTRY", u"Software\\" + std::u16string(1100, u'k')},
                      {u"Manufacturer", std::u16string(255, u'm')},
                      {u"KPPRODUCT", u"Tool"}};
  EXPECT_EQ(run(session), std::optional<UINT>(0));
  EXPECT_TRUE(session.log().empty());
  EXPECT_EQ(persisted(), before);
}

TEST_F(CleanupRemoveRegNodes, WithoutPropertiesRemovesNothingThatHoldsAValue) {
  useRegistry(kRegistry);
  const std::string before = persisted();
  mt::Session session;
  EXPECT_EQ(run(session), std::optional<UINT>(0));
  // The exact lines are left open here; what counts is that none reports a removal.
  for (const std::string& line : logOf(session)) EXPECT_EQ(line.find("Successfully"), std::string::npos) << line;
  EXPECT_EQ(persisted(), before);
}

TEST_F(CleanupRemoveRegNodes, AnEmptyProductFormsAPathEndingInABackslash) {
  // The content needs S-1-5-21-1000, because useRegistry asserts that this key exists. With
  // KPPRODUCT unset the second path is "SOFTWARE\Maker\", and the full stop in the log just ends
  // the sentence. The target is then the manufacturer's key itself: it goes with its empty subkey,
  // and SOFTWARE stays.
  useRegistry("[HKEY_USERS\\S-1-5-21-1000\\SOFTWARE\\Maker\\Empty]\n");
  mt::Session session{{u"Manufacturer", u"Maker"}};
  EXPECT_EQ(run(session), std::optional<UINT>(0));
  EXPECT_EQ(logOf(session),
            (std::vector<std::string>{"Successfully Remove Key: SOFTWARE\\Maker\\.", "Number of subkeys: 1.",
                                      "Fail to open key: S-1-5-21-1000\\SOFTWARE\\Maker\\."}));
  EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, u"SOFTWARE\\Maker"));
  EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, u"SOFTWARE"));
}

}  // namespace
