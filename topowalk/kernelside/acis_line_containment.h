// Line containment: the kernel ray of a host line, segment or ray, the
// kernel's ray tests by entity kind, the hit list cleaned (coincident hits
// thinned, start and end hits of segments and rays) and the hit objects.
#pragma once

#include "kernel/geometry.h"

class BODY;
class EDGE;
class ENTITY;
class FACE;
class OvBrBrepData;
class OvBrHit;
class OvGeLinearEnt3d;
class box;
class hit;
class ray;

namespace topowalk {

// The hits of the line (body coordinates) on the record's entity, in order
// along it: hitsFound and a new array of that many hits (the caller's;
// those made before a failure stay in it).
int acisLineContainment(OvBrBrepData* brepData, int level, const OvGeLinearEnt3d& line, unsigned long hitsWanted,
                        unsigned long& hitsFound, OvBrHit*& hits);

// The kernel ray of the line: for an unbounded line rooted where it enters
// the entity's box; 32767 or more hits wanted asks for all (0). No ray (a
// line without direction): 5.
int acisMakeRay(ENTITY* entity, const OvGeLinearEnt3d& line, unsigned long hitsWanted, ray*& made);
position acisRayPoint(const ray& r, double t);
double acisRayParam(const ray& r, const position& p);
box acisGrowBox(const box& b, double by);

// The ray tests that run inside a kernel call block (they raise).
hit* acisRayEdge(const ray& r, EDGE* edge);
// Handles a ray lying in the plane of a planar face that it meets: the hits
// on the face's vertices and edges are merged into list. False when the
// face or the ray is not of that kind.
bool acisRayPlanarFace(const ray& r, FACE* face, hit*& list);
hit* acisRayCurveEdge(const ray& r, EDGE* edge);

// List cleaning; each recounts the list into the ray.
void acisThinHits(ray& r, hit*& list);
int acisAddStartHit(ray& r, hit*& list, ENTITY* queried, const position& start);
int acisAddEndHit(ray& r, hit*& list, ENTITY* queried, const position& end);
void acisCutHitsAfter(ray& r, hit*& list, const position& end, double t);
// True when of two hits at one place the later (entity later) goes, else
// the earlier: the lower dimension stays; of the same dimension the
// earlier, except of two bodies.
bool acisKeepsNext(ENTITY* later, ENTITY* earlier);

// The entity holding the line between the hit and the next one (null when
// none does).
ENTITY* acisSegmentEntity(ENTITY* queried, const ray& r, const hit* h, const hit* next);
ENTITY* acisCommonOwner(ENTITY* a, ENTITY* b);
bool acisIsAbove(ENTITY* a, ENTITY* b);

// The hit objects of the cleaned list.
int acisHitsToOvBrHits(OvBrBrepData* brepData, int level, const OvGeLinearEnt3d& line, ray& r, hit*& list,
                       unsigned long& hitsFound, OvBrHit*& hits);

}  // namespace topowalk
