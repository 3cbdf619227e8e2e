/*
 * Tests the system registry with its dictionaries and linker, service registration, the fatal
 * abort, and the dictionary class by itself. The registry tests work on shared run-time state,
 * which their fixture resets before and after each one, while the dictionary tests use objects of
 * their own.
 */
#include "host/rxregistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/rxclass.h"
#include "host/rxdictionary.h"
#include "host/rxdlinker.h"
#include "standin/host/rx/testing.h"

namespace {

using standin::host::test::LinkerCall;

class HostSysRegistry : public ::testing::Test {
 protected:
  void SetUp() override { standin::host::test::reset(); }
  void TearDown() override { standin::host::test::reset(); }
};

TEST_F(HostSysRegistry, HoldsTheClassAndServiceDictionariesAndTheLinker) {
  OvRxDictionary* registry = ovrxSysRegistry();
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(registry->at(u"ClassDictionary"), ovrxClassDictionary());
  EXPECT_EQ(registry->at(u"ServiceDictionary"), ovrxServiceDictionary());
  EXPECT_EQ(registry->at(u"DynamicLinker"), ovrxDynamicLinker());
  // The macro keys must reach the same kind of entries as the literal names above.
  OvRxObject* linker = registry->at(OVRX_DYNAMIC_LINKER);
  ASSERT_NE(linker, nullptr);
  EXPECT_TRUE(linker->isA()->isDerivedFrom(OvRxDynamicLinker::desc()));
  EXPECT_NE(OvRxDictionary::cast(registry->at(OVRX_SERVICE_DICTIONARY)), nullptr);
  // The registry holds objects of different classes, so a cast to the wrong one has to give null.
  EXPECT_EQ(OvRxDictionary::cast(linker), nullptr);
}

TEST_F(HostSysRegistry, ServiceIsRegisteredOnceAndRemovedByItsOwner) {
  OvRxObject* service = ovrxRegisterService(u"testservice15");
  ASSERT_NE(service, nullptr);
  EXPECT_TRUE(service->isKindOf(OvRxService::desc()));
  EXPECT_EQ(ovrxRegisterService(u"testservice15"), service);
  EXPECT_EQ(ovrxServiceDictionary()->at(u"testservice15"), service);
  EXPECT_EQ(ovrxRegisterService(nullptr), nullptr);
  EXPECT_EQ(ovrxRegisterService(u""), nullptr);
  // Removal hands the service back without deleting it, so the test deletes it below. The shared
  // reset would not remove it either.
  OvRxObject* removed = ovrxServiceDictionary()->remove(u"testservice15");
  EXPECT_EQ(removed, service);
  EXPECT_FALSE(ovrxServiceDictionary()->has(u"testservice15"));
  delete removed;
}

TEST_F(HostSysRegistry, LinkerRecordsWhatModulesTellIt) {
  // The address of a local serves as a unique non-null application id; the linker only stores and
  // compares it with null.
  int module = 0;
  void* app = &module;
  OvRxDynamicLinker* linker = OvRxDynamicLinker::cast(ovrxSysRegistry()->at(OVRX_DYNAMIC_LINKER));
  ASSERT_NE(linker, nullptr);
  EXPECT_TRUE(linker->unlockApplication(app));
  EXPECT_TRUE(ovrxRegisterAppMDIAware(app));
  EXPECT_FALSE(linker->registerAppMDIAware(nullptr));
  // The third call failed but is still expected here, since recording does not depend on the
  // result. The free function shows up under the linker method it forwards to.
  const std::vector<LinkerCall> expected = {
      {"unlockApplication", app}, {"registerAppMDIAware", app}, {"registerAppMDIAware", nullptr}};
  EXPECT_EQ(standin::host::test::linkerCalls(), expected);
  standin::host::test::reset();
  EXPECT_TRUE(standin::host::test::linkerCalls().empty());
}

TEST_F(HostSysRegistry, AbortRecordsItsFormattedMessageAndThrows) {
  try {
    ovrx_abort(u"%s %d", u"Class mismatch", 2);
    // Reached only if ovrx_abort returns, which it must not do.
    FAIL() << "ovrx_abort returned";
  } catch (const standin::host::FatalError& error) {
    EXPECT_EQ(error.message(), u"Class mismatch 2");
    EXPECT_STREQ(error.what(), "Class mismatch 2");
  }
  // The message is recorded as well as thrown, so a test can check it even when the exception is
  // caught elsewhere.
  EXPECT_EQ(standin::host::test::fatalMessages(), std::vector<std::u16string>{u"Class mismatch 2"});
}

class HostRxDictionary : public ::testing::Test {
 protected:
  OvRxDictionary dictionary;
  OvRxDictionary a;  // any run-time objects serve as entries
  OvRxDictionary b;
  OvRxDictionary c;
};

TEST_F(HostRxDictionary, AtPutReturnsTheReplacedEntry) {
  EXPECT_EQ(dictionary.atPut(u"k", &a), nullptr);
  // The second put replaces a with b and returns a, and the count stays at one.
  EXPECT_EQ(dictionary.atPut(u"k", &b), &a);
  EXPECT_EQ(dictionary.at(u"k"), &b);
  EXPECT_TRUE(dictionary.has(u"k"));
  EXPECT_FALSE(dictionary.has(u"K"));  // keys are case-sensitive
  EXPECT_EQ(dictionary.numEntries(), 1u);
}

TEST_F(HostRxDictionary, RefusesNullAndEmptyKeysAndNullObjects) {
  dictionary.atPut(u"k", &a);
  EXPECT_EQ(dictionary.atPut(nullptr, &b), nullptr);
  EXPECT_EQ(dictionary.atPut(u"", &b), nullptr);
  // A null object is refused and does not clear the entry, so a is still found under the key.
  EXPECT_EQ(dictionary.atPut(u"k", nullptr), nullptr);
  EXPECT_EQ(dictionary.at(u"k"), &a);
  EXPECT_EQ(dictionary.numEntries(), 1u);
  EXPECT_EQ(dictionary.at(nullptr), nullptr);
  EXPECT_EQ(dictionary.remove(nullptr), nullptr);
  EXPECT_EQ(dictionary.remove(u"missing"), nullptr);
  EXPECT_FALSE(dictionary.has(nullptr));
}

TEST_F(HostRxDictionary, IteratesInKeyOrderAndSurvivesRemoval) {
  // Inserted out of order on purpose, to show that the walk follows the keys.
  dictionary.atPut(u"b", &b);
  dictionary.atPut(u"c", &c);
  dictionary.atPut(u"a", &a);
  OvRxDictionaryIterator* it = dictionary.newIterator();
  std::u16string keys;
  std::vector<OvRxObject*> objects;
  for (; !it->done(); it->next()) {
    keys += it->key();
    objects.push_back(it->object());
    // Removes the entry that would come next while the iterator stands on "a". The following step
    // goes straight to "c", which gives the keys "ac".
    if (keys == u"a") dictionary.remove(u"b");
  }
  EXPECT_EQ(keys, u"ac");
  EXPECT_EQ(objects, (std::vector<OvRxObject*>{&a, &c}));
  // Once finished, the iterator stays finished, and its key and object are null.
  EXPECT_FALSE(it->next());
  EXPECT_EQ(it->key(), nullptr);
  EXPECT_EQ(it->object(), nullptr);
  EXPECT_TRUE(it->isKindOf(OvRxDictionaryIterator::desc()));
  delete it;
  OvRxDictionary empty;
  OvRxDictionaryIterator* none = empty.newIterator();
  // On an empty dictionary the iterator is done from the start, so a loop that checks done() first
  // never reads a key.
  EXPECT_TRUE(none->done());
  delete none;
}

}  // namespace
