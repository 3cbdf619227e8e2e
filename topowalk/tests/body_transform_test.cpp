// A kernel body that carries its own transform answers every query as the
// untransformed body moved by that transform would, whether it is bound
// through a database path or without one.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/geexternalboundedsurface.h"
#include "host/geexternalcurve3d.h"
#include "host/geline3d.h"
#include "host/gelineseg3d.h"
#include "host/genurbcurve3d.h"
#include "host/genurbsurface.h"
#include "host/geray3d.h"
#include "kernel/geometry.h"
#include "topowalk/public/brhit.h"
#include "topowalk/public/brmassprops.h"
#include "topowalk/tests/host_fixture.h"

using namespace topowalk;

namespace {

// What one query answered: points in the outermost space, and numbers.
struct Answer {
  // Compared after being moved by the binding's full matrix.
  std::vector<OvGePoint3d> points;
  // Compared after scaling only. Counts, relations and entity kinds are stored here as numbers
  // too, with power 0 so that they stay as they are.
  std::vector<double> values;
};

using Ask = std::function<void(const OvBrBrep& brep, const OvGeMatrix3d& in, Answer& out)>;

// One question put in the same way to every binding. The matrix handed to ask places its inputs,
// such as probe points and lines, where the bound body lies; the answers come back in the
// outermost space.
struct Query {
  std::string name;
  Ask ask;
  // Lengths take 1, areas 2, volumes 3 and moments of inertia 5. At scale 2 the factors are 2, 4,
  // 8 and 32, so a wrong power cannot pass unnoticed.
  int power;  // the values scale by the transform's scale to this power
  // The values are in the kernel's model space, scaled by the body's own
  // transform but not by a block reference (a face's own area).
  bool bodyScaleOnly = false;
};

constexpr double kScale = 2;
// Three different sizes keep the faces and the principal moments distinct, so swapped axes would
// show in the answers.
constexpr double kSizeX = 2, kSizeY = 4, kSizeZ = 6;  // a cuboid about the origin

// The transform the body carries, as the host writes it: scale, then turn,
// then move.
OvGeMatrix3d placement() {
  // The host multiplies a matrix by a column, so the rightmost factor acts first and the product
  // reads backwards: scaling, rotation, translation.
  return OvGeMatrix3d::translation(OvGeVector3d(5, -3, 8)) *
         OvGeMatrix3d::rotation(0.7, OvGeVector3d(1, 2, 3).normal()) * OvGeMatrix3d::scaling(kScale);
}

// The same transform in the kernel's terms.
transf kernelPlacement() {
  // The kernel applies products from left to right, so the same three steps stand in the opposite
  // order to placement(). Change both together, or the body and the expected answers drift apart.
  return Yvk::scale_transf(kScale) * Yvk::rotate_transf(0.7, normalise(vector(1, 2, 3))) *
         Yvk::translate_transf(vector(5, -3, 8));
}

OvGePoint3d moved(const OvGeMatrix3d& m, double x, double y, double z) { return m * OvGePoint3d(x, y, z); }
// Directions go through here and not through moved(), since a direction must turn and scale but
// not pick up the translation.
OvGeVector3d turned(const OvGeMatrix3d& m, double x, double y, double z) { return m * OvGeVector3d(x, y, z); }

// The elements of one kind of the body, in traversal order.
template <class Element, class Traverser>
std::vector<Element> elementsOf(const OvBrBrep& brep, OvBr::ErrorStatus (Traverser::*get)(Element&) const) {
  // The order matters: answers are later compared index by index, which relies on equally built
  // bodies being traversed alike.
  std::vector<Element> all;
  Traverser t;
  EXPECT_EQ(t.setBrep(brep), OvBr::eOk);
  for (; !t.done(); t.next()) {
    Element e;
    EXPECT_EQ((t.*get)(e), OvBr::eOk);
    all.push_back(e);
  }
  return all;
}
std::vector<OvBrFace> facesOf(const OvBrBrep& b) { return elementsOf(b, &OvBrBrepFaceTraverser::getFace); }
std::vector<OvBrEdge> edgesOf(const OvBrBrep& b) { return elementsOf(b, &OvBrBrepEdgeTraverser::getEdge); }
std::vector<OvBrVertex> verticesOf(const OvBrBrep& b) { return elementsOf(b, &OvBrBrepVertexTraverser::getVertex); }

// Entities of different bodies are different objects, so only their kind can be compared across
// bindings. Null becomes 0.
unsigned kindOf(const OvBrEntity* e) { return e != nullptr ? acisEntityKind(static_cast<ENTITY*>(e->getEntity())) : 0; }

// Points inside the body near the face's middle, which a surface of the
// face takes to points of the face.
std::vector<OvGePoint3d> probesOf(const OvBrFace& face, const OvGeMatrix3d& in) {
  // For the untransformed face at x = 1 the corners average to (1, 0, 0). The step of 0.3 towards
  // the body's middle is (-0.3, 0, 0), giving probes (0.7, 0, 0) and, for corner (1, 2, 3), (0.7,
  // 0.5, 0.75).
  const std::vector<OvGePoint3d> corners = loopPointsOf(face);
  OvGeVector3d sum;
  for (const OvGePoint3d& p : corners) sum += p.asVector();
  const OvGePoint3d middle = OvGePoint3d::kOrigin + sum / static_cast<double>(corners.size());
  const OvGeVector3d inward = (moved(in, 0, 0, 0) - middle) * 0.3;
  return {middle + inward, middle + (corners[0] - middle) * 0.25 + inward};
}

// Compares points and not parameters, because two surfaces of the same face may be parametrised
// differently. The probes lie off the face, so paramOf really has to project them.
void projections(const OvGeSurface& s, const std::vector<OvGePoint3d>& probes, Answer& out) {
  for (const OvGePoint3d& p : probes) out.points.push_back(s.evalPoint(s.paramOf(p)));
}

// Samples both ends, the middle and a fifth of the way along: a range of 0 to 10 gives 0, 10, 5
// and 2. The last one is off centre and shows uneven parametrisation that the other three could
// miss.
void curvePoints(const OvGeCurve3d& c, Answer& out) {
  OvGeInterval range;
  c.getInterval(range);
  const double lo = range.lowerBound(), hi = range.upperBound();
  for (double t : {lo, hi, 0.5 * (lo + hi), 0.8 * lo + 0.2 * hi}) out.points.push_back(c.evalPoint(t));
}

// Records the number of hits, then for each hit its point and the kinds of the entity hit and the
// entity entered, so the order of the hits counts as well.
void lineHits(const OvBrEntity& e, const OvGeLinearEnt3d& line, Answer& out) {
  unsigned long found = 0;
  OvBrHit* hits = nullptr;
  EXPECT_EQ(e.getLineContainment(line, 40000, found, hits), OvBr::eOk);
  out.values.push_back(static_cast<double>(found));
  for (unsigned long i = 0; i < found; ++i) {
    OvGePoint3d p;
    EXPECT_EQ(hits[i].getPoint(p), OvBr::eOk);
    out.points.push_back(p);
    OvBrEntity* hit = nullptr;
    OvBrEntity* entered = nullptr;
    EXPECT_EQ(hits[i].getEntityHit(hit), OvBr::eOk);
    // May leave entered null, which kindOf turns into 0, so the status is not checked and the kind
    // alone is compared.
    hits[i].getEntityEntered(entered);
    out.values.push_back(kindOf(hit));
    out.values.push_back(kindOf(entered));
    // The entities handed out by a hit belong to the caller, as does the array of hits freed
    // below.
    delete hit;
    delete entered;
  }
  delete[] hits;
}

// Body points, in body coordinates of the untransformed cuboid: middle,
// inside, on a face, at a vertex, on an edge, outside.
const double kProbes[][3] = {{0, 0, 0}, {0.5, 1, 2}, {1, 0, 0}, {1, 2, 3}, {1, 2, 0}, {5, 5, 5}};

// Each entry gives the question, then the power for its values, and where needed the flag for body
// scale only. A new query needs just an entry here to run against every binding.
std::vector<Query> queries() {
  std::vector<Query> q;
  q.push_back({"point containment", [](const OvBrBrep& b, const OvGeMatrix3d& in, Answer& out) {
                 for (const auto& p : kProbes) {
                   OvGe::PointContainment c = OvGe::kOutside;
                   // Reset for each probe, so a point with no holder records 0 and not the entity
                   // of the probe before.
                   OvBrEntity* holder = nullptr;
                   EXPECT_EQ(b.getPointContainment(moved(in, p[0], p[1], p[2]), c, holder), OvBr::eOk);
                   out.values.push_back(c);
                   out.values.push_back(kindOf(holder));
                   delete holder;
                 }
               }, 0});
  q.push_back({"point relation", [](const OvBrBrep& b, const OvGeMatrix3d& in, Answer& out) {
                 for (const auto& p : kProbes) {
                   OvBr::Relation r = OvBr::kUnknown;
                   EXPECT_EQ(b.getPointRelationToBrep(moved(in, p[0], p[1], p[2]), r), OvBr::eOk);
                   out.values.push_back(r);
                 }
               }, 0});
  q.push_back({"line, segment and ray hits", [](const OvBrBrep& b, const OvGeMatrix3d& in, Answer& out) {
                 // Runs aslant to every face: in body coordinates it enters at (-1, 1.2, 0.65) and
                 // leaves at (1, 1.4, 0.75).
                 lineHits(b, OvGeLine3d(moved(in, -10, 0.3, 0.2), turned(in, 1, 0.1, 0.05)), out);
                 // Starts inside and ends outside, so it crosses only the face at x = 1. Treated
                 // as an endless line it would also hit x = -1.
                 lineHits(b, OvGeLineSeg3d(moved(in, 0, 0.5, 0.5), moved(in, 4, 0.5, 0.5)), out);
                 // Starts below the body and runs up through z = -3 and z = 3.
                 lineHits(b, OvGeRay3d(moved(in, 0.2, 0.1, -9), turned(in, 0, 0, 1)), out);
               }, 0});
  q.push_back({"hits of lines in the planes of faces", [](const OvBrBrep& b, const OvGeMatrix3d&, Answer& out) {
                 for (const OvBrFace& f : facesOf(b)) {
                   const std::vector<OvGePoint3d> c = loopPointsOf(f);
                   // The line along the face's diagonal lies in its plane, the case where it meets
                   // the face along a stretch and not in one point. The corners are already in the
                   // outermost space, so the matrix is not needed.
                   lineHits(f, OvGeLine3d(c[0], c[2] - c[0]), out);
                 }
               }, 0});
  q.push_back({"volume", [](const OvBrBrep& b, const OvGeMatrix3d&, Answer& out) {
                 double v = 0;
                 EXPECT_EQ(b.getVolume(v), OvBr::eOk);
                 OvBrMassProps props;
                 EXPECT_EQ(b.getMassProps(props), OvBr::eOk);
                 // 2 x 4 x 6 gives 48 untransformed, 384 at scale 2 and 10368 at scale 6. Mass can
                 // share the power 3 only while the density stays the same.
                 out.values = {v, props.volume, props.mass};
               }, 3});
  q.push_back({"centroid", [](const OvBrBrep& b, const OvGeMatrix3d&, Answer& out) {
                 OvBrMassProps props;
                 EXPECT_EQ(b.getMassProps(props), OvBr::eOk);
                 // A point and no value, so it is moved by the matrix and the power has no effect.
                 out.points = {props.centroid};
               }, 0});
  q.push_back({"principal moments", [](const OvBrBrep& b, const OvGeMatrix3d&, Answer& out) {
                 OvBrMassProps props;
                 EXPECT_EQ(b.getMassProps(props), OvBr::eOk);
                 out.values.assign(props.prinMoments, props.prinMoments + 3);
                 // Which axis comes first may change when the body is turned, so the moments are
                 // sorted before they are compared.
                 std::sort(out.values.begin(), out.values.end());
               }, 5});
  q.push_back({"surface and face areas", [](const OvBrBrep& b, const OvGeMatrix3d&, Answer& out) {
                 double area = 0;
                 EXPECT_EQ(b.getSurfaceArea(area), OvBr::eOk);
                 // The whole body first, 88 for the plain cuboid, then the single faces, reusing
                 // the same variable.
                 out.values.push_back(area);
                 for (const OvBrFace& f : facesOf(b)) {
                   EXPECT_EQ(f.getSurfaceArea(area), OvBr::eOk);
                   out.values.push_back(area);
                 }
               }, 2});
  q.push_back({"face own areas", [](const OvBrBrep& b, const OvGeMatrix3d&, Answer& out) {
                 for (const OvBrFace& f : facesOf(b)) {
                   double area = 0;
                   // Differs from getSurfaceArea through a block reference: this area grows only
                   // by the body's own 4, the other by 36.
                   EXPECT_EQ(f.getArea(area), OvBr::eOk);
                   out.values.push_back(area);
                 }
               }, 2, true});
  q.push_back({"perimeters", [](const OvBrBrep& b, const OvGeMatrix3d&, Answer& out) {
                 double length = 0;
                 EXPECT_EQ(b.getPerimeterLength(length), OvBr::eOk);
                 out.values.push_back(length);
                 for (const OvBrFace& f : facesOf(b)) {
                   EXPECT_EQ(f.getPerimeterLength(length), OvBr::eOk);
                   out.values.push_back(length);
                 }
               }, 1});
  q.push_back({"vertex points", [](const OvBrBrep& b, const OvGeMatrix3d&, Answer& out) {
                 for (const OvBrVertex& v : verticesOf(b)) {
                   OvGePoint3d p;
                   EXPECT_EQ(v.getPoint(p), OvBr::eOk);
                   out.points.push_back(p);
                   // The pointer overload allocates the point and leaves it to the caller. Both
                   // overloads are recorded, so they have to agree with the plain body separately.
                   OvGePoint3d* made = nullptr;
                   EXPECT_EQ(v.getPoint(made), OvBr::eOk);
                   std::unique_ptr<OvGePoint3d> owned(made);
                   out.points.push_back(*made);
                 }
               }, 0});
  q.push_back({"edge curves and their relation to the body", [](const OvBrBrep& b, const OvGeMatrix3d&, Answer& out) {
                 for (const OvBrEdge& e : edgesOf(b)) {
                   OvGeCurve3d* curve = nullptr;
                   EXPECT_EQ(e.getCurve(curve), OvBr::eOk);
                   std::unique_ptr<OvGeCurve3d> owned(curve);
                   // An edge without a curve adds nothing. If one binding lost a curve that the
                   // plain body has, the sizes compared in expectSame would differ.
                   if (curve == nullptr) continue;
                   curvePoints(*curve, out);
                   OvBr::Relation r = OvBr::kUnknown;
                   // The curve just received is handed back to the body, so this also checks that
                   // both directions use the same space.
                   EXPECT_EQ(b.getCurveRelationToBrep(*curve, r), OvBr::eOk);
                   out.values.push_back(r);
                   OvGeNurbCurve3d nurb;
                   double achieved = -1;
                   EXPECT_EQ(e.getCurveAsNurb(nurb, nullptr, achieved), OvBr::eOk);
                   curvePoints(nurb, out);
                 }
               }, 0});
  q.push_back({"curves along the loops", [](const OvBrBrep& b, const OvGeMatrix3d&, Answer& out) {
                 for (const OvBrFace& f : facesOf(b)) {
                   OvBrFaceLoopTraverser loops;
                   EXPECT_EQ(loops.setFace(f), OvBr::eOk);
                   OvBrLoopEdgeTraverser edges;
                   // Takes the loop the face traverser stands on, which is the first. A cuboid's
                   // faces have just one.
                   EXPECT_EQ(edges.setLoop(loops), OvBr::eOk);
                   for (; !edges.done(); edges.next()) {
                     OvGeCurve3d* curve = nullptr;
                     EXPECT_EQ(edges.getOrientedCurve(curve), OvBr::eOk);
                     std::unique_ptr<OvGeCurve3d> owned(curve);
                     if (curve != nullptr) curvePoints(*curve, out);
                     OvGeNurbCurve3d nurb;
                     double achieved = -1;
                     EXPECT_EQ(edges.getOrientedCurveAsNurb(nurb, nullptr, achieved), OvBr::eOk);
                     curvePoints(nurb, out);
                   }
                 }
               }, 0});
  q.push_back({"face surfaces", [](const OvBrBrep& b, const OvGeMatrix3d& in, Answer& out) {
                 for (const OvBrFace& f : facesOf(b)) {
                   // The same probes go to the plain surface, its NURBS form and each trimmed
                   // piece, so all three are checked at the same places.
                   const std::vector<OvGePoint3d> probes = probesOf(f, in);
                   OvGeSurface* surface = nullptr;
                   EXPECT_EQ(f.getSurface(surface), OvBr::eOk);
                   std::unique_ptr<OvGeSurface> owned(surface);
                   if (surface != nullptr) projections(*surface, probes, out);
                   OvGeNurbSurface nurb;
                   double achieved = -1;
                   EXPECT_EQ(f.getSurfaceAsNurb(nurb, nullptr, achieved), OvBr::eOk);
                   projections(nurb, probes, out);
                   unsigned long count = 0;
                   OvGeExternalBoundedSurface** trimmed = nullptr;
                   EXPECT_EQ(f.getSurfaceAsTrimmedNurbs(count, trimmed), OvBr::eOk);
                   for (unsigned long i = 0; i < count; ++i) {
                     if (trimmed[i] != nullptr) projections(*trimmed[i], probes, out);
                     // Both the pieces and the array that holds them are the caller's to free.
                     delete trimmed[i];
                   }
                   delete[] trimmed;
                 }
               }, 0});
  return q;
}

// The answer of the untransformed body, moved by m, which scales by scale.
Answer movedAnswer(const Answer& plain, int power, const OvGeMatrix3d& m, double scale) {
  // With power 0 the factor is 1 and codes pass through unchanged; 48 with power 3 and scale 2
  // becomes 384.
  Answer a;
  for (const OvGePoint3d& p : plain.points) a.points.push_back(m * p);
  for (double v : plain.values) a.values.push_back(v * std::pow(scale, power));
  return a;
}

// The sizes are asserted first so that the indexing below stays in range. A failed assertion
// leaves only this function, and the caller goes on to the next binding.
void expectSame(const Answer& got, const Answer& want, const std::string& what) {
  ASSERT_EQ(got.points.size(), want.points.size()) << what;
  ASSERT_EQ(got.values.size(), want.values.size()) << what;
  for (size_t i = 0; i < got.points.size(); ++i)
    EXPECT_LT(got.points[i].distanceTo(want.points[i]), 1e-6) << what << ", point " << i;
  // The tolerance grows with the expected value but is never below 1e-6: about 0.01 for a volume
  // of 10368.
  for (size_t i = 0; i < got.values.size(); ++i)
    EXPECT_NEAR(got.values[i], want.values[i], 1e-6 * std::max(1.0, std::fabs(want.values[i])))
        << what << ", value " << i;
}

}  // namespace

// Offers the different ways of binding the same kind of body: by path, without one, and both at
// once on a single solid.
class BodyTransform : public HostTest {
 protected:
  BODY* placedCuboid() {
    BODY* b = cuboid(kSizeX, kSizeY, kSizeZ);
    EXPECT_TRUE(api_apply_transf(b, kernelPlacement()).ok());
    // Makes sure the transform is kept on the body and not worked into its geometry; otherwise
    // these tests would no longer cover what they are for.
    EXPECT_NE(b->transform(), nullptr);
    return b;
  }
  // A body of a solid in the database, bound by its path.
  OvBrBrep byPath(BODY* body) {
    OvBrBrep b;
    EXPECT_EQ(b.set(path(add(body))), OvBr::eOk);
    return b;
  }
  // A body of a solid outside any database, bound without a path.
  OvBrBrep withoutPath(BODY* body) {
    auto* solid = new OvDb3dSolid();
    EXPECT_EQ(solid->assignBody(body), Vorn::eOK);
    // The fixture keeps the solid, because the brep bound to it goes on using its body after this
    // function returns.
    solids_.emplace_back(solid);
    OvBrBrep b;
    EXPECT_EQ(b.set(*solid), OvBr::eOk);
    return b;
  }
  // The body of a solid in the database, bound by path and also without.
  OvBrBrep withoutPathOfBoundSolid(BODY* body, OvBrBrep& alsoByPath) {
    const OvDbObjectId id = add(body);
    // Bound by path first, so the binding without a path is made on a body that already has a
    // database record.
    EXPECT_EQ(alsoByPath.set(path(id)), OvBr::eOk);
    OvDb3dSolid* solid = nullptr;
    EXPECT_EQ(ovdbOpenObject(solid, id, OvDb::kForRead), Vorn::eOK);
    OvBrBrep b;
    EXPECT_EQ(b.set(*solid), OvBr::eOk);
    solid->close();
    return b;
  }
  void TearDown() override {
    // Frees the solids before the base fixture takes the host down.
    solids_.clear();
    HostTest::TearDown();
  }

  std::vector<std::unique_ptr<OvDb3dSolid>> solids_;
};

// Asks the untransformed cuboid once per query, then asks each binding the same and expects the
// plain answer carried over by that binding's matrix and scale.
TEST_F(BodyTransform, EveryQueryAnswersAsTheMovedUntransformedBody) {
  {
    OvBrBrep plain = byPath(cuboid(kSizeX, kSizeY, kSizeZ));
    OvBrBrep pathBound = byPath(placedCuboid());
    OvBrBrep loose = withoutPath(placedCuboid());
    OvBrBrep other;
    OvBrBrep shared = withoutPathOfBoundSolid(placedCuboid(), other);
    // Seen through a block reference turned about z and scaled by 3.
    const double insertScale = 3;
    OvDbObjectIdArray ids;
    // The block reference comes before the solid, as the path runs from the outermost object
    // inwards.
    ids.append(addInsert(OvGePoint3d(-4, 7, 1), 0.4, OvGeScale3d(insertScale)));
    ids.append(add(placedCuboid()));
    OvBrBrep inserted;
    ASSERT_EQ(inserted.set(OvDbFullSubentPath(ids, OvDbSubentId())), OvBr::eOk);
    const OvGeMatrix3d insert = OvGeMatrix3d::translation(OvGeVector3d(-4, 7, 1)) *
                                OvGeMatrix3d::rotation(0.4, OvGeVector3d::kZAxis) *
                                OvGeMatrix3d::scaling(insertScale);
    // For the block reference the matrices multiply with the outer one on the left, and the scales
    // multiply as well: 2 x 3 = 6.
    const struct {
      const char* name;
      const OvBrBrep* brep;
      OvGeMatrix3d to;  // from the untransformed body to this one
      double scale;
    } bindings[] = {{"bound by path", &pathBound, placement(), kScale},
                    {"bound without path", &loose, placement(), kScale},
                    {"bound without path, also bound by path", &shared, placement(), kScale},
                    {"its path binding", &other, placement(), kScale},
                    {"bound through a block reference", &inserted, insert * placement(), kScale * insertScale}};

    for (const Query& query : queries()) {
      Answer plainAnswer;
      query.ask(plain, OvGeMatrix3d::kIdentity, plainAnswer);
      // Two empty answers would compare equal, so a query that collects nothing has to fail here.
      ASSERT_FALSE(plainAnswer.points.empty() && plainAnswer.values.empty()) << query.name;
      for (const auto& binding : bindings) {
        Answer got;
        query.ask(*binding.brep, binding.to, got);
        const double scale = query.bodyScaleOnly ? kScale : binding.scale;
        expectSame(got, movedAnswer(plainAnswer, query.power, binding.to, scale),
                   query.name + std::string(", ") + binding.name);
      }
    }
  }
}

// The body is turned, so the expected block is built from its eight moved corners. Moving the two
// corners of the plain block would not give the true extent.
TEST_F(BodyTransform, BoundBlockHoldsTheMovedBody) {
  OvBrBrep pathBound = byPath(placedCuboid());
  OvBrBrep loose = withoutPath(placedCuboid());
  // The box of the moved corners of the cuboid.
  OvGePoint3d lo(HUGE_VAL, HUGE_VAL, HUGE_VAL), hi(-HUGE_VAL, -HUGE_VAL, -HUGE_VAL);
  for (int c = 0; c < 8; ++c) {
    // Each bit of c chooses the side on one axis: c = 5 sets the bits for x and z and gives (1,
    // -2, 3).
    const OvGePoint3d p = moved(placement(), (c & 1 ? 0.5 : -0.5) * kSizeX, (c & 2 ? 0.5 : -0.5) * kSizeY,
                                (c & 4 ? 0.5 : -0.5) * kSizeZ);
    lo.set(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
    hi.set(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
  }
  for (const OvBrBrep* b : {&pathBound, &loose}) {
    OvGeBoundBlock3d block;
    ASSERT_EQ(b->getBoundBlock(block), OvBr::eOk);
    EXPECT_LT(block.minPoint().distanceTo(lo), 1e-6);
    EXPECT_LT(block.maxPoint().distanceTo(hi), 1e-6);
  }
}
