/*
 * Exercises class registration, parent links, casting, cloning, protocol extensions and deletion
 * on a small family of test classes. The fixture registers the family before each test and deletes
 * it afterwards, because the shared reset does not unregister classes. Tests that add further
 * classes either use the name TestOrphan, which the fixture also deletes, or delete them
 * themselves. Extensions are mostly local objects, so a test detaches them, or deletes their
 * protocol class, before they go out of scope.
 */
#include "host/rxclass.h"

#include <gtest/gtest.h>

#include <string>

#include "host/rxdictionary.h"
#include "host/rxregistry.h"
#include "standin/common/text.h"
#include "standin/host/rx/testing.h"

// A small hierarchy of the kind the modules register: an abstract base, a
// concrete class with data, a class derived from it and a protocol class.
class TestShape : public OvRxObject {
 public:
  OVRX_DECLARE_MEMBERS(TestShape);
};

class TestCircle : public TestShape {
 public:
  OVRX_DECLARE_MEMBERS(TestCircle);
  double radius = 0;
  // Replaces the base version, which never reports eOK, and so makes clone() succeed for circles.
  // The cast accepts derived objects too, so a ring can be the source.
  Vorn::ErrorStatus copyFrom(const OvRxObject* other) override {
    const TestCircle* circle = TestCircle::cast(other);
    if (circle == nullptr) return Vorn::eWrongObjectType;
    radius = circle->radius;
    return Vorn::eOK;
  }
};

class TestRing : public TestCircle {
 public:
  OVRX_DECLARE_MEMBERS(TestRing);
};

class TestPainter : public OvRxObject {
 public:
  OVRX_DECLARE_MEMBERS(TestPainter);
};

// Without a constructor, create() on this class gives null, which the clone test relies on.
OVRX_NO_CONS_DEFINE_MEMBERS(TestShape, OvRxObject)
OVRX_CONS_DEFINE_MEMBERS(TestCircle, TestShape)
OVRX_CONS_DEFINE_MEMBERS(TestRing, TestCircle)
OVRX_CONS_DEFINE_MEMBERS(TestPainter, OvRxObject)

namespace {

using standin::host::FatalError;

class HostRxClass : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::host::test::reset();
    TestShape::rxInit();
    TestCircle::rxInit();
    TestRing::rxInit();
    TestPainter::rxInit();
    // Links any class whose parent was not yet registered when it was created; links already made
    // stay as they are.
    ovrxBuildClassHierarchy();
  }
  void TearDown() override {
    // Derived classes go before their bases. A name that is not registered, as TestOrphan is in
    // most tests, comes back as null and deleteOvRxClass ignores it.
    for (const char16_t* name : {u"TestPainter", u"TestRing", u"TestCircle", u"TestShape", u"TestOrphan"}) {
      deleteOvRxClass(OvRxClass::cast(ovrxClassDictionary()->at(name)));
    }
    standin::host::test::reset();
  }
};

TEST_F(HostRxClass, RegisteredClassesFormTheirHierarchy) {
  ASSERT_NE(TestRing::desc(), nullptr);
  EXPECT_EQ(std::u16string(TestRing::desc()->name()), u"TestRing");
  EXPECT_EQ(TestRing::desc()->myParent(), TestCircle::desc());
  EXPECT_EQ(TestCircle::desc()->myParent(), TestShape::desc());
  EXPECT_EQ(TestShape::desc()->myParent(), OvRxObject::desc());
  EXPECT_EQ(OvRxObject::desc()->myParent(), nullptr);
  EXPECT_TRUE(TestRing::desc()->isDerivedFrom(TestShape::desc()));
  // A class is derived from itself, while a null class is never a match.
  EXPECT_TRUE(TestRing::desc()->isDerivedFrom(TestRing::desc()));
  EXPECT_FALSE(TestShape::desc()->isDerivedFrom(TestRing::desc()));
  EXPECT_FALSE(TestRing::desc()->isDerivedFrom(nullptr));
}

TEST_F(HostRxClass, ObjectsKnowTheirKindAndCastByIt) {
  TestRing ring;
  TestPainter painter;
  EXPECT_EQ(ring.isA(), TestRing::desc());
  EXPECT_TRUE(ring.isKindOf(TestCircle::desc()));
  EXPECT_TRUE(ring.isKindOf(OvRxObject::desc()));
  // TestPainter and TestShape share only OvRxObject as an ancestor.
  EXPECT_FALSE(painter.isKindOf(TestShape::desc()));
  EXPECT_EQ(TestCircle::cast(&ring), &ring);
  EXPECT_EQ(TestCircle::cast(&painter), nullptr);
  EXPECT_EQ(TestCircle::cast(nullptr), nullptr);
}

TEST_F(HostRxClass, ClassDictionaryHoldsTheClassesByName) {
  OvRxDictionary* classes = ovrxClassDictionary();
  EXPECT_EQ(classes->at(u"TestCircle"), TestCircle::desc());
  for (const char16_t* name : {u"OvRxObject", u"OvRxClass", u"OvRxDictionary", u"OvRxService", u"OvRxDynamicLinker",
                               u"OvDbHostApplicationServices"}) {
    OvRxClass* builtIn = OvRxClass::cast(classes->at(name));
    ASSERT_NE(builtIn, nullptr) << standin::toUtf8(name);
    EXPECT_TRUE(builtIn->isDerivedFrom(OvRxObject::desc()));
  }
  // The descriptor of OvRxClass describes itself, which ends the chain of asking a class for its
  // class.
  EXPECT_EQ(OvRxClass::desc()->isA(), OvRxClass::desc());
}

TEST_F(HostRxClass, CreateAndCloneGoThroughThePseudoConstructor) {
  OvRxObject* made = TestCircle::desc()->create();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->isA(), TestCircle::desc());
  TestCircle::cast(made)->radius = 2.5;
  // clone() creates an empty circle through the pseudo constructor and then calls copyFrom, so a
  // radius of 2.5 in the copy shows that both steps ran.
  OvRxObject* copy = made->clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(TestCircle::cast(copy)->radius, 2.5);
  EXPECT_EQ(TestShape::desc()->create(), nullptr);  // abstract: no constructor
  TestPainter painter;
  // Here create() works but the base copyFrom answers eNotApplicable, so clone() deletes the new
  // object and returns null.
  EXPECT_EQ(painter.clone(), nullptr);  // the base copyFrom has nothing to copy
  EXPECT_EQ(painter.copyFrom(nullptr), Vorn::eInvalidInput);
  delete copy;
  delete made;
}

TEST_F(HostRxClass, ProtocolExtensionIsFoundThroughTheParent) {
  TestPainter circlePainter;
  TestPainter ringPainter;
  EXPECT_EQ(TestCircle::desc()->addX(TestPainter::desc(), &circlePainter), nullptr);
  EXPECT_EQ(TestRing::desc()->queryX(TestPainter::desc()), &circlePainter);
  EXPECT_EQ(TestRing::desc()->getX(TestPainter::desc()), &circlePainter);
  // The search only climbs towards the root, so an extension on TestCircle is not visible from its
  // parent TestShape.
  EXPECT_EQ(TestShape::desc()->queryX(TestPainter::desc()), nullptr);
  TestRing ring;
  EXPECT_EQ(ring.queryX(TestPainter::desc()), &circlePainter);
  EXPECT_EQ(ring.x(TestPainter::desc()), &circlePainter);
  EXPECT_EQ(ring.queryX(TestShape::desc()), &ring);  // the object is of the protocol class itself

  // The result is null although the ring class already finds circlePainter, because addX looks
  // only at the class's own entries and not at inherited ones.
  EXPECT_EQ(TestRing::desc()->addX(TestPainter::desc(), &ringPainter), nullptr);
  EXPECT_EQ(ring.queryX(TestPainter::desc()), &ringPainter);
  EXPECT_EQ(TestRing::desc()->delX(TestPainter::desc()), &ringPainter);
  // With its own entry gone, the ring class falls back to the one inherited from TestCircle.
  EXPECT_EQ(ring.queryX(TestPainter::desc()), &circlePainter);
  EXPECT_EQ(TestCircle::desc()->delX(TestPainter::desc()), &circlePainter);
  EXPECT_EQ(ring.queryX(TestPainter::desc()), nullptr);
}

TEST_F(HostRxClass, AddXReturnsTheReplacedExtensionAndRefusesNull) {
  TestPainter first;
  TestPainter second;
  EXPECT_EQ(TestCircle::desc()->addX(TestPainter::desc(), &first), nullptr);
  EXPECT_EQ(TestCircle::desc()->addX(TestPainter::desc(), &second), &first);
  // Neither refused call changes the stored entry, so getX still finds the second painter. Passing
  // a null extension is therefore no way to remove one; delX is.
  EXPECT_EQ(TestCircle::desc()->addX(nullptr, &first), nullptr);
  EXPECT_EQ(TestCircle::desc()->addX(TestPainter::desc(), nullptr), nullptr);
  EXPECT_EQ(TestCircle::desc()->getX(TestPainter::desc()), &second);
  EXPECT_EQ(TestCircle::desc()->delX(TestPainter::desc()), &second);
  EXPECT_EQ(TestCircle::desc()->delX(TestPainter::desc()), nullptr);
}

TEST_F(HostRxClass, NewClassRefusesMissingAndDuplicateNames) {
  OvRxClass* circle = TestCircle::desc();
  EXPECT_EQ(newOvRxClass(u"TestCircle", u"OvRxObject"), nullptr);
  // The refused duplicate must not have replaced the class that holds the name.
  EXPECT_EQ(ovrxClassDictionary()->at(u"TestCircle"), circle);
  EXPECT_EQ(newOvRxClass(nullptr, u"OvRxObject"), nullptr);
  EXPECT_EQ(newOvRxClass(u"", u"OvRxObject"), nullptr);
}

TEST_F(HostRxClass, NewClassKeepsItsRegistrationDetails) {
  OvRxClass* orphan = newOvRxClass(u"TestOrphan", u"TestShape", 0xBFF, nullptr, u"ORPHAN", u"\"test|app\"");
  ASSERT_NE(orphan, nullptr);
  EXPECT_EQ(orphan->proxyFlags(), 0xBFF);
  EXPECT_EQ(std::u16string(orphan->dxfName()), u"ORPHAN");
  EXPECT_EQ(std::u16string(orphan->appName()), u"\"test|app\"");
  EXPECT_EQ(std::u16string(orphan->parentName()), u"TestShape");
  // TestShape was registered in SetUp, so the link is made at creation without another call to
  // ovrxBuildClassHierarchy.
  EXPECT_EQ(orphan->myParent(), TestShape::desc());
}

TEST_F(HostRxClass, HierarchyIsBuiltByNameOnceTheParentIsRegistered) {
  // The parent name is kept as text while no such class exists, which lets a later build find it.
  OvRxClass* orphan = newOvRxClass(u"TestOrphan", u"TestLateParent");
  ASSERT_NE(orphan, nullptr);
  EXPECT_EQ(orphan->myParent(), nullptr);
  ovrxBuildClassHierarchy();
  EXPECT_EQ(orphan->myParent(), nullptr);  // the parent is still missing
  OvRxClass* parent = newOvRxClass(u"TestLateParent", u"OvRxObject");
  // Creating the parent links only the parent to OvRxObject; the waiting child gets its link from
  // this second build.
  ovrxBuildClassHierarchy();
  EXPECT_EQ(orphan->myParent(), parent);
  EXPECT_TRUE(orphan->isDerivedFrom(OvRxObject::desc()));
  deleteOvRxClass(parent);
  EXPECT_EQ(orphan->myParent(), nullptr);  // no dangling link to a deleted parent
}

TEST_F(HostRxClass, HierarchyRefusesACycle) {
  OvRxClass* a = newOvRxClass(u"TestOrphan", u"TestCycleB");
  // TestOrphan exists by now, so b is linked to a at once. When the build then reaches a, its
  // parent b is already derived from a and the link is refused, leaving a as the root.
  OvRxClass* b = newOvRxClass(u"TestCycleB", u"TestOrphan");
  ovrxBuildClassHierarchy();
  EXPECT_NE(a->myParent() == b, b->myParent() == a);  // exactly one of the two links is made
  EXPECT_FALSE(a->isDerivedFrom(OvRxObject::desc()));
  // TestCycleB is not among the names that TearDown deletes.
  deleteOvRxClass(b);
}

TEST_F(HostRxClass, DeleteClassUnregistersItAndDropsItsProtocol) {
  TestPainter painter;
  TestCircle::desc()->addX(TestPainter::desc(), &painter);
  // Kept because the pointer is needed after the deletion, where getX merely compares it and
  // deleteOvRxClass looks it up in the live list.
  OvRxClass* painterClass = TestPainter::desc();
  deleteOvRxClass(painterClass);
  EXPECT_FALSE(ovrxClassDictionary()->has(u"TestPainter"));
  EXPECT_EQ(TestCircle::desc()->getX(painterClass), nullptr);
  deleteOvRxClass(painterClass);  // a second delete of the same pointer is ignored
  deleteOvRxClass(nullptr);
  deleteOvRxClass(OvRxObject::desc());  // the runtime's own classes stay
  EXPECT_EQ(ovrxClassDictionary()->at(u"OvRxObject"), OvRxObject::desc());
}

TEST_F(HostRxClass, RxInitTwiceKeepsTheClassAndAForeignClassIsFatal) {
  OvRxClass* circle = TestCircle::desc();
  TestCircle::rxInit();
  EXPECT_EQ(TestCircle::desc(), circle);
  // Another module's class under the same name.
  OvRxObject* removed = ovrxClassDictionary()->remove(u"TestCircle");
  OvRxClass* foreign = newOvRxClass(u"TestCircle", u"OvRxObject");
  EXPECT_THROW(TestCircle::rxInit(), FatalError);
  ASSERT_EQ(standin::host::test::fatalMessages().size(), 1u);
  EXPECT_EQ(standin::host::test::fatalMessages()[0], u"Class mismatch");
  deleteOvRxClass(foreign);
  // Puts the original class back under its name so that TearDown can find and delete it.
  ovrxClassDictionary()->atPut(u"TestCircle", removed);
}

}  // namespace
