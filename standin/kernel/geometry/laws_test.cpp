// Laws: values and derivatives of composites, reference counts, the
// minimum-rotation and twist laws, edges along laws and wire approximation.
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "standin/kernel/model/kernel_fixture.h"

namespace {
// Builds small law trees, evaluates them and checks the results against closed forms, then hands
// laws to the kernel's edge routine and approximates a wire. The helpers return a law with one
// reference that belongs to the caller, and vec and own give up the references of the parts they
// are passed, so removing the outermost law frees the tree. Parts passed straight to a constructor
// must be removed by the test itself.
constexpr double kPi = std::numbers::pi;

law* c(double v) { return new constant_law(v); }
law* vec(law* x, law* y, law* z) {
  law* p[3] = {x, y, z};
  law* v = new vector_law(p, 3);
  // The composite has taken its own references by now, so after this it is the only holder.
  // Passing one law twice would need two references.
  x->remove(), y->remove(), z->remove();
  return v;
}
// Composites made here take over the references of the parts given.
template <class L>
law* own(law* a, law* b) {
  law* made = new L(a, b);
  a->remove(), b->remove();
  return made;
}
law* t() { return new identity_law(0, 88); }
// (t, t^2, 1): the parabola with derivative (1, 2t, 0).
law* parabola() { return vec(t(), own<times_law>(t(), t()), c(1)); }

// value is the closed form of what make builds; the length of its result is also the expected
// return_size.
struct LawCase {
  std::string name;
  std::function<law*()> make;
  std::function<std::vector<double>(double)> value;
};

class KernelLaws : public KernelTest {};

TEST_F(KernelLaws, CompositesGiveTheirValuesAndDerivatives) {
  const std::vector<LawCase> cases = {
      {"plus", [] { return own<plus_law>(t(), c(2)); }, [](double x) { return std::vector<double>{x + 2}; }},
      {"scalar times vector", [] { return own<times_law>(t(), parabola()); },
       [](double x) {
         return std::vector<double>{x * x, x * x * x, x};
       }},
      {"dot", [] { return own<dot_law>(parabola(), parabola()); },
       [](double x) { return std::vector<double>{x * x + x * x * x * x + 1}; }},
      {"cross", [] { return own<cross_law>(parabola(), vec(c(0), c(0), c(1))); },
       [](double x) {
         return std::vector<double>{x * x, -x, 0};
       }},
      {"norm",
       [] {
         // v needs a name here, so that its reference can be given back after norm_law has taken
         // one.
         return [] {
           law* v = vec(t(), c(0), c(1));
           law* n = new norm_law(v);
           v->remove();
           return n;
         }();
       },
       [](double x) {
         const double n = std::sqrt(x * x + 1);
         return std::vector<double>{x / n, 0, 1 / n};
       }},
  };
  for (const LawCase& lc : cases) {
    law* l = lc.make();
    for (double x : {-1.5, 0.0, 0.7, 2.0}) {
      const std::vector<double> want = lc.value(x);
      ASSERT_EQ(l->return_size(), int(want.size())) << lc.name;
      double got[3] = {}, dt[3] = {};
      l->evaluate(x, got);
      l->evaluate_dt(x, dt);
      const double h = 1e-5;
      // The expected derivative is a difference quotient of the closed form, good to about 1e-9
      // for these cases, hence the looser 1e-6 below.
      const std::vector<double> a = lc.value(x + h), b = lc.value(x - h);
      for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], 1e-12) << lc.name << " at " << x;
        EXPECT_NEAR(dt[i], (a[i] - b[i]) / (2 * h), 1e-6) << lc.name << " derivative at " << x;
      }
    }
    l->remove();
  }
}

// Laws whose last reference goes count themselves out.
class counted_law : public constant_law {
 public:
  // alive is held by reference, so the counter must outlive each law that counts in it.
  explicit counted_law(int& alive) : constant_law(1), alive_(alive) { ++alive_; }
  ~counted_law() override { --alive_; }

 private:
  int& alive_;
};

TEST_F(KernelLaws, ACompositeHoldsItsPartsUntilItIsRemoved) {
  int alive = 0;
  law* a = new counted_law(alive);
  law* sum = new plus_law(a, a);
  // One reference comes from new and one from each of the two places in the sum.
  EXPECT_EQ(a->references(), 3);
  a->remove();
  EXPECT_EQ(alive, 1);
  double v = 0;
  sum->evaluate(0, &v);
  EXPECT_EQ(v, 2);
  sum->remove();
  EXPECT_EQ(alive, 0);
}

// A quarter circle of radius 2 in the xy plane, from (2, 0, 0).
curve_law_data* quarterCircle() {
  // A ratio of 1 makes the ellipse a circle, and the length of the major axis vector, 2, is its
  // radius.
  ellipse e(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1);
  return new curve_law_data(e, 0, kPi / 2);
}

TEST_F(KernelLaws, TheMinimumRotationFrameKeepsAPlanarCurvesNormal) {
  curve_law_data* data = quarterCircle();
  law* path = new curve_law(data);
  data->remove();
  // Started tilted: the part along the tangent is taken away first.
  law* parts[2] = {path, vec(c(0), c(1), c(1))};
  law* frame = new min_rotation_law(parts, 2, -1);
  path->remove(), parts[1]->remove();
  // At 0 the walk has no length and gives the start vector itself, less its tangent part.
  for (double a : {0.0, 0.4, kPi / 2}) {
    double r[3];
    frame->evaluate(a, r);
    EXPECT_NEAR(r[2], 1, 1e-9) << a;
    EXPECT_NEAR(std::hypot(r[0], r[1]), 0, 1e-9) << a;
  }
  law* inPlane[2] = {new curve_law(data = quarterCircle()), vec(c(1), c(0), c(0))};
  // data was pointed at a second curve in the array above; the first one's reference went back
  // earlier.
  data->remove();
  law* radial = new min_rotation_law(inPlane, 2, -1);
  inPlane[0]->remove(), inPlane[1]->remove();
  double r[3];
  radial->evaluate(kPi / 2, r);  // carried round with the circle: (0, 1, 0)
  EXPECT_NEAR(r[0], 0, 1e-6);
  EXPECT_NEAR(r[1], 1, 1e-6);
  frame->remove(), radial->remove();
}

TEST_F(KernelLaws, ATwistTurnsTheDirectionAboutThePathTangent) {
  law* line = vec(t(), c(0), c(0));  // along x
  law* dir = vec(c(0), c(1), c(0));
  // The angle is t times a quarter turn, so y goes to z at t = 1 and to -y at t = 2.
  law* angle = own<times_law>(t(), c(kPi / 2));
  law* twisted = new twist_path_law(dir, line, angle);
  line->remove(), dir->remove(), angle->remove();
  struct Case {
    double at, y, z;
  };
  for (const Case& k : {Case{0, 1, 0}, Case{1, 0, 1}, Case{2, -1, 0}}) {
    double d[3];
    twisted->evaluate(k.at, d);
    EXPECT_NEAR(d[0], 0, 1e-12);
    EXPECT_NEAR(d[1], k.y, 1e-12) << k.at;
    EXPECT_NEAR(d[2], k.z, 1e-12) << k.at;
  }
  twisted->remove();
}

TEST_F(KernelLaws, AnEdgeAlongALawFollowsItAtItsParameters) {
  curve_law_data* data = quarterCircle();
  law* circle = new curve_law(data);
  data->remove();
  law* helix = own<plus_law>(circle, vec(c(0), c(0), t()));
  EDGE* edge = nullptr;
  ASSERT_TRUE(api_edge_law(helix, 0, kPi / 2, edge).ok());
  ASSERT_NE(edge, nullptr);
  EXPECT_NEAR(edge->start_param(), 0, 1e-12);
  EXPECT_NEAR(edge->end_param(), kPi / 2, 1e-12);
  for (double a : {0.0, 0.3, 1.0, kPi / 2}) {
    position p;
    edge->geometry()->equation().eval(a, p);
    EXPECT_NEAR(p.x(), 2 * std::cos(a), 1e-6) << a;
    EXPECT_NEAR(p.y(), 2 * std::sin(a), 1e-6) << a;
    EXPECT_NEAR(p.z(), a, 1e-6) << a;
  }
  // The speed is constant, sqrt(2 * 2 + 1 * 1), over a parameter range of kPi / 2: about 3.512.
  EXPECT_NEAR(edge->length(), std::sqrt(5.0) * kPi / 2, 1e-5);
  api_del_entity(edge->owning_body());

  struct Bad {
    const char* name;
    law* l;
    double start, end;
  };
  law* scalar = c(1);
  // helix made an edge above, so the last two cases are refused for their range alone; it must
  // stay alive until the loop ends.
  for (const Bad& b : {Bad{"null law", nullptr, 0, 1}, Bad{"scalar law", scalar, 0, 1}, Bad{"empty range", helix, 1, 1},
                       Bad{"NaN end", helix, 0, std::nan("")}}) {
    EDGE* e = nullptr;
    EXPECT_FALSE(api_edge_law(b.l, b.start, b.end, e).ok()) << b.name;
    EXPECT_EQ(e, nullptr) << b.name;
  }
  scalar->remove(), helix->remove();
}

TEST_F(KernelLaws, ApproximatedWiresAreSplinesWithTheSameEnds) {
  EDGE* a = nullptr;
  EDGE* b = nullptr;
  ASSERT_TRUE(api_mk_ed_line(position(0, 0, 0), position(2, 0, 0), a).ok());
  // The arc starts at (2, 0, 0), the line's end, heading along x, and ends at (3, 1, 0), so the
  // wire is connected and smooth.
  ASSERT_TRUE(api_mk_ed_ellipse(position(2, 1, 0), unit_vector(0, 0, 1), vector(0, -1, 0), 1, 0, kPi / 2, b).ok());
  EDGE* both[2] = {a, b};
  BODY* wire = nullptr;
  ASSERT_TRUE(api_make_ewire(2, both, wire).ok());
  const double length = a->length() + b->length();
  ASSERT_TRUE(api_approx_wires(wire->wire(), 1e-6).ok());
  double approxLength = 0;
  for (COEDGE* ce = wire->wire()->coedge(); ce;) {
    EDGE* e = ce->edge();
    EXPECT_EQ(e->geometry()->equation().type(), intcurve_type);
    approxLength += e->length();
    ce = ce->next();
    // An open wire ends on a null next; a closed one comes back to its first coedge, where the
    // loop must stop.
    if (ce == wire->wire()->coedge()) break;
  }
  EXPECT_NEAR(approxLength, length, 1e-5);
  EXPECT_FALSE(api_approx_wires(nullptr, 1e-6).ok());
  EXPECT_FALSE(api_approx_wires(wire->wire(), 0).ok());
  api_del_entity(wire);
}
}  // namespace
