// Rail laws and the second rail of sweeps along a path, composed from the
// kernel's laws. Every intermediate law is given back once its composite
// holds it, so that each builder hands out the only reference it made.
#include <cmath>
#include <new>
#include <vector>

#include "solidbridge/collectors.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/modlsweeplaws.h"

namespace {
// One reference to a law or law data, given back on leaving the scope
// unless released to the caller.
template <class T>
class Ref {
 public:
  explicit Ref(T* p = nullptr) : p_(p) {}
  // A copy would hold the same pointer without a reference of its own, and remove() would run
  // twice for one reference.
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() {
    if (p_) p_->remove();
  }
  T* get() const { return p_; }
  // Clears the pointer so that the destructor leaves the reference to the caller, who must then
  // give it back.
  T* release() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }

 private:
  T* p_;
};
using LawRef = Ref<law>;

law* constant(double value) { return new constant_law(value); }

// The vector (x, y, z) of three scalar laws.
law* vectorOf(law* x, law* y, law* z) {
  law* parts[3] = {x, y, z};
  // The caller's references to x, y and z are not taken over; the caller still gives them back.
  return new vector_law(parts, 3);
}

// The edge's curve between its parameters; null for an edge without one.
curve_law_data* edgeCurveData(EDGE* edge) {
  CURVE* geometry = edge ? edge->geometry() : nullptr;
  if (!geometry) return nullptr;
  return new curve_law_data(geometry->equation(), edge->start_param(), edge->end_param());
}

struct PathLengths {
  std::vector<double> lengths;
  double total = 0;
};
// A null edge adds a length of 0.0 instead of being skipped, so that lengths[i] stays the length
// of edge i.
PathLengths measure(const Darray& edges, int count) {
  PathLengths p;
  for (int i = 0; i < count; ++i) {
    const auto* e = static_cast<EDGE*>(edges[i]);
    const double l = e ? e->length() : 0.0;
    p.lengths.push_back(l);
    p.total += l;
  }
  return p;
}

bool reported(outcome& result, int line) {
  return modelerReportOutcome(result, nullptr, false, modlintf::kSourceFile, line);
}

// The wire bodies of edges made before a failure go again, in one frame.
void loseEdges(const std::vector<EDGE*>& made) {
  kernel_frame(bb_normal, [&] {
    for (EDGE* e : made)
      if (e && e->owning_body()) e->owning_body()->lose();
  });
}
}  // namespace

// Builds k + s * t over one edge's parameter t, so that the value runs evenly by length from
// startValue to endValue along the whole path. One edge ends on the value at which the next
// begins. Null when memory runs out.
law* makeLinearPathLaw(double startValue, double endValue, double totalLength, double lengthBefore, double edgeLength,
                       double startParam, double endParam) {
  try {
    const double range = endParam - startParam;
    // Written as negated comparisons so that a NaN also ends here, before the divisions below.
    if (!(totalLength > 0) || !(std::fabs(range) > 0)) return constant(startValue);
    // From 0 to 2 over a length of 10, an edge of length 6 that begins at 4 and has parameters 1
    // to 4 gets s = 2 * 6 / (3 * 10) = 0.4 and k = 0.8 - 0.4 = 0.4. The law gives 0.8 at t = 1 and
    // 2.0 at t = 4.
    const double s = (endValue - startValue) * edgeLength / (range * totalLength);
    const double k =
        (1 - lengthBefore / totalLength) * startValue + endValue * lengthBefore / totalLength - s * startParam;
    LawRef kLaw(constant(k)), t(new identity_law(0, 88)), sLaw(constant(s));
    LawRef slope(new times_law(t.get(), sLaw.get()));
    return new plus_law(kLaw.get(), slope.get());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

law* makeRailLawForEdge(EDGE* edge, bool bank, const double reference[3], double twist, double lengthBefore,
                        double edgeLength, double totalLength) {
  try {
    Ref<curve_law_data> data(edgeCurveData(edge));
    if (!data.get()) return nullptr;
    LawRef rx(constant(reference[0])), ry(constant(reference[1])), rz(constant(reference[2]));
    LawRef ref(vectorOf(rx.get(), ry.get(), rz.get()));
    LawRef path(new curve_law(data.get()));
    if (bank) {
      law* parts[2] = {path.get(), ref.get()};
      return new min_rotation_law(parts, 2, -1);
    }
    // The constant 1 asks dcurve_law for the first derivative of the curve, its tangent.
    LawRef one(constant(1.0));
    Ref<law_law_data> order(new law_law_data(one.get()));
    law_data* tangentData[2] = {data.get(), order.get()};
    LawRef tangent(new dcurve_law(tangentData, 2));
    // Reference (0,0,1) and tangent (3,0,0) give (0,3,0). The norm law makes that (0,1,0), so the
    // speed of the curve's parameter does not change the rail's distance.
    LawRef across(new cross_law(ref.get(), tangent.get()));
    LawRef direction(new norm_law(across.get()));
    if (twist == 0.0) return direction.release();
    // The twist is shared out by length, not by parameter: with a twist of 1.0 and a path of 10,
    // an edge covering 5 to 10 turns from 0.5 to 1.0.
    LawRef spread(
        makeLinearPathLaw(0.0, twist, totalLength, lengthBefore, edgeLength, edge->start_param(), edge->end_param()));
    if (!spread.get()) return nullptr;
    return new twist_path_law(direction.get(), path.get(), spread.get());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

Vorn::ErrorStatus makeRailLaws(BODY* path, bool bank, double twist, const OvGeVector3d& reference, OvArray<law*>& laws,
                               Darray& edges) {
  Vorn::ErrorStatus status = getAllWireEdges(path, edges, 0);
  // This drops pointers without giving their references back, so the array passed in must not own
  // any laws.
  laws.removeAll();
  // The edges must be in path order before they are measured, as the length before each edge is a
  // running sum.
  if (status == Vorn::eOK) status = orderWireEdges(edges);
  if (status != Vorn::eOK) return status;
  const int count = edges.length();
  if (count < 1) return Vorn::eGeneralModelingFailure;
  const PathLengths measured = measure(edges, count);
  // A path of no length, or an edge of no parameter range, gives nothing to
  // spread a twist or scale along.
  bool emptyRange = false;
  for (int i = 0; i < count; ++i) {
    const EDGE* e = static_cast<EDGE*>(edges[i]);
    emptyRange = emptyRange || !(e->end_param() > e->start_param());
  }
  if (!(measured.total > 0) || emptyRange) {
    edges.clear();
    return Vorn::eGeneralModelingFailure;
  }
  const double ref[3] = {reference.x, reference.y, reference.z};
  double before = 0;
  for (int i = 0; i < count; ++i) {
    law* rail =
        makeRailLawForEdge(static_cast<EDGE*>(edges[i]), bank, ref, twist, before, measured.lengths[i], measured.total);
    if (!rail) {
      // All or nothing: the laws made so far are given back, so the caller finds an empty array.
      // On success there is one law per edge at the same index, which makeRailWire relies on, and
      // the caller owns them.
      for (law* l : laws) l->remove();
      laws.removeAll();
      edges.clear();
      return Vorn::eGeneralModelingFailure;
    }
    laws.append(rail);
    before += measured.lengths[i];
  }
  return Vorn::eOK;
}

// Each rail edge is the path's curve plus w times the rail direction, with w running from distance
// to distance * scale. With distance 0.5, scale 3 and edges of length 4 and 6, w is 0.5 at the
// start, 0.9 at the joint and 1.5 at the end.
Vorn::ErrorStatus makeRailWire(double scale, double distance, const OvArray<law*>& laws, const Darray& edges,
                               BODY*& railWire) {
  const int count = laws.length();
  const PathLengths measured = measure(edges, count);
  std::vector<EDGE*> made;
  made.reserve(count);
  double before = 0;
  for (int i = 0; i < count; ++i) {
    EDGE* edge = static_cast<EDGE*>(edges[i]);
    if (!edge) {  // more laws than edges
      loseEdges(made);
      return Vorn::eGeneralModelingFailure;
    }
    const double start = edge->start_param(), end = edge->end_param();
    EDGE* newEdge = nullptr;
    outcome result;
    try {
      Ref<curve_law_data> data(edgeCurveData(edge));
      LawRef c(data.get() ? new curve_law(data.get()) : nullptr);
      LawRef w(makeLinearPathLaw(distance, distance * scale, measured.total, before, measured.lengths[i], start, end));
      // An edge without a curve is thrown as if memory had run out, so that one handler loses the
      // edges made so far.
      if (!c.get() || !w.get()) throw std::bad_alloc();
      LawRef zero(constant(0.0));
      // The dot products below multiply a vector law by a scalar one: d dotted with (w,0,0) is w
      // times d's x. With d = (0,1,0) and w = 0.9 the offset is (0,0.9,0).
      LawRef wx(vectorOf(w.get(), zero.get(), zero.get())), wy(vectorOf(zero.get(), w.get(), zero.get())),
          wz(vectorOf(zero.get(), zero.get(), w.get()));
      // Borrowed, so not put in a LawRef: the array keeps its reference, and the sweep may still
      // use these laws when no rail wire can be made.
      law* d = laws[i];
      LawRef ox(new dot_law(d, wx.get())), oy(new dot_law(d, wy.get())), oz(new dot_law(d, wz.get()));
      LawRef offset(vectorOf(ox.get(), oy.get(), oz.get()));
      LawRef rail(new plus_law(c.get(), offset.get()));
      // The rail edge keeps the parameter range of its path edge, the range for which w was
      // computed.
      result = api_edge_law(rail.get(), start, end, newEdge, 0, nullptr);
    } catch (const std::bad_alloc&) {
      loseEdges(made);
      return Vorn::eGeneralModelingFailure;
    }
    if (!reported(result, __LINE__)) {
      loseEdges(made);
      return Vorn::eGeneralModelingFailure;
    }
    made.push_back(newEdge);
    before += measured.lengths[i];
  }
  outcome joined = api_make_ewire(count, made.data(), railWire, nullptr);
  if (!reported(joined, __LINE__)) {
    loseEdges(made);
    return Vorn::eGeneralModelingFailure;
  }
  // The joined body may hold its wire directly or in the first shell of its first lump, so both
  // places are tried.
  WIRE* wire = railWire->wire();
  if (!wire && railWire->lump() && railWire->lump()->shell()) wire = railWire->lump()->shell()->wire();
  // A wire that cannot be approximated is kept as it was made.
  if (wire && !api_approx_wires(wire, get_resfit()).ok()) kernel_frame(bb_none, [] {});
  return Vorn::eOK;
}
