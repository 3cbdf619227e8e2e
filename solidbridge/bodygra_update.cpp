// Bringing a body's display graph up to date for a world draw: face edges,
// wire edges and iso-lines at the deviation the host asks for, and the
// body's facets for shaded display.
#include <cmath>

#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "host/dbextents.h"
#include "host/gidraw.h"
#include "kernel/api.h"
#include "kernel/display_curves.h"
#include "kernel/faceter.h"
#include "kernel/topology.h"
#include "solidbridge/bodygra.h"
#include "solidbridge/bodygra_update.h"
#include "solidbridge/collectors.h"
#include "solidbridge/facetfce.h"
#include "solidbridge/meshmgr.h"
#include "solidbridge/modlattribs.h"
#include "solidbridge/modlmeasure.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/modlSurface.h"
#include "solidbridge/modlsurface_iso.h"
#include "solidbridge/modlsurface_knots.h"
#include "solidbridge/solidgsmarker.h"

namespace {

// Process-wide and never reset here. It lets updateWorldGraphics facet on draws that are not
// shaded.
bool gQvx = false;

// The working database wins over the one passed in. The result is null when neither exists, so
// callers check it.
OvDbDatabase* workingOr(OvDbDatabase* database) {
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  OvDbDatabase* working = services ? services->workingDatabase() : nullptr;
  return working ? working : database;
}

OvCmEntityColor faceColour(FACE* face, const OvCmEntityColor& fallback) {
  OvCmEntityColor c = fallback;
  getEntityColor(face, c);
  return c;
}

// Told apart from other errors because a break ends the work on the whole body, while another
// failure costs one face.
bool userBreak(const outcome& r) {
  return r.error_number() == get_baseutil_errorbase_errmod().message_code(12);
}

// Keeps a list made at the deviation, or re-approximates it at the new one,
// or builds it from the edges.
void updateEdgeList(BodyGraphList& list, Darray& edges, double deviation, const OvCmEntityColor& colour,
                    uint64_t firstMarker, const OvGiWorldDraw* draw, uint32_t primitive) {
  // Markers carry the primitive index, so a list made for another index is rebuilt even at the
  // same deviation. These primitives do not own their edges, so setDeviation pairs primitive i
  // with edges[i]: the edges must come in the order the list was built from.
  if (list.valid && list.hasPrimitiveIndex(primitive)) {
    if (!equalWithin(list.deviation, deviation, 0.2)) list.setDeviation(edges, deviation);
    return;
  }
  // The edges stay the body's, and the new primitives replace the old list. Markers step by one,
  // so three edges starting at index 1 get 1, 2 and 3.
  list.addEdges(edges, deviation, colour, firstMarker, 1, draw, nullptr, primitive, false, false, false);
}

// The face's iso-lines through the kernel, added to the list with the face's
// marker; false on a user break.
bool addFaceIsolines(BodyGraphList& list, FACE* face, int nu, int nv, double deviation,
                     const OvCmEntityColor& colour, uint64_t marker, const OvGiWorldDraw* draw, uint32_t primitive) {
  // Until they are handed to the list, the edges made here belong to nobody, so both failure paths
  // delete them. An ordinary failure still returns true, which lets the caller go on with the next
  // face.
  ENTITY_LIST made;
  beginAcisProgressPolling(false);
  outcome r = api_face_nu_nv_isolines(nu, nv, face, transf(), &made);
  endAcisProgressPolling();
  if (userBreak(r)) {
    for (int i = 0; i < made.count(); ++i) api_del_entity(made[i]);
    return false;
  }
  if (!modelerReportOutcome(r, modelerMessageText(modlmsg::kIsolinesFailed).c_str(), true, u"bodygra.cpp", 1423)) {
    for (int i = 0; i < made.count(); ++i) api_del_entity(made[i]);
    return true;
  }
  list.addEntityList(made, deviation, colour, marker, draw, nullptr, false, primitive);
  return true;
}

// The knot lines of the body's spline faces: the face's lines at each u
// knot and each v knot (one period of a periodic direction), each face's
// lines one entity list with the face's marker. Every knot counts towards
// the graph's iso-line count, whether or not lines came of it.
void addKnotIsolines(BodyGraphRep& graph, BODY* body, const OvGiWorldDraw* draw, double deviation,
                     const OvCmEntityColor& colour, uint32_t primitive) {
  FaceIterator faces(body);
  int number = 0;
  while (FACE* face = faces.nextFace()) {
    // Counted before faces without knots are skipped, so the marker index matches the one the
    // other iso-lines and the silhouettes use for the same face.
    ++number;
    if (draw->regenAbort()) break;
    // Faces that are not spline faces (or have no B-spline data) have no knots.
    bs3_surface data = faceSplineSurface(face);
    if (!data) continue;
    const OvCmEntityColor faceCol = faceColour(face, colour);
    ENTITY_LIST lines;
    // Both directions go into one entity list, so a face's knot lines share one marker. A face
    // with 4 u knots and 3 v knots adds 7 to the count.
    for (const bool inU : {true, false}) {
      OvGeKnotVector knots(OvGeKnotVector::globalKnotTolerance);
      (inU ? getNurbsSurfaceKnotsU : getNurbsSurfaceKnotsV)(data, knots, true);
      for (int i = 0; i < knots.length(); ++i) {
        OvArray<void*> curves;
        const Vorn::ErrorStatus es = inU ? modelerSurfaceGetIsolineAtU(face, knots[i], curves)
                                         : modelerSurfaceGetIsolineAtV(face, knots[i], curves);
        if (es == Vorn::eOK)
          for (int k = 0; k < curves.length(); ++k) lines.add(static_cast<ENTITY*>(curves[k]));
        ++graph.isolineCount;
      }
    }
    graph.isolines.addEntityList(lines, deviation, faceCol, SolidGsMarker::indexToFaceMarker(number, primitive), draw,
                                 nullptr, false, primitive);
  }
}

// Faceting for shaded display (steps of the facet check).
void updateFacets(BodyGraphRep& graph, BODY* body, double facetDeviation, OvDbDatabase* database) {
  const double aspect = hostFacetRatio() != 0 ? 4.0 : 0.0;
  // The graph records a deviation but the body has no facets left, so the record is reset before
  // it is compared below.
  if (graph.facetDeviation > 0 && !graph.keepFacets && !IsFacetted(body)) graph.resetFacets();
  // Facets within 20 percent of the wanted deviation are kept: going from 0.10 to 0.12 changes
  // nothing, going to 0.13 facets again. An aspect change between 0 and 4 always counts, because
  // equalWithin compares a zero absolutely.
  const bool facet = graph.keepFacets || !equalWithin(facetDeviation, graph.facetDeviation, 0.2) ||
                     !equalWithin(aspect, graph.facetAspect, 0.2);
  if (facet) {
    // With facets to keep and a recorded deviation, only the unfaceted parts are done. The
    // recorded deviation and aspect are then left alone and used again below, so the new facets
    // are made with the same settings as the old.
    const bool onlyUnfaceted = graph.keepFacets && graph.facetDeviation > 0;
    if (!onlyUnfaceted) {
      graph.facetDeviation = facetDeviation;
      graph.facetAspect = aspect;
      OvDbDatabase* working = workingOr(database);
      graph.facetResolution = working ? working->facetres() : -1.0;
    }
    // The request to keep facets serves one update; the next one goes by the comparison above
    // again.
    graph.keepFacets = 0;
    OvMeshMgr manager;
    kernel_frame(bb_none, [&] {
      api_set_mesh_manager(&manager);
      REFINEMENT* refinement = nullptr;
      VERTEX_TEMPLATE* tmpl = nullptr;
      // A refinement or template already attached to the body is used again; new ones are made
      // only where none is found.
      api_get_body_refinement(body, refinement);
      api_get_body_vertex_template(body, tmpl);
      if (!refinement) refinement = new REFINEMENT;
      refinement->set_flatness(0.0);
      refinement->set_mode(1);
      refinement->set_normal_tol(30.0);
      refinement->set_max_grid_lines(3000);
      const bool logging = application_logging_on() != 0;
      api_logging(true);
      api_set_default_refinement(refinement);
      api_logging(logging);
      refinement->set_aspect_ratio(static_cast<float>(graph.facetAspect));
      refinement->set_surface_deviation(static_cast<double>(static_cast<float>(graph.facetDeviation)));
      if (!tmpl) {
        const int tokens[3] = {0, 1, kNodeDataToken};
        api_create_vertex_template(3, tokens, tmpl);
        const bool was = application_logging_on() != 0;
        api_logging(true);
        api_set_default_vertex_template(tmpl);
        api_logging(was);
      }
      // This leaves only the lambda, so the mesh manager and the kernel defaults are still reset
      // afterwards. A body without lumps gets no facets.
      if (!body->lump()) return;
      api_set_body_vertex_template(body, tmpl, true);
      api_set_body_refinement(body, refinement, true);
      outcome r;
      if (onlyUnfaceted) {
        beginAcisProgressPolling(true);
        r = api_facet_unfaceted_entity(body);
      } else {
        // A full faceting drops the old facets first; the branch above must not, since they are
        // what it keeps.
        api_delete_body_facets(body);
        beginAcisProgressPolling(true);
        r = api_facet_entity(body);
      }
      endAcisProgressPolling();
      // The new deviation was recorded before the faceting ran, so a failure has to reset the
      // graph instead of leaving it to describe facets that were not made.
      if (!modelerReportOutcome(r, modelerMessageText(modlmsg::kFacetingFailed).c_str(), true, u"bodygra.cpp", 1739))
        graph.resetFacets();
    });
    // The manager leaves the kernel before it goes.
    api_set_mesh_manager(nullptr);
  }
  // Done even when nothing was faceted, so neither default set during the faceting outlives this
  // call.
  api_set_default_refinement(nullptr);
  api_set_default_vertex_template(nullptr);
}
}  // namespace

bool equalWithin(double a, double b, double t) {
  if ((a > 0 && b > 0) || (a < 0 && b < 0)) return std::fabs(a - b) < t * std::max(1e-9, std::fabs(a + b) / 2);
  return std::fabs(a - b) < 1e-9;
}

void modelerEnableQVXOptimizations() { gQvx = true; }
bool qvxOptimizations() { return gQvx; }

void faceIsolineCounts(FACE* face, int n, int& nu, int& nv) {
  SURFACE* s = face ? face->geometry() : nullptr;
  if (!s) return;
  const int kind = s->identity(2);
  if (kind == PLANE_TYPE) {
    nu = nv = 0;
  } else if (kind == CONE_TYPE) {
    nu = n;
    nv = 0;
  } else if (kind == SPHERE_TYPE) {
    nu = n;
    // Integer arithmetic, then made odd: n 8 gives 6 and so 7, n 4 gives 3. Even n 0 yields one v
    // line.
    nv = 3 * n / 4;
    if (nv % 2 == 0) ++nv;
  } else if (kind == TORUS_TYPE) {
    nu = nv = n;
  } else if (!face->loop() || !face->loop()->start()) {
    // A face of another surface kind without boundary edges gets the full count in both
    // directions.
    nu = nv = n;
  } else if (n > 4) {
    // A bounded face of another kind gets lines only above 4: n 6 gives 2 each way, n 4 none.
    nu = nv = n - 4;
  } else {
    nu = nv = 0;
  }
}

// Works in the order face edges, wire edges, iso-lines, facets, and looks for an abort between the
// stages, so an aborted draw keeps the lists finished so far. Wire edge markers continue after the
// face edges, so these two stages cannot change places.
void updateWorldGraphics(BodyGraphRep& graph, BODY* body, OvGiWorldDraw* draw, bool edgesOnly,
                         const OvCmEntityColor& colour, uint32_t primitive, OvDbDatabase* database) {
  if (!body || !draw || draw->regenAbort()) return;
  // The centre is kept once computed. Whoever changes the body's shape must clear centreValid, or
  // deviations are still asked for at the old centre.
  if (!graph.centreValid) {
    OvDbExtents extents;
    modelerGetBodyExtents(body, extents);
    const OvGePoint3d& lo = extents.minPoint();
    const OvGePoint3d& hi = extents.maxPoint();
    graph.centre = position(lo.x + 0.5 * (hi.x - lo.x), lo.y + 0.5 * (hi.y - lo.y), lo.z + 0.5 * (hi.z - lo.z));
    graph.centreValid = 1;
  }
  // This changes the database's own setting, not a local copy.
  if (database && database->facetres() == 0.0) database->setFacetres(0.5);
  const OvGePoint3d centre(graph.centre.x(), graph.centre.y(), graph.centre.z());
  double curveDeviation = draw->deviation(kOvGiMaxDevForCurve, centre);
  double facetDeviation = draw->deviation(kOvGiMaxDevForFacet, centre);
  const int n = static_cast<int>(draw->numberOfIsolines());
  const double r = get_resabs();
  // Floors tied to the kernel's resolution: for a resabs of 1e-6, facets get no finer than 1e-3
  // and curves no finer than 1e-5.
  facetDeviation = std::max(facetDeviation, 1000 * r);
  curveDeviation = std::max(curveDeviation, 10 * r);
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  // A facetres of 0.5 makes the deviation five times as large. The factor is above 1 here, so the
  // floor set before still holds.
  if (services && services->vornInternalFacetScaling() && database && database->facetres() > 0.1)
    facetDeviation *= database->facetres() / 0.1;
  if (draw->regenAbort()) return;

  const int type = draw->regenType();
  // Types 3 and 4 are the shaded ones; they leave the face edges as they were unless edges alone
  // are wanted. Wire edges are updated for any type.
  if (edgesOnly || (type != 3 && type != 4)) {
    Darray edges;
    getAllBodyFaceEdges(body, edges, 0);
    updateEdgeList(graph.faceEdges, edges, curveDeviation, colour, SolidGsMarker::indexToEdgeMarker(1, primitive), draw,
                   primitive);
  }
  if (draw->regenAbort()) return;
  {
    Darray edges;
    getAllWireEdges(body, edges, 0);
    // With 12 face edges the wire edges start at index 13, which keeps the two sets of markers
    // apart.
    updateEdgeList(graph.wireEdges, edges, curveDeviation, colour,
                   SolidGsMarker::indexToEdgeMarker(static_cast<uint64_t>(graph.faceEdges.count()) + 1, primitive),
                   draw, primitive);
  }
  if (draw->regenAbort()) return;
  if (type < 2 || type > 6) return;

  if (type == 2 || type == 5 || type == 6) {
    const double isoDeviation = 1.5 * curveDeviation;
    bool rebuild = false;
    // Knot lines are built anew on each such draw. The checks further down, which try to keep the
    // existing lines, apply only to wireframe type 0.
    if (graph.wireframeType == 1) {
      graph.isolineCount = 0;
      graph.isolines.clear(1);
      addKnotIsolines(graph, body, draw, isoDeviation, colour, primitive);
      if (draw->regenAbort()) {
        graph.isolines.clear(0);
        return;
      }
    } else if (graph.wireframeType != 0) {
      graph.isolineCount = 0;
      graph.isolines.clear(0);
    } else if (!graph.isolines.valid) {
      rebuild = true;
    } else if (!graph.isolineOverride && n == 0) {
      // The draw asks for no lines, but the existing ones go only when the database's own setting
      // is 0 too.
      if (database && database->isolines() == 0) graph.isolines.clear(1);
    } else if (graph.isolineOverride && graph.overrideU == 0 && graph.overrideV == 0) {
      graph.isolines.clear(1);
    } else if (!graph.isolineOverride && n != graph.isolineCount) {
      // The count the lines were made for differs from the one asked for now, say 4 against 8, so
      // new lines are needed and not just new points.
      rebuild = true;
    } else if (!equalWithin(graph.isolines.deviation, isoDeviation, 0.3)) {
      // Iso-lines own their edges, so no edge array is needed. The tolerance is wider than for
      // edges, 30 percent against 20.
      Darray none;
      graph.isolines.setDeviation(none, isoDeviation);
    }
    if (rebuild) {
      // An override of 3 in u and 2 in v is recorded as 5. That sum is not used to place lines;
      // the loop takes the two override counts directly.
      graph.isolineCount = graph.isolineOverride ? graph.overrideU + graph.overrideV : n;
      graph.isolines.clear(1);
      FaceIterator faces(body);
      int number = 0;
      while (FACE* face = faces.nextFace()) {
        ++number;
        if (draw->regenAbort()) break;
        // The zeros matter: faceIsolineCounts leaves them for a face without a surface, which is
        // then skipped.
        int nu = 0, nv = 0;
        if (graph.isolineOverride) {
          nu = graph.overrideU;
          nv = graph.overrideV;
        } else {
          faceIsolineCounts(face, graph.isolineCount, nu, nv);
        }
        if (nu == 0 && nv == 0) continue;
        if (!addFaceIsolines(graph.isolines, face, nu, nv, isoDeviation, faceColour(face, colour),
                             SolidGsMarker::indexToFaceMarker(number, primitive), draw, primitive)) {
          // After a user break the lines of earlier faces go as well, so no half-built set is
          // displayed.
          graph.isolines.clear(0);
          break;
        }
      }
      if (draw->regenAbort()) {
        graph.isolines.clear(0);
        return;
      }
    }
  }

  OvDbDatabase* silhouetteDb = workingOr(database);
  const bool shaded = type == 3 || type == 4;
  // Lets an unshaded draw facet the body too, when the switch and the silhouette display are on
  // and facetres differs from the value recorded at the last full faceting.
  const bool qvxFacets = gQvx && silhouetteDb && silhouetteDb->dispSilh() && database &&
                         database->facetres() != graph.facetResolution;
  if (!shaded && !qvxFacets) return;
  updateFacets(graph, body, facetDeviation, database);
}
