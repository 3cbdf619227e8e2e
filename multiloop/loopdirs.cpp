// Loop directions by nesting depth, balancing, hatch membership and the
// queries answered from the nesting tree.
#include <cmath>

#include "host/dbcoords.h"
#include "host/dbhatch.h"
#include "host/dbpolyline.h"
#include "host/gecircarc2d.h"
#include "host/gelineseg2d.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "multiloop/impmpolygon.h"
#include "multiloop/loopset.h"
#include "multiloop/planartests.h"

namespace {

// There are only two classes: a clockwise and an excluded loop fall together in class 1.
int directionClass(int32_t direction) { return direction == OvDbMPolygon::kCounterClockwiseLoop ? 0 : 1; }

}  // namespace

// Walks the tree below r and returns how many loops need a change, making the changes only if
// apply is set. mDepth counts the loops from the root down to r that are not excluded, so it must
// be 0 before the outermost call. At odd depth the children should be counter-clockwise, at even
// depth clockwise. An excluded loop adds no depth, so its children are judged as if it were not
// there.
int OvDbMPolygonLoopSet::balanceDepth(OvDbMPolygonLoop* r, bool checkWinding, bool apply) {
  const bool counted = r->direction != OvDbMPolygon::kExcludedLoop;
  if (counted) ++mDepth;
  int count = 0;
  for (int i = 0; i < r->children.length(); ++i) {
    OvDbMPolygonLoop* c = r->children[i];
    bool mismatch = false;
    // Excluded loops keep whatever winding they have: they take no part in
    // the winding check.
    if (checkWinding && c->direction != OvDbMPolygon::kExcludedLoop) {
      OvArray<OvGePoint2d> v;
      OvArray<double> b;
      getLoop(c->loopIndex, v, b, true);
      const int winding = mloop::isClockwiseLoop(v, b) ? 1 : 0;
      // The comparison relies on the values 0 for counter-clockwise and 1 for clockwise.
      mismatch = c->direction != winding;
    }
    const int32_t wrong = (mDepth % 2 == 1) ? OvDbMPolygon::kClockwiseLoop : OvDbMPolygon::kCounterClockwiseLoop;
    const int32_t right = (mDepth % 2 == 1) ? OvDbMPolygon::kCounterClockwiseLoop : OvDbMPolygon::kClockwiseLoop;
    if (c->direction == wrong) {
      ++count;
      if (apply) {
        // Without a mismatch the vertices follow the wrong direction too and must be reversed.
        // With one they already wind the right way, so only the record changes.
        if (!mismatch) reverseLoop(c);
        c->direction = right;
      }
    } else if (mismatch) {
      ++count;
      if (apply) reverseLoop(c);
    }
    count += balanceDepth(c, checkWinding, apply);
  }
  if (counted) --mDepth;
  return count;
}

void OvDbMPolygonLoopSet::balanceLoopTree() {
  mEntity->assertWriteEnabled();
  mDepth = 0;
  // Goes by the recorded directions: without the winding check, a loop is reversed exactly when
  // its record is wrong for its depth.
  balanceDepth(&mRoot, false, true);
}

int OvDbMPolygonLoopSet::countUnbalanced(bool apply) {
  mDepth = 0;
  // Directions come first because membership compares those of parent and child, and with apply
  // set it must see the corrected ones. One loop can count twice, once for its direction and once
  // for its membership.
  const int directions = balanceDepth(&mRoot, true, apply);
  return directions + hatchMembership(&mRoot, apply);
}

// A loop belongs in the hatch when it is not crossing and its direction class differs from its
// parent's; each loop that breaks this rule counts one.
int OvDbMPolygonLoopSet::hatchMembership(OvDbMPolygonLoop* r, bool apply) {
  int count = 0;
  for (int i = 0; i < r->children.length(); ++i) {
    OvDbMPolygonLoop* c = r->children[i];
    const bool same = directionClass(r->direction) == directionClass(c->direction);
    if (c->inHatch) {
      if (c->crossing || same) {
        ++count;
        if (apply) detachFromHatch(c);
      }
    } else if (!c->crossing && !same) {
      ++count;
      if (apply) commitToHatch(c);
    }
    count += hatchMembership(c, apply);
  }
  return count;
}

Vorn::ErrorStatus OvDbMPolygonLoopSet::rebuildAndSettle() {
  mEntity->assertWriteEnabled();
  if (hasCrossingLoop()) {
    const int n = countLoops();
    std::vector<OvArray<OvGePoint2d>> vertices(n);
    std::vector<OvArray<double>> bulges(n);
    std::vector<bool> excluded(n);
    // Runs from the last index down, so that a removal does not shift the indices still to be
    // read. The excluded state is saved before the loop goes, since it has to be set again after
    // the insertion.
    for (int i = n - 1; i >= 0; --i) {
      mEntity->getMPolygonLoopAt(i, vertices[i], bulges[i]);
      OvDbMPolygon::loopDir dir = OvDbMPolygon::kCounterClockwiseLoop;
      mEntity->getLoopDirection(i, dir);
      excluded[i] = dir == OvDbMPolygon::kExcludedLoop;
      mEntity->removeMPolygonLoopAt(i);
    }
    for (int i = 0; i < n; ++i) {
      mEntity->insertMPolygonLoopAt(i, vertices[i], bulges[i], false, 1e-6);
      if (excluded[i]) mEntity->setLoopDirection(i, OvDbMPolygon::kExcludedLoop);
    }
  }
  hatchMembership(&mRoot, true);
  return Vorn::eOK;
}

// Excluded loops add nothing, but their children are still visited. A counter-clockwise 10 by 10
// square with a clockwise 4 by 4 hole gives area 100 - 16 = 84 and perimeter 40 + 16 = 56.
void OvDbMPolygonLoopSet::areaAndPerimeter(double& area, double& perimeter) {
  mAreaSum = 0;
  mPerimeterSum = 0;
  OvDbPolyline scratch;
  OvArray<OvGePoint2d> v;
  OvArray<double> b;
  auto visit = [&](OvDbMPolygonLoop& c) {
    if (c.direction == OvDbMPolygon::kExcludedLoop) return false;
    scratch.reset(false, 0);
    getLoop(c.loopIndex, v, b, true);
    for (int k = 0; k < v.length(); ++k) scratch.addVertexAt(k, v[k], k < b.length() ? b[k] : 0.0, -1, -1, 0);
    double a = 0;
    scratch.getArea(a);
    // The sign comes from the recorded direction alone, not from the winding of the vertices.
    a = std::fabs(a);
    mAreaSum += c.direction == OvDbMPolygon::kCounterClockwiseLoop ? a : -a;
    double endParam = 0, length = 0;
    if (scratch.getEndParam(endParam) == Vorn::eOK && scratch.getDistAtParam(endParam, length) == Vorn::eOK)
      mPerimeterSum += length;
    return false;
  };
  std::vector<OvDbMPolygonLoop*> stack;
  for (int i = mRoot.children.length() - 1; i >= 0; --i) stack.push_back(mRoot.children[i]);
  while (!stack.empty()) {
    OvDbMPolygonLoop* c = stack.back();
    stack.pop_back();
    visit(*c);
    for (int i = c->children.length() - 1; i >= 0; --i) stack.push_back(c->children[i]);
  }
  area = mAreaSum;
  perimeter = mPerimeterSum;
}

// Loops whose boundary holds the point take precedence; otherwise the answer is the innermost loop
// found around it by descending the tree. Indices are appended, and the return value counts the
// caller's entries too, except that a point outside the outermost loops gives 0.
int OvDbMPolygonLoopSet::loopsAtPoint(const OvGePoint3d& point, OvArray<int>& indices, double tolerance) {
  const int before = indices.length();
  const int n = countLoops();
  for (int i = 0; i < n; ++i)
    if (mEntity->isPointOnLoopBoundary(point, i, tolerance)) indices.append(i);
  // Only the entries found here decide; the caller's own entries do not.
  if (indices.length() > before) return indices.length();

  OvGePoint3d ecs;
  ovdbWcs2Ecs(point, ecs, mEntity->normal());
  const OvGeVector2d offset = mEntity->getOffsetVector();
  const OvGePoint2d p(ecs.x - offset.x, ecs.y - offset.y);
  OvDbMPolygonLoop* current = &mRoot;
  OvArray<OvGePoint2d> v, approx;
  OvArray<double> b;
  for (;;) {
    OvDbMPolygonLoop* inside = nullptr;
    for (OvDbMPolygonLoop* c : current->children) {
      if (p.x < c->boxMin.x || p.x > c->boxMax.x || p.y < c->boxMin.y || p.y > c->boxMax.y) continue;
      getLoop(c->loopIndex, v, b, true);
      bool holds;
      if (mloop::hasArcEdge(b)) {
        mloop::tessellateLoop(v, b, approx, &p);
        holds = mloop::evenOddInside(p, approx);
      } else {
        holds = mloop::evenOddInside(p, v);
      }
      if (holds) {
        inside = c;
        break;
      }
    }
    if (inside == nullptr) {
      // The root stands for no loop, so a point that none of its children hold adds nothing.
      if (current != &mRoot) indices.append(current->loopIndex);
      return indices.length() - before == 0 ? 0 : indices.length();
    }
    if (inside->children.isEmpty()) {
      indices.append(inside->loopIndex);
      return indices.length();
    }
    current = inside;
  }
}

int OvDbMPolygonLoopSet::closestLoopTo(const OvGePoint3d& point) {
  const int n = countLoops();
  if (n == 0) return -1;
  const OvGeVector2d offset = mEntity->getOffsetVector();
  const OvGeVector3d normal = mEntity->normal();
  OvGeVector3d origin;
  // The world displacement made by the offset and the elevation. Taking it away before the
  // conversion puts p in the frame of the loop's vertices; p then drops z, so distances are
  // measured within the plane.
  ovdbEcs2Wcs(OvGeVector3d(offset.x, offset.y, mEntity->elevation()), origin, normal);
  OvGePoint3d ecs;
  ovdbWcs2Ecs(point - origin, ecs, normal);
  const OvGePoint2d p(ecs.x, ecs.y);
  double best = 1e150;
  int answer = -1;
  OvArray<OvGePoint2d> v;
  OvArray<double> b;
  for (int i = 0; i < n; ++i) {
    if (getLoop(i, v, b, true) != Vorn::eOK || v.length() < 2) continue;
    for (int e = 0; e + 1 < v.length(); ++e) {
      double d;
      if (mloop::isStraightEdge(b, e)) {
        d = OvGeLineSeg2d(v[e], v[e + 1]).distanceTo(p, OvGeContext::gTol);
      } else {
        OvGeCircArc2d arc;
        arc.set(v[e], mloop::bulgeMidpoint(v[e], v[e + 1], b[e]), v[e + 1]);
        d = arc.distanceTo(p, OvGeContext::gTol);
      }
      // Strictly smaller, so of equally near loops the one with the lowest index wins.
      if (d < best) {
        best = d;
        answer = i;
      }
    }
  }
  return answer;
}

// Appends each loop before its own children. The loop at index is not included, and an index
// without a record leaves out untouched.
void OvDbMPolygonLoopSet::descendantLoops(int index, OvArray<int>& out) {
  OvDbMPolygonLoop* record = loopAt(index);
  if (record == nullptr) return;
  auto collect = [&out](OvDbMPolygonLoop& r) {
    out.append(r.loopIndex);
    return false;
  };
  for (OvDbMPolygonLoop* child : record->children) {
    collect(*child);
    std::vector<OvDbMPolygonLoop*> stack;
    for (int i = child->children.length() - 1; i >= 0; --i) stack.push_back(child->children[i]);
    while (!stack.empty()) {
      OvDbMPolygonLoop* c = stack.back();
      stack.pop_back();
      collect(*c);
      for (int i = c->children.length() - 1; i >= 0; --i) stack.push_back(c->children[i]);
    }
  }
}
