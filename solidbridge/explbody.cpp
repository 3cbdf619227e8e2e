// Body explode into sheets of single faces and wires of single edges.
#include "solidbridge/explbody.h"

#include "kernel/api.h"
#include "solidbridge/collectors.h"
#include "solidbridge/darray.h"
#include "solidbridge/facetfce.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlreport.h"

namespace {
// Takes a body apart by building new bodies from copies and leaving the source alone.
// modelerExplodeBody makes sheets from faces, or uncovers a copy of a lone face to get at its
// boundary, then turns the collected edges into wires. When uncovering fails in one of two known
// ways, explodeFaceEdgesToWires does the work from the edges' curves instead. Results gather in
// out, and both routes empty it again through deleteBodiesInDarray on failure.
constexpr WCHAR kSource[] = u"explbody.cpp";

bool reported(outcome& result, int line) { return modelerReportOutcome(result, nullptr, true, kSource, line); }

FACE* firstFace(BODY* body) {
  LUMP* l = body->lump();
  SHELL* s = l ? l->shell() : nullptr;
  return s ? s->first_face() : nullptr;
}

// Only these two error numbers lead to the curve route; any other uncover failure ends the
// explode.
bool uncoverFallsBack(const outcome& result) {
  return result.error_number() == get_kernel_tolmod_errmod().message_code(4) ||
         result.error_number() == get_constrct_ewire_errmod().message_code(5);
}
}  // namespace

void deleteBodiesInDarray(Darray& list) {
  const int n = list.length();
  for (int i = 0; i < n; ++i)
    if (list[i]) modelerDeleteEntity(static_cast<ENTITY*>(list[i]));
  list.clear();
}

// Each edge goes from curve copy to new edge to wire. The loop condition stops it at the first bad
// status, after the current curve copy has been destroyed.
Vorn::ErrorStatus explodeFaceEdgesToWires(BODY* body, Darray& out) {
  out.clear();
  Darray edges;
  Vorn::ErrorStatus status = getAllBodyFaceEdges(body, edges, 0);
  for (int i = 0; status == Vorn::eOK && i < edges.count(); ++i) {
    curve* copy = nullptr;
    outcome result = QVR_MAKE_CURVE::from_edge(static_cast<EDGE*>(edges[i]), false, copy);
    if (!reported(result, __LINE__)) {
      status = Vorn::eGeneralModelingFailure;
      break;
    }
    // An edge that yields no curve is skipped without error.
    if (!copy) continue;
    EDGE* edge = nullptr;
    result = QVR_CONSTRUCT::edge_from_curve(*copy, edge, nullptr, 0);
    if (!reported(result, __LINE__)) {
      status = Vorn::eGeneralModelingFailure;
    } else {
      BODY* wire = nullptr;
      result = QVR_CONSTRUCT::wire_from_edges(1, &edge, wire, false);
      if (!reported(result, __LINE__)) {
        // Until a wire exists the new edge has to be deleted by itself; afterwards deleting the
        // wire is enough.
        api_del_entity(edge);
        status = Vorn::eGeneralModelingFailure;
      } else if (out.append(wire) < 0) {
        api_del_entity(wire);
        status = Vorn::eOutOfMemory;
      }
    }
    curve_xs::destroy(copy);
  }
  if (status == Vorn::eOK) return out.count() > 0 ? Vorn::eOK : Vorn::eGeneralModelingFailure;
  deleteBodiesInDarray(out);
  return status;
}

// Unlike explodeFaceEdgesToWires, this can return eOK with out empty, as the number of results is
// not checked.
Vorn::ErrorStatus modelerExplodeBody(BODY* body, Darray& out) {
  out.clear();
  if (!body) return Vorn::eGeneralModelingFailure;
  BODY* working = nullptr;
  // A failure deletes what was made, the working sheet too.
  auto fail = [&] {
    deleteBodiesInDarray(out);
    if (working) api_del_entity(working);
    return Vorn::eGeneralModelingFailure;
  };

  if (!isSingleFace2(body)) {
    FaceIterator faces(body);
    for (FACE* f = faces.nextFace(); f; f = faces.nextFace()) {
      BODY* sheet = nullptr;
      outcome result = api_sheet_from_ff(1, &f, sheet);
      if (!reported(result, __LINE__)) return fail();
      if (out.append(sheet) < 0) {
        api_del_entity(sheet);
        return fail();
      }
    }
  } else {
    FACE* face = firstFace(body);
    outcome result = api_sheet_from_ff(1, &face, working);
    if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
    result = api_uncover_face(firstFace(working));
    // Tested before reported is called, so the two expected failures are not reported as errors.
    // The working sheet is of no more use and goes first.
    if (uncoverFallsBack(result)) {
      api_del_entity(working);
      return explodeFaceEdgesToWires(body, out);
    }
    if (!reported(result, __LINE__)) return fail();
  }

  Darray edges;
  getAllWireEdges(body, edges, 0);
  // The uncovered sheet's boundary joins the body's own wire edges in one list, so a single loop
  // serves both.
  if (working) getAllWireEdges(working, edges, 1);
  for (int i = 0; i < edges.count(); ++i) {
    auto* edge = static_cast<EDGE*>(edges[i]);
    // An edge without geometry is kept only when it starts and ends at the same vertex.
    if (!edge->geometry() && edge->start() != edge->end()) continue;
    EDGE* copy = nullptr;
    outcome result = api_edge(edge, copy);
    if (!reported(result, __LINE__)) return fail();
    BODY* wire = nullptr;
    result = api_make_ewire(1, &copy, wire, nullptr);
    if (!reported(result, __LINE__)) {
      api_del_entity(copy);
      return fail();
    }
    if (out.append(wire) < 0) {
      api_del_entity(wire);
      return fail();
    }
  }
  // The wires were built on copied edges, so the working sheet can go.
  if (working) api_del_entity(working);
  return Vorn::eOK;
}
