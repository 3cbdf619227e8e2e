// Drawing bodies: the cached edge, iso-line and silhouette lists, the face
// shells (plain or coloured for surface analysis) and the vertex markers,
// every primitive carrying its selection marker.
#include "solidbridge/bodydraw.h"

#include <vector>

#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "host/gidraw.h"
#include "host/gigeometry.h"
#include "host/gimapper.h"
#include "host/gitraits.h"
#include "host/perflog.h"
#include "host/rxvariables.h"
#include "kernel/topology.h"
#include "solidbridge/bodygra.h"
#include "solidbridge/bodygra_update.h"
#include "solidbridge/bodysubentids.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/facetfce.h"
#include "solidbridge/facetfce_analysis.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/matrixtransf.h"
#include "solidbridge/modlattribs.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/solidgsmarker.h"

namespace {

// Process-wide switch read by modelerWorldDrawBody and modelerWorldDrawEdges just before their
// last step. False, the starting value, lets the markers be drawn; the viewport draw does not look
// at it.
bool gNoVertexMarkers = false;

// Marker and colour go onto the traits before the geometry call, because the primitive is drawn
// with whatever the traits hold at that moment. They are not put back, so code that draws after a
// list has to set its own.
void drawPrimitive(const BodyGraphPrimitive& p, OvGiCommonDraw& draw) {
  OvGiSubEntityTraits& traits = draw.subEntityTraits();
  traits.setSelectionMarker(static_cast<int64_t>(p.marker));
  traits.setTrueColor(p.color);
  OvGiGeometry* geometry = draw.rawGeometry();
  if (!geometry) return;
  switch (p.kind) {
    case BodyGraphPrimitive::kLine:
    case BodyGraphPrimitive::kPolyline:
      // Lines and polylines share one path. A primitive whose approximation left no points, or
      // just one, draws nothing.
      if (p.pointCount >= 2) geometry->polyline(p.pointCount, p.points, nullptr, -1);
      break;
    case BodyGraphPrimitive::kCircle:
      if (p.pointCount >= 3) {
        // The circle stands for an edge, so filling is turned off around the call and the former
        // fill type put back; otherwise a fill type left on the traits could turn it into a disc.
        const OvGiFillType fill = traits.fillType();
        traits.setFillType(kOvGiFillNever);
        geometry->circle(p.points[0], p.points[1], p.points[2]);
        traits.setFillType(fill);
      }
      break;
    case BodyGraphPrimitive::kArc:
      if (p.pointCount >= 3) geometry->circularArc(p.points[0], p.points[1], p.points[2], kOvGiArcSimple);
      break;
    default:
      break;
  }
}

void drawList(const BodyGraphList& list, OvGiCommonDraw& draw) {
  for (int i = 0; i < list.count(); ++i) {
    // Asked before each primitive, so a long list stops soon after the host wants to abort. Null
    // entries are skipped.
    if (draw.regenAbort()) return;
    if (const BodyGraphPrimitive* p = list.at(i)) drawPrimitive(*p, draw);
  }
}

// Collects the vertices into two parallel arrays and sends them in one polypoint call, so entry n
// of markers belongs to entry n of points.
void drawVertexMarkers(OvGiWorldDraw& draw, BodySubentIds& ids, const OvCmEntityColor& colour, uint32_t primitive) {
  OvGiSubEntityTraits& traits = draw.subEntityTraits();
  traits.setTrueColor(colour);
  // Remembered so that both ways out below can put the traits back as they were found.
  const bool selectionGeom = traits.selectionGeom();
  traits.setSelectionGeom(true);
  std::vector<OvGePoint3d> points;
  std::vector<int64_t> markers;
  // Vertex numbers start at 1 and the first null pointer ends the walk. A vertex without geometry
  // is passed over but keeps its number: if vertex 2 of three has none, the markers made are those
  // of 1 and 3.
  for (int i = 1;; ++i) {
    auto* v = static_cast<VERTEX*>(ids.subentPtr(OvDbSubentId(OvDb::kVertexSubentType, i)));
    if (!v) break;
    if (!v->geometry()) continue;
    const position& p = v->geometry()->coords();
    points.emplace_back(p.x(), p.y(), p.z());
    markers.push_back(static_cast<int64_t>(SolidGsMarker::indexToVertexMarker(i, primitive)));
  }
  if (points.empty()) {
    traits.setSelectionGeom(selectionGeom);
    return;
  }
  if (const OvRxVariable* grip = OvRxVariablesDictionary::get()->getVariable(u"GRIPSIZE"))
    if (auto* traits2 = dynamic_cast<OvGiDrawableTraits2*>(&traits)) {
      ovresbuf value{};
      // Scales the grip size by about the square root of 2 and rounds to the nearest whole number:
      // 5 gives 7.07 + 0.5, cut to 7, and 10 gives 14.14 + 0.5, cut to 14. Without the variable or
      // the extended traits the points are drawn all the same.
      if (grip->getValue(value) == Vorn::eOK)
        traits2->setHighlightProperty(0, static_cast<int>(static_cast<float>(value.resval.rint) * 1.414f + 0.5f));
    }
  if (OvGiGeometry* geometry = draw.rawGeometry())
    geometry->polypoint(static_cast<uint32_t>(points.size()), points.data(), nullptr, markers.data());
  traits.setSelectionGeom(selectionGeom);
}

// Draws the control polygon of a spline body, and only when the database asks for spline frames.
// Without a database nothing is drawn.
void drawSplineFrame(BODY* body, OvGiCommonDraw& draw, OvDbDatabase* database) {
  if (!database || !database->splframe() || !isSpline(body)) return;
  EDGE* edge = entityToEdge(body);
  const int count = edge ? modelerGetNumControlPoints(edge) : 0;
  // A count of zero or less gives an empty vector, and the loop below then does not run.
  std::vector<OvGePoint3d> points(count > 0 ? count : 0);
  for (int i = 0; i < count; ++i) modelerGetControlPoint(edge, i, points[i]);
  OvGiSubEntityTraits& traits = draw.subEntityTraits();
  const OvDbObjectId previous = traits.lineTypeId();
  const OvDbObjectId frame = database->splineFrameLinetype();
  // The line type is touched only when the database names one for frames and it differs from the
  // current one; the same flag decides whether it is put back.
  const bool change = !frame.isNull() && frame != previous;
  if (change) traits.setLineType(frame);
  if (OvGiGeometry* geometry = draw.rawGeometry(); geometry && count >= 2)
    geometry->polyline(static_cast<uint32_t>(count), points.data(), nullptr, -1);
  if (change) traits.setLineType(previous);
}

// A draw that asks for no iso-lines still gets them when the graph has its own override switched
// on and its list is not empty.
void drawIsolinesIfAsked(const BodyGraphRep& graph, OvGiWorldDraw& draw) {
  if (draw.numberOfIsolines() != 0 || (graph.isolineOverride && graph.isolines.entries.count() > 0))
    drawList(graph.isolines, draw);
}

struct ShellPerfLog {
  // Read once, when the object is made, so the start and end events stay paired even if the
  // setting changes in between.
  bool on = modlintf::perfLogSolids();
  ShellPerfLog() {
    if (on) PerfLog_WriteSolidShellEvent(true);
  }
  ~ShellPerfLog() {
    if (on) PerfLog_WriteSolidShellEvent(false);
  }
};

void drawShells(BODY* body, BodySubentIds& ids, const OvCmEntityColor& colour, const OvDbObjectId& material,
                OvGiWorldDraw& draw, uint32_t primitive, unsigned long analysisMode) {
  OvDbDatabase* database = nullptr;
  // The database is used to resolve face material handles. The material's own database comes
  // first, then the context's, then the working one; if none is found it stays null and the faces
  // keep the body's material.
  if (material.isValid())
    database = material.originalDatabase();
  else if (OvGiContext* context = draw.context(); context && context->database())
    database = context->database();
  else if (OvDbHostApplicationServices* services = ovdbHostApplicationServices())
    database = services->workingDatabase();
  const TRANSFORM* transform = body->transform();
  const OvGeMatrix3d matrix = transform ? transfToMatrix(transform->transform()) : OvGeMatrix3d();
  OvGiSubEntityTraits& traits = draw.subEntityTraits();
  const bool normals = draw.regenType() == kOvGiRenderCommand;
  FaceIterator faces(body);
  while (FACE* face = faces.nextFace()) {
    // Leaving here leaks nothing: the arrays of the previous face are already deleted and those of
    // this one not yet made.
    if (draw.regenAbort()) return;
    int vertexCount = 0, listSize = 0;
    OvGePoint3d* points = nullptr;
    int32_t* list = nullptr;
    OvGiVertexData* vertexData = nullptr;
    OvGiEdgeData* edgeData = nullptr;
    int32_t reserved[2] = {0, 0};
    // Both calls fill the same outputs, and the arrays they hand back belong to this loop, which
    // deletes them at its end.
    if (analysisMode != 0)
      getFaceAnalysisPolygons(face, static_cast<int>(analysisMode), normals, &ids, &colour, vertexCount, points,
                              listSize, list, vertexData, edgeData, reserved, primitive, database);
    else
      getFacePolygons(face, normals, &ids, &colour, vertexCount, points, listSize, list, vertexData, edgeData,
                      reserved, primitive, database);
    if (transform)
      for (int i = 0; i < vertexCount; ++i) points[i].transformBy(matrix);
    // Starts from the body's colour again for each face, so one face's colour does not carry over
    // to the next.
    OvCmEntityColor faceColour = colour;
    getEntityColor(face, faceColour);
    traits.setTrueColor(faceColour);
    OvDbObjectId faceMaterial = material;
    OvDbHandle handle;
    // The face must carry a material and its handle must resolve in the database; when either step
    // fails the body's material stands.
    if (database && hasMaterial(face) && getMaterial(face, handle) == Vorn::eOK) {
      OvDbObjectId found;
      if (database->getOvDbObjectId(found, false, handle, 0) == Vorn::eOK) faceMaterial = found;
    }
    if (!faceMaterial.isNull()) traits.setMaterial(faceMaterial);
    OvGiMapper mapper;
    const bool hasMapper = hasMaterialMapper(face) && getMaterialMapper(face, mapper) == Vorn::eOK;
    const OvGiMapper* previousMapper = hasMapper ? traits.mapper() : nullptr;
    OvGiMapper kept;
    // The old mapper is copied by value because the traits only lend a pointer, which may not stay
    // good once another mapper is set.
    if (previousMapper) kept = *previousMapper;
    if (hasMapper) traits.setMapper(&mapper);
    const int64_t faceIndex = ids.body() ? ids.subentId(face).index() : 0;
    traits.setSelectionMarker(static_cast<int64_t>(SolidGsMarker::indexToFaceMarker(faceIndex, primitive)));
    // A face without vertices skips the shell but still reaches the clean-up. The log object lives
    // in this block, so its two events enclose just the shell call.
    if (vertexCount > 0) {
      ShellPerfLog perfLog;
      if (OvGiGeometry* geometry = draw.rawGeometry())
        geometry->shell(static_cast<uint32_t>(vertexCount), points, static_cast<uint32_t>(listSize), list, edgeData,
                        nullptr, vertexData, nullptr, true);
    }
    if (hasMapper) traits.setMapper(previousMapper ? &kept : nullptr);
    delete[] points;
    delete[] list;
    if (vertexData) {
      // The inner arrays are deleted first, while the object can still give their addresses.
      delete[] vertexData->normals();
      delete[] vertexData->trueColors();
      delete vertexData;
    }
    if (edgeData) {
      delete[] edgeData->visibility();
      delete[] edgeData->selectionMarkers();
      delete[] edgeData->trueColors();
      delete edgeData;
    }
  }
}

// Leaves the ids alone for a null body or the one they already serve.
void switchBody(BodySubentIds& ids, BODY* body) {
  if (body && body != ids.body()) ids.switchBody(body);
}
}  // namespace

void modelerDisableVertexMarkers(bool off) { gNoVertexMarkers = off; }
bool modelerIsDisableVertexMarkers() { return gNoVertexMarkers; }

Vorn::ErrorStatus modelerWorldDrawBody(BODY* body, OvGiWorldDraw* draw, const OvCmEntityColor& colour,
                                       const OvDbObjectId& material, BodyGraphRep& graph, BodySubentIds& ids,
                                       bool drawBackfaces, unsigned long primitiveIndex, bool edgesOnly,
                                       unsigned long analysisMode, OvDbDatabase* database) {
  if (!draw) return Vorn::eOK;
  switchBody(ids, body);
  const uint32_t primitive = static_cast<uint32_t>(primitiveIndex);
  updateWorldGraphics(graph, body, draw, edgesOnly, colour, primitive, database);
  if (draw->regenAbort()) return Vorn::eOK;
  const int type = draw->regenType();
  // Types 2, 5 and 6 draw edges, wires, spline frame and iso-lines; 3 and 4 draw shells, or the
  // face edges with edgesOnly, and then the wires. Any other type gets just the vertex markers.
  if (type == 2 || type == 5 || type == 6) {
    drawList(graph.faceEdges, *draw);
    drawList(graph.wireEdges, *draw);
    drawSplineFrame(body, *draw, database);
    drawIsolinesIfAsked(graph, *draw);
  } else if (type == 3 || type == 4) {
    OvGiSubEntityTraits& traits = draw->subEntityTraits();
    const uint32_t flags = traits.drawFlags();
    if (drawBackfaces) traits.setDrawFlags(1);
    if (edgesOnly)
      drawList(graph.faceEdges, *draw);
    else if (body)
      drawShells(body, ids, colour, material, *draw, primitive, analysisMode);
    // The flags are put back before the wire edges, so these are drawn without the backface
    // setting.
    if (drawBackfaces) traits.setDrawFlags(flags);
    drawList(graph.wireEdges, *draw);
  }
  if (!gNoVertexMarkers) drawVertexMarkers(*draw, ids, colour, primitive);
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerWorldDrawEdges(BODY* body, OvGiWorldDraw* draw, const OvCmEntityColor& colour,
                                        BodyGraphRep& graph, BodySubentIds& ids, OvDbDatabase* database) {
  if (!draw) return Vorn::eOK;
  switchBody(ids, body);
  // Passes true for edges only and primitive index 0, and unlike modelerWorldDrawBody draws the
  // same lists whatever the regeneration type.
  updateWorldGraphics(graph, body, draw, true, colour, 0, database);
  if (draw->regenAbort()) return Vorn::eOK;
  drawList(graph.faceEdges, *draw);
  drawList(graph.wireEdges, *draw);
  drawSplineFrame(body, *draw, database);
  drawIsolinesIfAsked(graph, *draw);
  if (!gNoVertexMarkers) drawVertexMarkers(*draw, ids, colour, 0);
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerVportDrawBody(BODY* body, OvGiViewportDraw* draw, const OvCmEntityColor& colour,
                                       BodyGraphRep& graph, bool, unsigned long primitiveIndex, bool, OvDbDatabase*) {
  if (!draw || draw->regenType() != kOvGiStandardDisplay) return Vorn::eOK;
  updateViewportGraphics(graph, body, draw, colour, static_cast<uint32_t>(primitiveIndex));
  if (draw->regenAbort()) return Vorn::eOK;
  // The lookup takes only the graph and no viewport, so it has to follow the update for this same
  // viewport.
  drawList(currentSilhouettes(graph), *draw);
  return Vorn::eOK;
}
