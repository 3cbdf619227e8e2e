// The database's run-time classes, the class registration with versions, and
// the match-properties protocol.
#include <gtest/gtest.h>

#include "host/dbarc.h"
#include "host/dbcircle.h"
#include "host/dbhatch.h"
#include "host/dbline.h"
#include "host/dbmatchprop.h"
#include "host/dbpolyline.h"
#include "host/ovstring.h"
#include "host/rxclass.h"
#include "host/rxdictionary.h"
#include "host/rxregistry.h"

namespace {

// Checks each class against its row: name, DXF name, direct parent, and that the dictionary holds
// the very object desc() returns.
TEST(HostDbClasses, EntityClassesAreRegisteredWithParentsAndDxfNames) {
  struct Case {
    OvRxClass* aClass;
    const WCHAR* name;
    const WCHAR* dxfName;
    OvRxClass* parent;
  } cases[] = {
      {OvDbLine::desc(), u"OvDbLine", u"LINE", OvDbCurve::desc()},
      {OvDbCircle::desc(), u"OvDbCircle", u"CIRCLE", OvDbCurve::desc()},
      {OvDbArc::desc(), u"OvDbArc", u"ARC", OvDbCurve::desc()},
      {OvDbPolyline::desc(), u"OvDbPolyline", u"LWPOLYLINE", OvDbCurve::desc()},
      {OvDbHatch::desc(), u"OvDbHatch", u"HATCH", OvDbEntity::desc()},
      {OvDbCurve::desc(), u"OvDbCurve", u"", OvDbEntity::desc()},
      {OvDbEntity::desc(), u"OvDbEntity", u"", OvDbObject::desc()},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.aClass, nullptr);
    EXPECT_EQ(std::u16string(c.aClass->name()), c.name);
    // The rows for OvDbCurve and OvDbEntity expect an empty string, so a class without a DXF name
    // must not answer null here.
    EXPECT_EQ(std::u16string(c.aClass->dxfName()), c.dxfName);
    EXPECT_EQ(c.aClass->myParent(), c.parent);
    EXPECT_EQ(ovrxClassDictionary()->at(c.name), c.aClass);
  }
  EXPECT_TRUE(OvDbLine::desc()->isDerivedFrom(OvRxObject::desc()));
  // The runtime's own classes stay registered.
  deleteOvRxClass(OvDbLine::desc());
  // desc() keeps its pointer after the delete call, so the dictionary has to go on answering with
  // that same object.
  EXPECT_EQ(ovrxClassDictionary()->at(u"OvDbLine"), OvDbLine::desc());
}

TEST(HostDbClasses, PseudoConstructorsMakeObjectsOfTheClass) {
  // create() runs the class's pseudo-constructor and returns a new object that the caller owns,
  // hence the delete below.
  OvRxObject* made = OvDbHatch::desc()->create();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->isA(), OvDbHatch::desc());
  EXPECT_NE(OvDbEntity::cast(made), nullptr);
  EXPECT_EQ(OvDbLine::cast(made), nullptr);
  delete made;
  // OvDbCurve has no pseudo-constructor, so there is nothing to make and create() answers null.
  EXPECT_EQ(OvDbCurve::desc()->create(), nullptr);
}

// Stands in for an application's callback; it overwrites the name so that the test can tell it was
// called.
void renameForSave(const OvRxClass*, OvString& name, int) { name = u"renamed"; }

OvRxObject* makeLine() { return new OvDbLine(); }

TEST(HostRxClassVersion, ARegistrationKeepsVersionsProxyFlagsAndCallback) {
  // The numbers are the version (23), the maintenance version (12) and the proxy flags (0xBFF),
  // each read back below.
  OvRxClass* aClass = newOvRxClass(u"TestPolygonEntity", u"OvDbEntity", 23, 12, 0xBFF, makeLine, u"TESTPOLYGON",
                                   u"\"app|Version(1.0)\"", renameForSave);
  ASSERT_NE(aClass, nullptr);
  int version = 0, maintenance = 0;
  EXPECT_EQ(aClass->getClassVersion(version, maintenance), Vorn::eOK);
  EXPECT_EQ(version, 23);
  EXPECT_EQ(maintenance, 12);
  EXPECT_EQ(aClass->proxyFlags(), 0xBFF);
  EXPECT_EQ(std::u16string(aClass->dxfName()), u"TESTPOLYGON");
  EXPECT_EQ(aClass->myParent(), OvDbEntity::desc());
  // An ASSERT, because the pointer is called a few lines further on.
  ASSERT_EQ(aClass->appNameCallbackPtr(), &renameForSave);
  OvString name;
  aClass->appNameCallbackPtr()(aClass, name, 31);
  EXPECT_EQ(name, OvString(u"renamed"));
  // A second registration under the name is refused; the first stays.
  EXPECT_EQ(newOvRxClass(u"TestPolygonEntity", u"OvDbEntity", 23, 12, 0, nullptr, nullptr, nullptr), nullptr);
  // Unlike the runtime's own classes, one registered here does leave the dictionary. This also
  // frees the name for a repeated run in the same process.
  deleteOvRxClass(aClass);
  EXPECT_EQ(ovrxClassDictionary()->at(u"TestPolygonEntity"), nullptr);
  // The short form gives no version, and getClassVersion then reports 0.
  OvRxClass* plain = newOvRxClass(u"TestPlainClass", u"OvRxObject");
  ASSERT_NE(plain, nullptr);
  plain->getClassVersion(version, maintenance);
  EXPECT_EQ(version, 0);
  deleteOvRxClass(plain);
}

TEST(HostDbMatchProperties, EntityAndHatchCarryTheDatabasesExtensions) {
  auto* forEntity = OvDbMatchProperties::cast(OvDbEntity::desc()->queryX(OvDbMatchProperties::desc()));
  auto* forHatch = OvDbMatchProperties::cast(OvDbHatch::desc()->queryX(OvDbMatchProperties::desc()));
  ASSERT_NE(forEntity, nullptr);
  ASSERT_NE(forHatch, nullptr);
  // The hatch class has an extension of its own, which queryX finds before the one on its parent
  // OvDbEntity. OvDbLine has none, so the search goes up to the entity's.
  EXPECT_NE(forEntity, forHatch);
  EXPECT_EQ(OvDbLine::desc()->queryX(OvDbMatchProperties::desc()), forEntity);  // inherited

  OvDbLine source;
  source.setColorIndex(3);
  source.setLayer(u"WALLS");
  OvDbCircle target;
  // The flags choose what is copied: with the layer flag alone the target moves to WALLS but stays
  // ByLayer, although the source has colour 3.
  forEntity->copyProperties(&source, &target, OvDbMatchProperties::kLayerFlag);
  EXPECT_EQ(target.layer(), OvString(u"WALLS"));
  EXPECT_TRUE(target.color().isByLayer());
  forEntity->copyProperties(&source, &target, OvDbMatchProperties::kColorFlag);
  EXPECT_EQ(target.colorIndex(), 3);
  // A null source with all flags set has to be tolerated; the step passes by returning.
  forEntity->copyProperties(nullptr, &target, OvDbMatchProperties::kSetAllFlagsOn);

  OvDbHatch pattern, plain;
  pattern.setPatternScale(2.0);
  pattern.setPattern(OvDbHatch::kPreDefined, u"NET");
  // The colour flag must not carry the pattern over, so plain still has an empty pattern name. The
  // next call, with the hatch flag, copies it.
  forHatch->copyProperties(&pattern, &plain, OvDbMatchProperties::kColorFlag);
  EXPECT_EQ(std::u16string(plain.patternName()), u"");
  forHatch->copyProperties(&pattern, &plain, OvDbMatchProperties::kHatchFlag);
  EXPECT_EQ(std::u16string(plain.patternName()), u"NET");
  EXPECT_EQ(plain.patternScale(), 2.0);
  // NET consists of two families of lines, so the count shows that the definitions arrived along
  // with the name.
  EXPECT_EQ(plain.numPatternDefinitions(), 2);
  forHatch->copyProperties(&source, &plain, OvDbMatchProperties::kHatchFlag);  // not a hatch: nothing
  EXPECT_EQ(std::u16string(plain.patternName()), u"NET");
}

}  // namespace
