// B-spline surfaces and sheets for tests, from poles and full knot vectors.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Builder.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <vector>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "standin/kernel/model/occt_util.h"
#include "standin/kernel/model/testing.h"

namespace {
// Turns flat arrays of poles and knots into B-spline surfaces, and into sheet bodies where a test
// needs topology. Full knot vectors pass through knots_and_mults(), which folds runs of equal
// values into the distinct knots and multiplicities OCCT wants: {0, 0, 0, 0, 1, 1, 1, 1} becomes
// knots 0, 1 with multiplicities 4, 4. The two arrays it allocates belong to the caller.
void knots_and_mults(const double* full, int count, TColStd_Array1OfReal*& knots, TColStd_Array1OfInteger*& mults) {
  std::vector<double> k;
  std::vector<int> m;
  for (int i = 0; i < count; ++i) {
    // Exact comparison: a knot off by a rounding error starts an entry of its own instead of
    // raising the multiplicity.
    if (!k.empty() && full[i] == k.back())
      ++m.back();
    else
      k.push_back(full[i]), m.push_back(1);
  }
  knots = new TColStd_Array1OfReal(1, static_cast<int>(k.size()));
  mults = new TColStd_Array1OfInteger(1, static_cast<int>(k.size()));
  for (size_t i = 0; i < k.size(); ++i) (*knots)(int(i) + 1) = k[i], (*mults)(int(i) + 1) = m[i];
}

// Pole (i, j) at i * nv + j of the xyz triples.
TColgp_Array2OfPnt pole_net(int nu, int nv, const double* poles_xyz) {
  TColgp_Array2OfPnt poles(1, nu, 1, nv);
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      // v runs fastest: with nv = 4, pole (1, 2) is triple 6 and starts at poles_xyz[18].
      const double* p = poles_xyz + 3 * (i * nv + j);
      poles(i + 1, j + 1) = gp_Pnt(p[0], p[1], p[2]);
    }
  return poles;
}

Handle(Geom_BSplineSurface)
    bspline(int du, int dv, int nu, int nv, const double* poles_xyz, const double* ku, const double* kv) {
  const TColgp_Array2OfPnt poles = pole_net(nu, nv, poles_xyz);
  TColStd_Array1OfReal *knu, *knv;
  TColStd_Array1OfInteger *mu, *mv;
  // A full knot vector has poles + degree + 1 values, so 4 poles of degree 3 read 8 from ku.
  knots_and_mults(ku, nu + du + 1, knu, mu);
  knots_and_mults(kv, nv + dv + 1, knv, mv);
  Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, *knu, *knv, *mu, *mv, du, dv);
  // The surface has copied the arrays by now.
  delete knu, delete knv, delete mu, delete mv;
  return s;
}

BODY* sheet_of(const Handle(Geom_BSplineSurface) & s) {
  BRepBuilderAPI_MakeFace face(s, Precision::Confusion());
  return make_face_sheet_body(face.Face())->owning_body();
}
}  // namespace

namespace standin::kernel::test {

surface* make_bspline_surface(int du, int dv, int nu, int nv, const double* poles_xyz, const double* ku,
                              const double* kv) {
  return make_surface(bspline(du, dv, nu, nv, poles_xyz, ku, kv));
}

BODY* make_bspline_sheet(int du, int dv, int nu, int nv, const double* poles_xyz, const double* ku, const double* kv) {
  return sheet_of(bspline(du, dv, nu, nv, poles_xyz, ku, kv));
}

BODY* make_u_periodic_bspline_sheet(int du, int dv, int nu, int nv, const double* poles_xyz, const double* period_ku,
                                    const double* kv) {
  const TColgp_Array2OfPnt poles = pole_net(nu, nv, poles_xyz);
  // A periodic direction takes nu + 1 simple knots for nu poles: the last knot stands for the
  // first one again, a period later. period_ku must therefore hold nu + 1 increasing values.
  TColStd_Array1OfReal knu(1, nu + 1);
  TColStd_Array1OfInteger mu(1, nu + 1);
  for (int i = 0; i <= nu; ++i) knu(i + 1) = period_ku[i], mu(i + 1) = 1;
  TColStd_Array1OfReal* knv;
  TColStd_Array1OfInteger* mv;
  knots_and_mults(kv, nv + dv + 1, knv, mv);
  Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, knu, *knv, mu, *mv, du, dv, Standard_True);
  delete knv, delete mv;
  return sheet_of(s);
}

}  // namespace standin::kernel::test
