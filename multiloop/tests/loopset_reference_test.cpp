// The loop set keeps an index from loop number to record, a kept count and a
// spatial index for nesting. Here random loop sets go through the loop set
// and through a literal model of the same rules (tree walks for counting,
// finding and renumbering, a sweep over smallest x for nesting, reversal
// through the hatch), and the two are compared whole after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/dbhatch.h"
#include "multiloop/impmpolygon.h"
#include "multiloop/loopgeom.h"
#include "multiloop/loopset.h"
#include "multiloop/tests/fixtures.h"

namespace {

using Points = OvArray<OvGePoint2d>;
using Bulges = OvArray<double>;

// A closed loop whose last vertex repeats the first. b holds one bulge per vertex, or is empty
// when every edge is straight; b[j] belongs to the edge from v[j] to v[j + 1], so the last entry
// has no edge of its own.
struct Loop {
  Points v;
  Bulges b;
};

// The literal model.
struct RefRecord {
  // Back link only; the parent holds the record in its owned list, so moving a record between
  // lists must update this pointer too.
  RefRecord* parent = nullptr;
  std::vector<std::unique_ptr<RefRecord>> owned;  // children, in order
  // Hatch loops are numbered 0 to h - 1 and outside loops follow, so for a hatch loop this is also
  // its position in RefSet::hatch.
  int index = -1;
  int direction = 1;
  // touched and testedOutside are marks of a crossing scan; add() uses them in place of a point
  // test and then clears touched.
  bool inHatch = true, crossing = false, touched = false, testedOutside = true;
  OvGePoint2d interior, boxMin, boxMax;
  std::unique_ptr<Loop> own;
};

void fill(const Points& v, Bulges& b) {
  if (b.isEmpty() && !v.isEmpty()) {
    b.setLogicalLength(v.length());
    b.setAll(0.0);
  }
}

// Keeps no count and no lookup table: both are worked out by walking the tree, so they cannot go
// stale. The order of children matters, since the comparison goes position by position. The root
// only holds the top-level loops and is not a loop itself.
class RefSet {
 public:
  RefRecord root;
  std::vector<Loop> hatch;

  // Depth first, each parent before its children, stopping once f returns true. f must not add or
  // move records while the walk is inside their lists.
  template <class F>
  static bool walk(RefRecord& r, F& f) {
    for (auto& c : r.owned) {
      if (f(*c)) return true;
      if (walk(*c, f)) return true;
    }
    return false;
  }
  template <class F>
  void each(F f) {
    auto g = [&](RefRecord& r) {
      f(r);
      return false;
    };
    walk(root, g);
  }
  int count() {
    int n = 0;
    each([&](RefRecord&) { ++n; });
    return n;
  }
  // Null when no record has the number. The walk starts below the root, so -1 does not find the
  // root although its index is -1.
  RefRecord* at(int i) {
    RefRecord* found = nullptr;
    auto f = [&](RefRecord& r) { return r.index == i ? (found = &r, true) : false; };
    walk(root, f);
    return found;
  }
  void down(int i) {
    each([i](RefRecord& r) { r.index -= r.index > i ? 1 : 0; });
  }
  void up(int i) {
    each([i](RefRecord& r) { r.index += r.index >= i ? 1 : 0; });
  }
  void outsideUp(int i) {
    each([i](RefRecord& r) { r.index += !r.inHatch && r.index < i ? 1 : 0; });
  }
  // Returns a copy with the bulges filled in; the hatch entry itself may still have none. The
  // number must exist.
  Loop get(int i) {
    if (i < int(hatch.size())) {
      Loop l = hatch[size_t(i)];
      fill(l.v, l.b);
      return l;
    }
    return *at(i)->own;
  }
  // The public reversal refuses an index at or above the count; the build
  // reverses its loops while only some are attached, so it skips that check.
  void reverse(RefRecord* r, bool checkCount = true) {
    if (r->index < 0 || (checkCount && r->index >= count())) return;
    Loop l = r->inHatch ? get(r->index) : *r->own;
    Points& v = l.v;
    Bulges& b = l.b;
    const int m = b.length(), n = m - 1;
    if (m >= 3 && v.length() == m) {
      // Vertices 0 and n are the same closing point and stay. With five vertices n is 4, so 1 and
      // 3 swap and 2 stays.
      for (int j = 1; j < n - j; ++j) v.swap(j, n - j);
      // Edge j of the reversed loop is old edge n - 1 - j walked backwards, so bulges swap and
      // change sign: with n = 4, b[0] trades with b[3] and b[1] with b[2]. An odd n leaves a
      // middle edge, negated below.
      for (int j = 0; j < n - 1 - j; ++j) {
        const double first = b[j];
        b[j] = -b[n - 1 - j];
        b[n - 1 - j] = -first;
      }
      if (n % 2 == 1) b[(n - 1) / 2] = -b[(n - 1) / 2];
    }
    if (!r->inHatch) {
      *r->own = l;
      return;
    }
    // A hatch loop of more than three entries repeats its first bulge in the closing entry.
    // Outside loops returned above with theirs unchanged, a difference the exact comparison would
    // notice.
    if (m > 3) b[n] = b[0];
    hatch[size_t(r->index)] = l;
  }
  static bool overlaps(const RefRecord& c, const OvGePoint2d& min, const OvGePoint2d& max) {
    return !(max.x < c.boxMin.x || min.x > c.boxMax.x || max.y < c.boxMin.y || min.y > c.boxMax.y);
  }
  // Places a record in two steps: go down from the root to the deepest encloser, then take over
  // those of its children that lie inside the new loop. The hatch and the other numbers must
  // already be up to date, since siblings are read by number.
  void add(int index, const Loop& loop, bool inHatch, bool crossing) {
    auto rec = std::make_unique<RefRecord>();
    if (!mloop::interiorPointOf(loop.v, loop.b, rec->interior)) rec->interior = loop.v.first();
    rec->direction = mloop::signedLoopArea(loop.v, loop.b) < 0 ? 1 : 0;
    mloop::loopBoundingBox(loop.v, loop.b, rec->boxMin, rec->boxMax);
    rec->index = index;
    rec->inHatch = inHatch;
    rec->crossing = crossing;
    if (!inHatch) {
      rec->own = std::make_unique<Loop>(loop);
      fill(rec->own->v, rec->own->b);
    }
    RefRecord* current = &root;
    while (!current->owned.empty()) {
      RefRecord* encloser = nullptr;
      for (auto& c : current->owned) {
        if (!overlaps(*c, rec->boxMin, rec->boxMax)) continue;
        bool contains;
        // A sibling marked by the scan answers from testedOutside without geometry; a crossing
        // loop ignores the marks and tests every sibling it reaches.
        if (crossing || !c->touched) {
          const Loop cl = get(c->index);
          contains = mloop::pointInLoop(loop.v.first(), cl.v, cl.b);
        } else {
          contains = !c->testedOutside;
        }
        // Marks are used once. Siblings skipped by the box test or standing after the encloser
        // keep theirs, and differences() compares these leftovers.
        c->touched = false;
        if (contains) {
          encloser = c.get();
          break;
        }
      }
      if (encloser == nullptr) break;
      current = encloser;
    }
    // Runs backwards so that erasing entry i leaves the positions still to visit intact. Children
    // taken over therefore end up reversed: A, B, C inside the new loop become C, B, A.
    for (int i = int(current->owned.size()) - 1; i >= 0; --i) {
      RefRecord& c = *current->owned[size_t(i)];
      if (overlaps(c, rec->boxMin, rec->boxMax) && mloop::pointInLoop(c.interior, loop.v, loop.b)) {
        c.parent = rec.get();
        rec->owned.push_back(std::move(current->owned[size_t(i)]));
        current->owned.erase(current->owned.begin() + i);
      }
    }
    rec->parent = current;
    current->owned.push_back(std::move(rec));
  }
  // The hatch and the numbers change before add() looks anything up. Position h itself is outside
  // the hatch: with three loops, all in the hatch, insert(3) makes an outside loop while append()
  // makes a fourth hatch loop.
  void insert(int index, const Loop& loop, bool crossing) {
    const int h = int(hatch.size());
    if (index < 0 || index > count()) return;
    if (index < h) hatch.insert(hatch.begin() + index, loop);
    up(index);
    add(index, loop, index < h, crossing);
  }
  void append(const Loop& loop, bool crossing) {
    const int n = count();
    if (n == int(hatch.size())) {
      hatch.insert(hatch.begin() + n, loop);
      add(n, loop, true, crossing);
    } else {
      add(n, loop, false, crossing);
    }
  }
  void remove(int i) {
    if (i < 0 || i >= count()) return;
    RefRecord* r = at(i);
    RefRecord* p = r->parent;
    if (i < int(hatch.size())) hatch.erase(hatch.begin() + i);
    size_t place = 0;
    while (p->owned[place].get() != r) ++place;
    std::unique_ptr<RefRecord> gone = std::move(p->owned[place]);
    p->owned.erase(p->owned.begin() + std::ptrdiff_t(place));
    for (auto& c : gone->owned) {
      c->parent = p;
      p->owned.push_back(std::move(c));
    }
    down(i);
  }
  // Moves an outside loop to the end of the hatch. With hatch loops 0 and 1 and outside loops 2, 3
  // and 4, committing 3 turns 2 into 3, gives the record 2 and leaves 4 alone. outsideUp() needs
  // the old number, so r->index changes last.
  void commit(RefRecord* r) {
    hatch.push_back(*r->own);
    r->own.reset();
    r->inHatch = true;
    outsideUp(r->index);
    r->index = int(hatch.size()) - 1;
  }
  void detach(RefRecord* r) {
    const int a = r->index;
    // Copied before the erase, which drops the hatch entry and shifts the later ones. With four
    // loops, detaching 1 then turns 2 and 3 into 1 and 2, and the loop itself becomes 3.
    r->own = std::make_unique<Loop>(get(a));
    hatch.erase(hatch.begin() + a);
    r->inHatch = false;
    down(a);
    r->index = count() - 1;
  }
  void build(const std::vector<Loop>& loops, const std::vector<bool>& crossing) {
    root.owned.clear();
    hatch = loops;
    const size_t k = loops.size();
    std::vector<std::unique_ptr<RefRecord>> recs(k);
    std::vector<double> area(k);
    std::vector<bool> cw(k);
    for (size_t j = 0; j < k; ++j) {
      recs[j] = std::make_unique<RefRecord>();
      RefRecord& r = *recs[j];
      r.index = int(j);
      r.crossing = crossing[j];
      mloop::loopBoundingBox(loops[j].v, loops[j].b, r.boxMin, r.boxMax);
      if (!mloop::interiorPointOf(loops[j].v, loops[j].b, r.interior)) r.interior = loops[j].v.first();
      const double a = mloop::signedLoopArea(loops[j].v, loops[j].b);
      area[j] = std::fabs(a);
      cw[j] = a < 0;
    }
    std::multimap<double, size_t> byMinX;
    // Loops with equal smallest x stay in loop order, and that order decides ties between
    // enclosers of equal area.
    for (size_t j = 0; j < k; ++j) byMinX.emplace_hint(byMinX.end(), recs[j]->boxMin.x, j);
    std::vector<long long> parent(k, -1);
    for (const auto& [key, e] : byMinX) {
      const RefRecord& E = *recs[e];
      const auto end = byMinX.upper_bound(E.boxMax.x);
      for (auto it = byMinX.lower_bound(key); it != end; ++it) {
        const size_t r = it->second;
        if (r == e) continue;
        const OvGePoint2d& p = recs[r]->interior;
        if (p.x < E.boxMin.x || p.x > E.boxMax.x || p.y < E.boxMin.y || p.y > E.boxMax.y) continue;
        // Strictly smaller, so two identical loops do not become each other's parent and no cycle
        // can form.
        if (!(area[r] < area[e])) continue;
        // Keeps the smallest encloser, and the first one on a tie. With nested squares of area
        // 100, 36 and 4, the innermost ends up under 36 whichever of the two comes first.
        if (parent[r] >= 0 && !(area[size_t(parent[r])] > area[e])) continue;
        if (mloop::pointInLoop(p, loops[e].v, loops[e].b)) parent[r] = (long long)e;
      }
    }
    std::vector<RefRecord*> raw(k);
    for (size_t j = 0; j < k; ++j) raw[j] = recs[j].get();
    // Attaches from the root down, because a child's direction depends on its parent's. Slot -1
    // stands for the root and matches loops that found no encloser.
    std::vector<std::pair<RefRecord*, long long>> pending{{&root, -1}};
    while (!pending.empty()) {
      auto [p, slot] = pending.back();
      pending.pop_back();
      for (size_t j = 0; j < k; ++j) {
        if (parent[j] != slot) continue;
        RefRecord* r = raw[j];
        r->parent = p;
        r->direction = (p != &root && p->direction == 0) ? 1 : 0;
        p->owned.push_back(std::move(recs[j]));
        // If three nested loops come innermost first, loop 2 is attached while count() is 1, so
        // the count check would refuse to turn it.
        if ((r->direction == 1) != cw[j]) reverse(r, false);
        pending.emplace_back(r, (long long)j);
      }
    }
  }
};

// Random loops on a small integer grid, so that nesting, shared edges,
// equal smallest x and equal areas are frequent: rectangles of either
// winding, triangles, and rectangles with an arc edge.
Loop randomLoop(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const double x = pick(0, 8), y = pick(0, 8), w = pick(1, 8), h = pick(1, 8);
  Loop l;
  switch (pick(0, 3)) {
    case 0:
    case 1:
      l.v = pts({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}});
      break;
    case 2:
      l.v = pts({{x, y}, {x + w, y}, {x, y + h}, {x, y}});
      break;
    default:
      l.v = pts({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}});
      l.b = nums({0, 0.4, 0, 0, 0});
      break;
  }
  if (pick(0, 1) == 1) {
    Loop reversed;
    for (int i = l.v.length() - 1; i >= 0; --i) reversed.v.append(l.v[i]);
    // Entry i - 1 is the edge that now runs backwards from vertex i, so {0, 0.4, 0, 0, 0} becomes
    // {0, 0, -0.4, 0, 0}.
    for (int i = l.b.length() - 1; i >= 0; --i) reversed.b.append(i > 0 ? -l.b[i - 1] : 0.0);
    l = reversed;
  }
  // Some straight loops keep empty bulges and others get explicit zeros, so both forms reach the
  // two sets.
  if (l.b.isEmpty() && pick(0, 1) == 1) l.b = zeros(l.v.length());
  return l;
}

// Exact equality, with no tolerance to hide a difference in the steps taken. A negated zero bulge
// still matches, since -0.0 == 0.0.
bool samePoints(const Points& a, const Points& b) {
  if (a.length() != b.length()) return false;
  for (int i = 0; i < a.length(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}
bool sameNumbers(const Bulges& a, const Bulges& b) {
  if (a.length() != b.length()) return false;
  for (int i = 0; i < a.length(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}
bool same(const OvGePoint2d& a, const OvGePoint2d& b) { return a.x == b.x && a.y == b.y; }

class LoopSetAgainstReference : public testing::Test {
 protected:
  std::unique_ptr<OvDbMPolygon> poly{new OvDbMPolygon};
  OvDbMPolygonLoopSet& set() { return poly->imp()->loops(); }
  OvDbHatch& hatch() { return *poly->hatch(); }
  RefSet ref;

  // The two compared whole: the tree in order with every record field, the
  // hatch loop by loop, the count, and what each number finds.
  std::string differences() {
    // Filled in step, so position k in both lists is the same place in the tree; the loopAt()
    // check below uses this to compare records of different types.
    std::vector<const OvDbMPolygonLoop*> fast;
    std::vector<const RefRecord*> slow;
    std::string problem;
    std::function<void(const OvDbMPolygonLoop&, const RefRecord&, const std::string&)> compare =
        [&](const OvDbMPolygonLoop& a, const RefRecord& b, const std::string& path) {
          if (a.children.length() != int(b.owned.size())) {
            problem = path + ": child count " + std::to_string(a.children.length()) + " against " +
                      std::to_string(b.owned.size());
            return;
          }
          for (int i = 0; i < a.children.length() && problem.empty(); ++i) {
            const OvDbMPolygonLoop& c = *a.children[i];
            const RefRecord& d = *b.owned[size_t(i)];
            const std::string here = path + "/" + std::to_string(i);
            fast.push_back(&c);
            slow.push_back(&d);
            if (c.parent != &a) problem = here + ": parent link";
            if (c.loopIndex != d.index) problem = here + ": index";
            if (c.direction != d.direction) problem = here + ": direction";
            if (c.inHatch != d.inHatch || c.crossing != d.crossing || c.touched != d.touched ||
                c.testedOutside != d.testedOutside)
              problem = here + ": flags";
            if (!same(c.interiorPoint, d.interior) || !same(c.boxMin, d.boxMin) || !same(c.boxMax, d.boxMax))
              problem = here + ": interior point or box";
            if (bool(c.vertices) != bool(d.own) ||
                (d.own && (!samePoints(*c.vertices, d.own->v) || !sameNumbers(*c.bulges, d.own->b))))
              problem = here + ": own arrays";
            if (problem.empty()) compare(c, d, here);
          }
        };
    compare(set().root(), ref.root, "");
    if (!problem.empty()) return problem;
    if (hatch().numLoops() != int(ref.hatch.size())) return "hatch loop count";
    for (int i = 0; i < hatch().numLoops(); ++i) {
      Points v;
      Bulges b;
      int32_t type = 0;
      hatch().getLoopAt(i, type, v, b);
      if (!samePoints(v, ref.hatch[size_t(i)].v) || !sameNumbers(b, ref.hatch[size_t(i)].b))
        return "hatch loop " + std::to_string(i);
    }
    const int n = ref.count();
    if (set().countLoops() != n) return "count";
    // Covers two numbers beyond each end, where both sides must find nothing.
    for (int i = -2; i <= n + 1; ++i) {
      const OvDbMPolygonLoop* a = set().loopAt(i);
      const RefRecord* b = ref.at(i);
      size_t ia = fast.size(), ib = slow.size();
      for (size_t k = 0; k < fast.size(); ++k) {
        if (fast[k] == a) ia = k;
        if (slow[k] == b) ib = k;
      }
      if ((a == nullptr) != (b == nullptr) || ia != ib) return "loopAt " + std::to_string(i);
    }
    return {};
  }

  // Records go in with only their crossing mark and box set; buildFromLoops must supply the
  // interior point, number, direction and links that differences() compares.
  void build(const std::vector<Loop>& loops, const std::vector<bool>& crossing) {
    std::vector<std::unique_ptr<OvDbMPolygonLoop>> records;
    std::vector<Points> v;
    std::vector<Bulges> b;
    for (size_t j = 0; j < loops.size(); ++j) {
      records.push_back(std::make_unique<OvDbMPolygonLoop>());
      records.back()->crossing = crossing[j];
      mloop::loopBoundingBox(loops[j].v, loops[j].b, records.back()->boxMin, records.back()->boxMax);
      v.push_back(loops[j].v);
      b.push_back(loops[j].b);
    }
    ASSERT_EQ(set().buildFromLoops(records, v, b), Vorn::eOK);
    ref.build(loops, crossing);
  }
};

TEST_F(LoopSetAgainstReference, RandomSetsBuiltWholeAndChangedStepByStepMatchTheLiteralRules) {
  // The seed is fixed, but uniform_int_distribution may turn it into other values in another
  // standard library, so a failing round need not repeat there.
  std::mt19937 rng(20240517);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    poly.reset(new OvDbMPolygon);
    ref = RefSet();
    const int loops = pick(0, 40);
    std::vector<Loop> start;
    std::vector<bool> crossing;
    for (int j = 0; j < loops; ++j) {
      start.push_back(randomLoop(rng));
      crossing.push_back(pick(0, 9) == 0);
    }
    build(start, crossing);
    ASSERT_EQ(differences(), "") << "after building " << loops << " loops";
    for (int step = 0; step < 40; ++step) {
      const int n = ref.count(), h = int(ref.hatch.size());
      const int op = pick(0, 6);
      // The crossing scan's marks, set alike on both before a loop is added.
      if (n > 0 && pick(0, 2) == 0) {
        const int i = pick(0, n - 1);
        const bool outside = pick(0, 1) == 1;
        set().loopAt(i)->touched = ref.at(i)->touched = true;
        set().loopAt(i)->testedOutside = ref.at(i)->testedOutside = outside;
      }
      std::string what;
      if (op <= 1) {
        const Loop l = randomLoop(rng);
        const bool c = pick(0, 9) == 0;
        const int index = pick(0, n);
        what = "insert at " + std::to_string(index);
        ASSERT_EQ(set().insertLoop(index, l.v, l.b, c, true), Vorn::eOK);
        ref.insert(index, l, c);
      } else if (op == 2) {
        const Loop l = randomLoop(rng);
        what = "append";
        ASSERT_EQ(set().appendLoop(l.v, l.b, false, true), Vorn::eOK);
        ref.append(l, false);
      } else if (op == 3 && n > 0) {
        const int i = pick(0, n - 1);
        what = "remove " + std::to_string(i);
        ASSERT_EQ(set().removeLoop(i), Vorn::eOK);
        ref.remove(i);
      } else if (op == 4 && h > 0) {
        const int i = pick(0, h - 1);
        what = "detach " + std::to_string(i);
        EXPECT_EQ(set().detachFromHatch(set().loopAt(i)), n - 1);
        ref.detach(ref.at(i));
      } else if (op == 5 && n > h) {
        const int i = pick(h, n - 1);
        what = "commit " + std::to_string(i);
        set().commitToHatch(set().loopAt(i));
        ref.commit(ref.at(i));
      } else if (op == 6 && n > 0) {
        const int i = pick(0, n - 1);
        what = "reverse " + std::to_string(i);
        set().reverseLoop(set().loopAt(i));
        ref.reverse(ref.at(i));
      } else {
        // The drawn change does not apply to the current set. Marks set earlier in such a step
        // stay and are compared after the next change.
        continue;
      }
      ASSERT_EQ(differences(), "") << "after " << what;
    }
  }
}

// Larger sets where the sweep over smallest x sees many candidates: a grid of
// cells, each holding a chain of loops, several sharing their smallest x and
// some of equal area.
TEST_F(LoopSetAgainstReference, DeepAndWideSetsNestAsTheSweepDoes) {
  std::vector<Loop> loops;
  std::mt19937 rng(7);
  for (int cell = 0; cell < 36; ++cell) {
    const double x = (cell % 6) * 20.0, y = (cell / 6) * 20.0;
    for (int depth = 0; depth < 6; ++depth) {
      // Sides run 18, 15, 12, 9 and 6 in all 36 cells, so loops of different cells tie on area.
      // Odd depths start at the cell's own x, as depth 0 does.
      const double side = 18 - 3 * depth;
      Loop l;
      l.v = square(x + (depth % 2 ? 0 : depth), y + depth, side);
      // Replaces the square of side 3 with one of side 4 two cells to the right, where it shares a
      // corner with that cell's outermost loop; from the last two columns it lands beyond the
      // grid.
      if (depth == 5) l.v = square(x + 40, y, 4);  // pokes out of its cell
      loops.push_back(l);
    }
  }
  std::shuffle(loops.begin(), loops.end(), rng);
  build(loops, std::vector<bool>(loops.size(), false));
  EXPECT_EQ(differences(), "");
}

}  // namespace
