// Bringing a body's display graph up to date: for a world draw (edge and
// iso-line lists, facets for shaded display) and for a viewport draw (that
// viewport's silhouettes).
#pragma once

#include <cstdint>

#include "host/cmcolor.h"
#include "host/gepoint3d.h"

class BODY;
class FACE;
class OvDbDatabase;
class OvGiViewportDraw;
class OvGiWorldDraw;
class BodyGraphRep;
struct BodyGraphList;
struct BodyGraphViewCache;

// The update for a world draw; nothing for a null body.
void updateWorldGraphics(BodyGraphRep& graph, BODY* body, OvGiWorldDraw* draw, bool edgesOnly,
                         const OvCmEntityColor& colour, uint32_t primitive, OvDbDatabase* database);
// Turns the QVX switch on for good.
void modelerEnableQVXOptimizations();
bool qvxOptimizations();
// The face's iso-line counts in u and v from the graph's count n; a face
// without a surface leaves them as they are.
void faceIsolineCounts(FACE* face, int n, int& nu, int& nv);
// a and b equal within the relative tolerance t (same sign), else within 1e-9.
bool equalWithin(double a, double b, double t);

// The silhouettes of the viewport the draw draws into, brought up to date.
void updateViewportGraphics(BodyGraphRep& graph, BODY* body, OvGiViewportDraw* draw, const OvCmEntityColor& colour,
                            uint32_t primitive);
// The list of the most recently used cache; an empty list without caches.
const BodyGraphList& currentSilhouettes(const BodyGraphRep& graph);
void computeSilhouettes(BodyGraphViewCache& cache, BODY* body, OvGiViewportDraw* draw, const OvCmEntityColor& colour,
                        const OvGePoint3d& centre, uint32_t primitive);
