// Edges made along laws, and wires approximated by B-splines.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_Array1OfVec.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <cmath>
#include <vector>

#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "kernel/laws.h"
#include "standin/kernel/model/occt_util.h"
#include "standin/kernel/construction/wire_shapes.h"

namespace {
// Samples along the law: enough for a smooth path to stay within resfit,
// the tangents making the interpolation exact to third order.
constexpr int kLawSamples = 65;

// Takes exactly three values, which is why the law's size is checked before it is evaluated.
bool finite3(const double* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }
}  // namespace

outcome api_edge_law(law* path, double start, double end, EDGE*& edge, int, void*) {
  edge = nullptr;
  return api_call("api_edge_law", bb_normal, [&] {
    if (!path) raise_api_error(1);
    // The law must give three values to be read as a point. The range has to run forwards by more
    // than the tolerance, so equal or reversed ends are refused.
    if (path->return_size() != 3 || !std::isfinite(start) || !std::isfinite(end) || !(end - start > get_resnor()))
      raise_api_error(2);
    Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, kLawSamples);
    Handle(TColStd_HArray1OfReal) params = new TColStd_HArray1OfReal(1, kLawSamples);
    TColgp_Array1OfVec tangents(1, kLawSamples);
    Handle(TColStd_HArray1OfBoolean) flags = new TColStd_HArray1OfBoolean(1, kLawSamples);
    for (int i = 0; i < kLawSamples; ++i) {
      // The last sample takes the end itself, so rounding cannot leave the curve short of the
      // range used to cut the edge. From 0 to 1, sample 32 falls at 0.5.
      const double t = i + 1 == kLawSamples ? end : start + (end - start) * i / (kLawSamples - 1);
      double p[3] = {}, d[3] = {};
      path->evaluate(t, p);
      path->evaluate_dt(t, d);
      if (!finite3(p) || !finite3(d)) raise_api_error(2);
      points->SetValue(i + 1, gp_Pnt(p[0], p[1], p[2]));
      params->SetValue(i + 1, t);
      tangents.SetValue(i + 1, gp_Vec(d[0], d[1], d[2]));
      // Where the law stands still its derivative is zero and gives no direction, so the flag
      // leaves the tangent there to the interpolation.
      flags->SetValue(i + 1, d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > 0);
    }
    TopoDS_Edge made = occt_guard([&] {
      // The law's own parameters are passed in, so the curve keeps them and the edge can be cut at
      // start and end directly. The false makes it non-periodic.
      GeomAPI_Interpolate fit(points, params, false, get_resabs());
      // The derivatives belong to these same parameters, so they are loaded as they are, without
      // rescaling.
      fit.Load(tangents, flags, false);
      fit.Perform();
      if (!fit.IsDone()) raise_geometry_error(0);
      BRepBuilderAPI_MakeEdge make(fit.Curve(), start, end);
      if (!make.IsDone()) raise_geometry_error(0);
      return make.Edge();
    });
    edge = make_edge_wire_body(made);
  });
}

outcome api_approx_wires(WIRE* wire, double tol) {
  return api_call("api_approx_wires", bb_normal, [&] {
    if (!wire) raise_api_error(1);
    // Written as a negation so that a tolerance that is not a number is refused along with zero
    // and negative ones.
    if (!is_WIRE(wire) || !wire->owning_body() || !wire->coedge() || !(tol > 0)) raise_api_error(2);
    BODY* body = wire->owning_body();
    const TopoDS_Edge& first = bound_shape(wire->coedge()->edge());
    const TopoDS_Shape& shape = rep_of(body).shape;
    TopoDS_Shape result;
    Handle(BRepTools_History) history;
    occt_guard([&] {
      // The wire entity is found in the body's shape through its first edge; with no free wire
      // holding that edge there is nothing to convert.
      const TopoDS_Wire found = free_wire_holding(shape, first);
      if (found.IsNull()) raise_api_error(2);
      Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
      for (TopExp_Explorer e(found, TopAbs_EDGE); e.More(); e.Next()) {
        // Recorded in one fixed orientation, so an edge that the wire runs through twice is
        // recognised the second time and converted only once.
        const TopoDS_Edge old = TopoDS::Edge(e.Current().Oriented(TopAbs_FORWARD));
        if (reshape->IsRecorded(old) || BRep_Tool::Degenerated(old)) continue;
        double f = 0, l = 0;
        Handle(Geom_Curve) c = BRep_Tool::Curve(old, f, l);
        if (c.IsNull()) continue;
        // Trimmed first so that only the stretch used by the edge is fitted, with continuous
        // second derivatives, at most 64 segments and degree 8.
        GeomConvert_ApproxCurve approx(new Geom_TrimmedCurve(c, f, l), tol, GeomAbs_C2, 64, 8);
        // A result can exist and still miss the tolerance, so its error is checked as well.
        if (!approx.HasResult() || approx.MaxError() > tol) raise_geometry_error(0);
        TopoDS_Vertex v1, v2;
        TopExp::Vertices(old, v1, v2);
        Handle(Geom_BSplineCurve) spline = approx.Curve();
        // The new edge takes over the old vertices; with fresh ones it would no longer join its
        // neighbours.
        BRepBuilderAPI_MakeEdge make(spline, v1, v2, spline->FirstParameter(), spline->LastParameter());
        if (!make.IsDone()) raise_geometry_error(0);
        reshape->Replace(old, make.Edge());
      }
      // Replacements are only noted in the loop and carried out here together. The history then
      // tells the matching which new edge stands for which old one.
      result = reshape->Apply(shape);
      history = reshape->History();
    });
    sync_bodies(body, {body}, result, history);
  });
}
