// The fillet between two sheets crossing at right angles, from picks and
// from remembered faces, with and without trimming; the radius the kernel
// is given; results the kernel does not make; and face picking.
#include <cmath>
#include <limits>
#include <string>

#include "solidbridge/modlsheetfillet.h"
#include "solidbridge/tests/sheet_fixture.h"
#include "standin/kernel/operations/testing_sheets.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double L = 2;
namespace kt = standin::kernel::test;

// Sheet A lies in z = 0 and sheet B in x = 0, each reaching 1 to either
// side of their crossing, the y axis from 0 to L. The picks look along
// (-1, 0, -1) at A's side x > 0 and B's side z > 0.
class SheetFillet : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    sheetA = sheet({{-1, 0, 0}, {1, 0, 0}, {1, L, 0}, {-1, L, 0}});
    sheetB = sheet({{0, 0, -1}, {0, L, -1}, {0, L, 1}, {0, 0, 1}});
  }
  Vorn::ErrorStatus filletFromPicks(double radius, int trim, BODY*& a, BODY*& b, BODY*& fillet) {
    return modelerQvrFillet2Surfaces(a, pickA, b, pickB, radius, trim, view, fillet);
  }
  // The trimmed sheets and the fillet as a rolling ball of radius r leaves
  // them: A from x = r to 1, B from z = r to 1, a quarter round between.
  void expectTrimmedTo(double r, BODY* a, BODY* b, BODY* fillet) {
    ASSERT_NE(fillet, nullptr);
    EXPECT_EQ(faceCount(fillet), 1);
    EXPECT_NEAR(area(fillet), kPi * r * L / 2, 1e-6);
    EXPECT_NEAR(fillet->bound().low().x(), 0, 1e-6);
    EXPECT_NEAR(fillet->bound().high().x(), r, 1e-6);
    EXPECT_NEAR(fillet->bound().high().z(), r, 1e-6);
    ASSERT_NE(a, sheetA);
    ASSERT_NE(b, sheetB);
    EXPECT_NEAR(area(a), (1 - r) * L, 1e-6);
    EXPECT_NEAR(area(b), (1 - r) * L, 1e-6);
    EXPECT_NEAR(a->bound().low().x(), r, 1e-6);
    EXPECT_NEAR(b->bound().low().z(), r, 1e-6);
    // The caller's sheets are as they were.
    EXPECT_NEAR(area(sheetA), 2 * L, 1e-9);
    EXPECT_NEAR(area(sheetB), 2 * L, 1e-9);
  }

  BODY* sheetA = nullptr;
  BODY* sheetB = nullptr;
  const OvGeVector3d view{-std::sqrt(0.5), 0, -std::sqrt(0.5)};  // a unit direction, as the host's views
  const OvGePoint3d pickA{5.5, 1, 5};
  const OvGePoint3d pickB{5, 1, 5.5};
};

TEST_F(SheetFillet, CrossingSheetsAreTrimmedToAQuarterRound) {
  for (double r : {0.25, 0.5}) {
    SCOPED_TRACE("radius " + std::to_string(r));
    BODY* a = sheetA;
    BODY* b = sheetB;
    BODY* fillet = nullptr;
    ASSERT_EQ(filletFromPicks(r, 1, a, b, fillet), Vorn::eOK);
    keep(fillet);
    if (a != sheetA) keep(a);
    if (b != sheetB) keep(b);
    expectTrimmedTo(r, a, b, fillet);
  }
  EXPECT_EQ(reports(), 0u);
}

TEST_F(SheetFillet, SheetsAtAnObtuseAngleMeetInAShorterArc) {
  // B turned to 120 degrees from A's kept side: the fillet turns through
  // 60 degrees and touches each sheet r / tan(60 degrees) from the crossing.
  const double c = std::cos(2 * kPi / 3), s = std::sin(2 * kPi / 3), r = 0.3;
  BODY* tilted = sheet({{-c, 0, -s}, {-c, L, -s}, {c, L, s}, {c, 0, s}});
  BODY* a = sheetA;
  BODY* b = tilted;
  BODY* fillet = nullptr;
  const OvGeVector3d down(0, 0, -1);
  ASSERT_EQ(modelerQvrFillet2Surfaces(a, OvGePoint3d(0.5, 1, 5), b, OvGePoint3d(0.5 * c, 1, 5), r, 1, down, fillet),
            Vorn::eOK);
  keep(fillet);
  ASSERT_NE(a, sheetA);
  ASSERT_NE(b, tilted);
  keep(a);
  keep(b);
  const double touch = r / std::tan(kPi / 3);
  EXPECT_NEAR(area(fillet), r * (kPi / 3) * L, 1e-6);
  EXPECT_NEAR(area(a), (1 - touch) * L, 1e-6);
  EXPECT_NEAR(area(b), (1 - touch) * L, 1e-6);
  EXPECT_NEAR(a->bound().low().x(), touch, 1e-6);
}

TEST_F(SheetFillet, AMovedSheetIsFilletedWhereItLies) {
  // A drawn 3 below its place and moved up into it by its body transform.
  BODY* a = sheet({{-1, 0, -3}, {1, 0, -3}, {1, L, -3}, {-1, L, -3}});
  ASSERT_TRUE(api_apply_transf(a, Yvk::translate_transf(vector(0, 0, 3))).ok());
  sheetA = a;
  BODY* b = sheetB;
  BODY* fillet = nullptr;
  ASSERT_EQ(filletFromPicks(0.25, 1, a, b, fillet), Vorn::eOK);
  keep(fillet);
  if (a != sheetA) keep(a);
  if (b != sheetB) keep(b);
  expectTrimmedTo(0.25, a, b, fillet);
}

TEST_F(SheetFillet, WithoutTrimmingOnlyTheFilletComesBack) {
  BODY* a = sheetA;
  BODY* b = sheetB;
  BODY* fillet = nullptr;
  ASSERT_EQ(filletFromPicks(0.25, 0, a, b, fillet), Vorn::eOK);
  ASSERT_NE(fillet, nullptr);
  keep(fillet);
  EXPECT_NEAR(area(fillet), kPi * 0.25 * L / 2, 1e-6);
  EXPECT_EQ(a, sheetA);
  EXPECT_EQ(b, sheetB);
}

TEST_F(SheetFillet, RememberedFacesAndParametersGiveTheSameFillet) {
  FACE* faceA = nullptr;
  FACE* faceB = nullptr;
  double uA = 0, vA = 0, uB = 0, vB = 0;
  ASSERT_EQ(modelerGetNearestFaceAndUVPoint(sheetA, pickA, view, faceA, uA, vA), Vorn::eOK);
  ASSERT_EQ(modelerGetNearestFaceAndUVPoint(sheetB, pickB, view, faceB, uB, vB), Vorn::eOK);
  // A face the sheet does not have stands for its first face.
  for (FACE* givenA : {faceA, firstFace(sheetB)}) {
    BODY* a = sheetA;
    BODY* b = sheetB;
    BODY* fillet = nullptr;
    ASSERT_EQ(modelerQvrUpdateFilletSurfaces(a, givenA, uA, vA, b, faceB, uB, vB, 0.25, 1, fillet), Vorn::eOK);
    keep(fillet);
    if (a != sheetA) keep(a);
    if (b != sheetB) keep(b);
    expectTrimmedTo(0.25, a, b, fillet);
  }
}

TEST_F(SheetFillet, TheKernelIsGivenAPositiveRadiusOrMinusOneForNone) {
  struct Case {
    double radius, handed;
    Vorn::ErrorStatus expected;
  };
  const Case cases[] = {{-0.25, 0.25, Vorn::eOK},
                        {0, -1.0, Vorn::eGeneralModelingFailure},
                        {std::numeric_limits<double>::quiet_NaN(), -1.0, Vorn::eGeneralModelingFailure}};
  for (const Case& c : cases) {
    SCOPED_TRACE("radius " + std::to_string(c.radius));
    BODY* a = sheetA;
    BODY* b = sheetB;
    BODY* fillet = nullptr;
    EXPECT_EQ(filletFromPicks(c.radius, 1, a, b, fillet), c.expected);
    EXPECT_EQ(kt::last_ent_ent_blend().radius, c.handed);
    EXPECT_EQ(kt::last_ent_ent_blend().side1, 2);
    if (c.expected != Vorn::eOK) {
      EXPECT_EQ(fillet, nullptr);
      EXPECT_EQ(a, sheetA);
      EXPECT_EQ(b, sheetB);
      continue;
    }
    keep(fillet);
    keep(a);
    keep(b);
    expectTrimmedTo(0.25, a, b, fillet);
  }
  // A blend that fails is not reported.
  EXPECT_EQ(reports(), 0u);
}

TEST_F(SheetFillet, SheetsThatDoNotCrossGiveNoFillet) {
  BODY* apart = sheet({{2, 0, -1}, {2, L, -1}, {2, L, 1}, {2, 0, 1}});
  BODY* a = sheetA;
  BODY* b = apart;
  BODY* fillet = nullptr;
  const OvGePoint3d pickApart{7, 1, 5.5};
  EXPECT_EQ(modelerQvrFillet2Surfaces(a, pickA, b, pickApart, 0.25, 1, view, fillet), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(fillet, nullptr);
  EXPECT_EQ(a, sheetA);
  EXPECT_EQ(b, apart);
  EXPECT_EQ(reports(), 0u);
}

TEST_F(SheetFillet, PicksThatAreNotNumbersGiveNoFillet) {
  // Neither ray meets a sheet, so each falls back to its sheet's help point,
  // which lies on the crossing: no side is picked.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  BODY* a = sheetA;
  BODY* b = sheetB;
  BODY* fillet = nullptr;
  EXPECT_EQ(modelerQvrFillet2Surfaces(a, OvGePoint3d(nan, 1, 5), b, OvGePoint3d(5, nan, 5), 0.25, 1, view, fillet),
            Vorn::eGeneralModelingFailure);
  EXPECT_EQ(fillet, nullptr);
  EXPECT_EQ(a, sheetA);
  EXPECT_EQ(b, sheetB);
}

TEST_F(SheetFillet, ATrimmedSheetWithoutItsPartnerIsNotHandedOut) {
  // The sheets are made fillet first, then side 1, then side 2: the third
  // fails, so neither trimmed sheet replaces the caller's.
  BODY* a = sheetA;
  BODY* b = sheetB;
  BODY* fillet = nullptr;
  kt::fail_call_after("api_sheet_from_ff", 2, 1);
  kt::record_calls(true);
  ASSERT_EQ(filletFromPicks(0.25, 1, a, b, fillet), Vorn::eOK);
  int made = 0;
  for (const std::string& call : kt::recorded_calls()) made += call == "api_sheet_from_ff";
  EXPECT_EQ(made, 3);
  ASSERT_NE(fillet, nullptr);
  keep(fillet);
  EXPECT_NEAR(area(fillet), kPi * 0.25 * L / 2, 1e-6);
  EXPECT_EQ(a, sheetA);
  EXPECT_EQ(b, sheetB);
}

TEST_F(SheetFillet, ACopyThatCannotBeMadeGivesNoFillet) {
  BODY* a = sheetA;
  BODY* b = sheetB;
  BODY* fillet = nullptr;
  kt::fail_call_after("api_copy_entity", 1, 1);
  EXPECT_EQ(filletFromPicks(0.25, 1, a, b, fillet), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(fillet, nullptr);
  EXPECT_EQ(a, sheetA);
  EXPECT_EQ(b, sheetB);
}

TEST_F(SheetFillet, ABlendWithoutAResultGivesSuccessAndNoFillet) {
  BODY* a = sheetA;
  BODY* b = sheetB;
  BODY* fillet = reinterpret_cast<BODY*>(&a);
  kt::next_ent_ent_blend_without_result();
  EXPECT_EQ(filletFromPicks(0.25, 1, a, b, fillet), Vorn::eOK);
  EXPECT_EQ(fillet, nullptr);
  EXPECT_EQ(a, sheetA);
  EXPECT_EQ(b, sheetB);
}

TEST_F(SheetFillet, NullOrFacelessSheetsAreRefused) {
  BODY* wire = polyline({position(0, 0, 0), position(1, 0, 0)});
  BODY* none = nullptr;
  BODY* a = sheetA;
  BODY* fillet = nullptr;
  EXPECT_EQ(filletFromPicks(0.25, 1, a, none, fillet), Vorn::eInvalidInput);
  EXPECT_EQ(filletFromPicks(0.25, 1, none, a, fillet), Vorn::eInvalidInput);
  EXPECT_EQ(modelerQvrUpdateFilletSurfaces(a, nullptr, 0, 0, none, nullptr, 0, 0, 0.25, 1, fillet),
            Vorn::eInvalidInput);
  EXPECT_EQ(modelerQvrUpdateFilletSurfaces(a, nullptr, 0, 0, wire, nullptr, 0, 0, 0.25, 1, fillet),
            Vorn::eInvalidInput);
  EXPECT_EQ(a, sheetA);
  EXPECT_EQ(fillet, nullptr);
}

TEST_F(SheetFillet, PickingFindsTheFaceAlongOrAgainstTheDirection) {
  FACE* face = nullptr;
  double u = 1, v = 1;
  // Looking away from A still finds it behind the point.
  ASSERT_EQ(modelerGetNearestFaceAndUVPoint(sheetA, OvGePoint3d(0.5, 1, 3), OvGeVector3d(0, 0, 1), face, u, v),
            Vorn::eOK);
  ASSERT_EQ(face, firstFace(sheetA));
  const position at = face->geometry()->equation().eval_position(par_pos(u, v));
  EXPECT_NEAR((at - position(0.5, 1, 0)).len(), 0, 1e-9);

  BODY* wire = polyline({position(0, 0, 0), position(1, 0, 0)});
  EXPECT_EQ(modelerGetNearestFaceAndUVPoint(wire, OvGePoint3d(0, 0, 1), OvGeVector3d(0, 0, -1), face, u, v),
            Vorn::eInvalidInput);
  EXPECT_EQ(face, nullptr);
  EXPECT_EQ(u, 0);
  EXPECT_EQ(modelerGetNearestFaceAndUVPoint(nullptr, OvGePoint3d(0, 0, 1), OvGeVector3d(0, 0, -1), face, u, v),
            Vorn::eNullPtr);
}

}  // namespace
