// Silhouettes of faces with OCCT's contour finder: lines and circles of
// analytic surfaces stay exact (the pieces inside the face), walked lines are
// fitted as B-splines.
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepTopAdaptor_TopolTool.hxx>
#include <BRep_Tool.hxx>
#include <Contap_Contour.hxx>
#include <Contap_Line.hxx>
#include <ElCLib.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <IntSurf_LineOn2S.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS.hxx>
#include <algorithm>
#include <vector>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "kernel/display_curves.h"

namespace {

// Finds the silhouette curves of one face for a parallel or perspective view and adds each to the
// caller's list as a wire body. api_silhouette_edges puts the face's shape in place, runs the
// contour finder on it and sends each contour line by kind to exact_pieces or walked. Both append
// edges to one shared vector, which becomes bodies only after the OCCT work is done. exact_pieces
// relies on inside to keep just the stretches that the face covers.
bool inside(const TopoDS_Face& face, const gp_Pnt& p) {
  Handle(Geom_Surface) s = BRep_Tool::Surface(face);
  GeomAPI_ProjectPointOnSurf project(p, s);
  // The u, v found below mean something only if the point lies on the untrimmed surface, so a
  // failed projection or a gap above 1e-6 counts as outside.
  if (!project.IsDone() || project.NbPoints() == 0 || project.LowerDistance() > 1e-6) return false;
  double u, v;
  project.LowerDistanceParameters(u, v);
  BRepClass_FaceClassifier classify(face, gp_Pnt2d(u, v), 1e-7);
  return classify.State() == TopAbs_IN || classify.State() == TopAbs_ON;
}

// The pieces of an exact curve between its vertices that lie in the face.
void exact_pieces(const TopoDS_Face& face, const Handle(Geom_Curve) & c, const Contap_Line& line, bool periodic,
                  std::vector<TopoDS_Edge>& made) {
  std::vector<double> at;
  for (int k = 1; k <= line.NbVertex(); ++k) at.push_back(line.Vertex(k).ParameterOnLine());
  std::sort(at.begin(), at.end());
  // The sort must come first, because unique compares neighbours only. Merging near-equal vertices
  // avoids spans of no length.
  at.erase(std::unique(at.begin(), at.end(), [](double a, double b) { return std::fabs(a - b) < 1e-9; }), at.end());
  if (periodic) {
    // With no vertex to cut it, the circle is kept or dropped whole, judged by its point at
    // parameter 0.
    if (at.empty()) {
      if (inside(face, c->Value(0))) made.push_back(BRepBuilderAPI_MakeEdge(c).Edge());
      return;
    }
    // Repeating the first vertex one turn later closes the circle: vertices at 1 and 4 give the
    // spans 1 to 4 and 4 to about 7.28.
    at.push_back(at.front() + 2 * M_PI);
  }
  for (size_t i = 0; i + 1 < at.size(); ++i) {
    const double a = at[i], b = at[i + 1];
    // The midpoint speaks for the whole span, as the curve is expected to cross the face's
    // boundary only at its vertices.
    if (b - a < 1e-9 || !inside(face, c->Value(0.5 * (a + b)))) continue;
    BRepBuilderAPI_MakeEdge e(c, a, b);
    if (e.IsDone()) made.push_back(e.Edge());
  }
}

void walked(const Contap_Line& line, std::vector<TopoDS_Edge>& made) {
  const int n = line.NbPnts();
  if (n < 2) return;
  TColgp_Array1OfPnt points(1, n);
  for (int k = 1; k <= n; ++k) points(k) = line.Point(k).Value();
  GeomAPI_PointsToBSpline fit(points, 2, 8, GeomAbs_C2, 1e-6);
  if (!fit.IsDone()) return;
  BRepBuilderAPI_MakeEdge e(fit.Curve());
  if (e.IsDone()) made.push_back(e.Edge());
}
}  // namespace

// With perspective set, from is the eye point and the distance to to is not checked. Otherwise
// only the direction between the two counts, so a length within resabs is refused.
outcome api_silhouette_edges(FACE* face, const transf& t, const position& from, const position& to, int perspective,
                             ENTITY_LIST* edges, int) {
  return api_call("api_silhouette_edges", bb_none, [&] {
    if (!edges) raise_api_error(2);
    if (!face) raise_topology_error(0);
    if (!is_FACE(face) || !face->owning_body()) raise_topology_error(1);
    const vector dir = to - from;
    if (!perspective && dir.len() <= get_resabs()) raise_api_error(2);
    std::vector<TopoDS_Edge> made;
    occt_guard([&] {
      TopoDS_Shape s = model_shape(face->owning_body(), bound_shape(face));
      // The face is moved before the contour is sought, so the view points and the resulting edges
      // belong to the space that t maps into.
      if (!t.identity()) s = s.Moved(TopLoc_Location(to_occ(t)));
      const TopoDS_Face f = TopoDS::Face(s);
      Handle(BRepAdaptor_Surface) surface = new BRepAdaptor_Surface(f, true);
      // Planes have no silhouettes.
      if (surface->GetType() == GeomAbs_Plane) return;
      Handle(BRepTopAdaptor_TopolTool) domain = new BRepTopAdaptor_TopolTool(surface);
      Contap_Contour contour;
      if (perspective)
        contour.Perform(surface, domain, to_occ(from));
      else
        contour.Perform(surface, domain, to_occ(dir));
      if (!contour.IsDone()) raise_geometry_error(0);
      for (int i = 1; i <= contour.NbLines(); ++i) {
        const Contap_Line& line = contour.Line(i);
        switch (line.TypeContour()) {
          case Contap_Lin:
            exact_pieces(f, new Geom_Line(line.Line()), line, false, made);
            break;
          case Contap_Circle:
            exact_pieces(f, new Geom_Circle(line.Circle()), line, true, made);
            break;
          case Contap_Walking:
            walked(line, made);
            break;
          default:  // a piece of the face's boundary: drawn as an edge already
            break;
        }
      }
    });
    // Filling the list last means that a failure in the contour step leaves the caller's list as
    // it was.
    for (const TopoDS_Edge& e : made) edges->add(make_edge_wire_body(e));
  });
}
