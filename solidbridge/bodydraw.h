// Drawing a body through the host's graphics interface: the view-independent
// draw, the viewport draw that adds silhouettes and the edges-only draw, and
// the process-wide switch of the vertex markers.
#pragma once

#include "host/cmcolor.h"
#include "host/dbid.h"
#include "host/errorstatus.h"

class BODY;
class BodyGraphRep;
class BodySubentIds;
class OvDbDatabase;
class OvGiViewportDraw;
class OvGiWorldDraw;

// All three give 0.
Vorn::ErrorStatus modelerWorldDrawBody(BODY* body, OvGiWorldDraw* draw, const OvCmEntityColor& colour,
                                       const OvDbObjectId& material, BodyGraphRep& graph, BodySubentIds& ids,
                                       bool drawBackfaces, unsigned long primitiveIndex, bool edgesOnly,
                                       unsigned long analysisMode, OvDbDatabase* database);
Vorn::ErrorStatus modelerVportDrawBody(BODY* body, OvGiViewportDraw* draw, const OvCmEntityColor& colour,
                                       BodyGraphRep& graph, bool, unsigned long primitiveIndex, bool, OvDbDatabase*);
Vorn::ErrorStatus modelerWorldDrawEdges(BODY* body, OvGiWorldDraw* draw, const OvCmEntityColor& colour,
                                        BodyGraphRep& graph, BodySubentIds& ids, OvDbDatabase* database);
void modelerDisableVertexMarkers(bool off);
bool modelerIsDisableVertexMarkers();
