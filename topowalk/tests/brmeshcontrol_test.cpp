// Mesh controls: settings start at 0, negative values are refused, copies
// keep every setting, and comparisons look at all but the minimum
// subdivisions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "topowalk/imp/brimpmeshcontrol.h"
#include "topowalk/tests/host_fixture.h"
#include "topowalk/public/brmesh.h"
#include "topowalk/public/brmeshcontrol.h"

namespace {

using Control = OvBrMesh2dControl;

class MeshControlTest : public HostTest {};

// Pairs the setter and getter of one double-valued setting as member pointers, so one loop can run
// the same checks on each row of kDoubles and print the name of the row that failed.
struct DoubleSetting {
  const char* name;
  OvBr::ErrorStatus (Control::*set)(const double&);
  OvBr::ErrorStatus (Control::*get)(double&) const;
};

const DoubleSetting kDoubles[] = {
    {"maxNodeSpacing", &Control::setMaxNodeSpacing, &Control::getMaxNodeSpacing},
    {"angTol", &Control::setAngTol, &Control::getAngTol},
    {"distTol", &Control::setDistTol, &Control::getDistTol},
    {"maxAspectRatio", &Control::setMaxAspectRatio, &Control::getMaxAspectRatio},
};

TEST_F(MeshControlTest, ANewControlReportsZeroForEverySetting) {
  Control c;
  for (const DoubleSetting& d : kDoubles) {
    // The start value differs from the expected 0, so a getter that returned eOk without writing
    // its argument would fail the next check. The 7s and kAllTriangles below serve the same
    // purpose.
    double v = -1;
    EXPECT_EQ((c.*d.get)(v), OvBr::eOk) << d.name;
    EXPECT_EQ(v, 0) << d.name;
  }
  unsigned long n = 7;
  EXPECT_EQ(c.getMaxSubdivisions(n), OvBr::eOk);
  EXPECT_EQ(n, 0u);
  n = 7;
  EXPECT_EQ(c.getMinSubdivisionsInU(n), OvBr::eOk);
  EXPECT_EQ(n, 0u);
  n = 7;
  EXPECT_EQ(c.getMinSubdivisionsInV(n), OvBr::eOk);
  EXPECT_EQ(n, 0u);
  OvBr::Element2dShape shape = OvBr::kAllTriangles;
  EXPECT_EQ(c.getElementShape(shape), OvBr::eOk);
  EXPECT_EQ(shape, OvBr::kDefault);
}

// For each double setting, 0.25 is stored, then -0.5 must be refused with eNegativeValue and the
// getter must still give 0.25.
TEST_F(MeshControlTest, NegativeDoublesAreRefusedAndTheOldValueKept) {
  for (const DoubleSetting& d : kDoubles) {
    Control c;
    EXPECT_EQ((c.*d.set)(0.25), OvBr::eOk) << d.name;
    EXPECT_EQ((c.*d.set)(-0.5), OvBr::eNegativeValue) << d.name;
    double v = 0;
    (c.*d.get)(v);
    EXPECT_EQ(v, 0.25) << d.name;
    // Zero is the lowest accepted value, and setting it takes a control back to the state of a new
    // one.
    EXPECT_EQ((c.*d.set)(0.0), OvBr::eOk) << d.name;
    (c.*d.get)(v);
    EXPECT_EQ(v, 0) << d.name;
  }
}

TEST_F(MeshControlTest, ComparisonCoversEverySettingButTheMinimumSubdivisions) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // One row changes one setting on an otherwise new control and says whether that control should
  // still equal an untouched one. The change is a std::function because the NaN row captures a
  // local.
  struct Case {
    const char* name;
    std::function<void(Control&)> change;
    bool equal;
  } cases[] = {
      {"nothing", [](Control&) {}, true},
      {"min u", [](Control& c) { c.setMinSubdivisionsInU(4); }, true},
      {"min v", [](Control& c) { c.setMinSubdivisionsInV(4); }, true},
      {"max subdivisions", [](Control& c) { c.setMaxSubdivisions(4); }, false},
      {"spacing", [](Control& c) { c.setMaxNodeSpacing(1); }, false},
      {"angle", [](Control& c) { c.setAngTol(1); }, false},
      {"distance", [](Control& c) { c.setDistTol(1); }, false},
      {"aspect", [](Control& c) { c.setMaxAspectRatio(1); }, false},
      {"shape", [](Control& c) { c.setElementShape(OvBr::kAllQuadrilaterals); }, false},
      {"nan spacing", [nan](Control& c) { c.setMaxNodeSpacing(nan); }, false},
  };
  for (const Case& k : cases) {
    Control base, changed;
    k.change(changed);
    // Asked in both directions, since a comparison that only looked at one side's settings could
    // answer differently when the operands are swapped.
    EXPECT_EQ(changed.isEqualTo(&base), k.equal) << k.name;
    EXPECT_EQ(base.isEqualTo(&changed), k.equal) << k.name;
  }
  Control withNan;
  withNan.setMaxNodeSpacing(nan);
  Control copy(withNan);
  // NaN is unequal to itself, so a comparison by value must fail even for identical settings. The
  // self-comparison that follows would wrongly pass if isEqualTo took a shortcut on equal
  // addresses.
  EXPECT_FALSE(withNan.isEqualTo(&copy)) << "a NaN spacing equals nothing, its own copy included";
  EXPECT_FALSE(withNan.isEqualTo(&withNan));
  OvBrMesh2d mesh;
  EXPECT_FALSE(Control().isEqualTo(&mesh)) << "not a control";
  EXPECT_FALSE(Control().isEqualTo(nullptr));
}

TEST_F(MeshControlTest, CopiesAndAssignmentKeepEverySetting) {
  Control c;
  c.setMaxSubdivisions(512);
  c.setAngTol(0.5);
  c.setMinSubdivisionsInU(3);
  c.setMinSubdivisionsInV(5);
  c.setElementShape(OvBr::kAllTriangles);
  Control copy(c);
  Control assigned;
  assigned = c;
  // Assigning a control to itself must leave its settings intact; the loop below checks assigned
  // after this step.
  assigned = assigned;
  for (const Control* k : {&copy, &assigned}) {
    unsigned long u = 0, v = 0, max = 0;
    k->getMinSubdivisionsInU(u);
    k->getMinSubdivisionsInV(v);
    k->getMaxSubdivisions(max);
    EXPECT_EQ(u, 3u);
    EXPECT_EQ(v, 5u);
    EXPECT_EQ(max, 512u);
    EXPECT_TRUE(k->isEqualTo(&c));
  }
  // The source changes only after the copies were compared with it. The copy must still give 0.5,
  // not 0.25, which shared settings would give.
  c.setAngTol(0.25);
  double a = 0;
  copy.getAngTol(a);
  EXPECT_EQ(a, 0.5) << "the copy has settings of its own";
  // The implementation's own getters give the same.
  unsigned long u = 0;
  // The static_cast is unchecked, so it relies on a Control's imp() being an OvBrImpMesh2dControl.
  EXPECT_EQ(static_cast<OvBrImpMesh2dControl*>(copy.imp())->getMinSubdivisionsInU(u), 0);
  EXPECT_EQ(u, 3u);
}

TEST_F(MeshControlTest, CastFollowsTheClassHierarchy) {
  Control c;
  OvBrMesh2d mesh;
  EXPECT_EQ(OvBrMeshControl::cast(&c), &c);
  EXPECT_EQ(OvBrMesh2dControl::cast(&c), &c);
  // A mesh and a control have separate roots, so each cast across them must give null, as must a
  // cast of null itself.
  EXPECT_EQ(OvBrMeshControl::cast(&mesh), nullptr);
  EXPECT_EQ(OvBrMeshEntity::cast(&c), nullptr);
  EXPECT_EQ(OvBrEntity::cast(&c), nullptr);
  EXPECT_EQ(OvBrMeshControl::cast(nullptr), nullptr);
}

}  // namespace
