// Clean-up of bodies: faces on one surface and edges on one curve merge,
// except where the no-merge mark on a face, an edge or a vertex holds them.
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>

#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "standin/kernel/model/occt_util.h"

void fold_body_transform(BODY* body);  // transforms.cpp

outcome api_clean_body(BODY* body) {
  return api_call("api_clean_body", bb_normal, [&] {
    if (!body) raise_topology_error(0);
    if (!is_BODY(body)) raise_topology_error(1);
    fold_body_transform(body);
    const BODY_REP& r = rep_of(body);
    if (r.shape.IsNull()) return;
    TopoDS_Shape result;
    Handle(BRepTools_History) history;
    occt_guard([&] {
      ShapeUpgrade_UnifySameDomain unify(r.shape, Standard_True, Standard_True, Standard_False);
      // OCCT keeps edges (no face merges across them) and vertices (no edge
      // merges through them): a marked face keeps its edges, a marked edge
      // itself and its vertices, a marked vertex itself (so the edges through
      // it stay apart).
      TopTools_MapOfShape keep;
      for (size_t i = 0; i < r.vertices.size(); ++i)
        if (r.vertices[i] && find_NO_MERGE_ATTRIB(r.vertices[i])) keep.Add(r.vertex_map(static_cast<int>(i) + 1));
      for (size_t i = 0; i < r.faces.size(); ++i)
        if (r.faces[i] && find_NO_MERGE_ATTRIB(r.faces[i]))
          for (TopExp_Explorer x(r.face_map(static_cast<int>(i) + 1), TopAbs_EDGE); x.More(); x.Next())
            keep.Add(x.Current());
      for (size_t i = 0; i < r.edges.size(); ++i)
        if (r.edges[i] && find_NO_MERGE_ATTRIB(r.edges[i])) {
          const TopoDS_Shape& e = r.edge_map(static_cast<int>(i) + 1);
          keep.Add(e);
          for (TopExp_Explorer x(e, TopAbs_VERTEX); x.More(); x.Next()) keep.Add(x.Current());
        }
      if (!keep.IsEmpty()) unify.KeepShapes(keep);
      unify.Build();
      result = unify.Shape();
      history = unify.History();
    });
    sync_bodies(body, {body}, result, history);
  });
}
