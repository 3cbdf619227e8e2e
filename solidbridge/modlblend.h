// Edge and vertex blends: smooth chains, the implicit blend marks and their
// fix, and the edge blend object with its previews.
#pragma once

#include "host/errorstatus.h"
#include "host/gechamferparam.h"
#include "host/ovarray.h"
#include "solidbridge/darray.h"

class BODY;
class EDGE;
class ENTITY;
class FACE;
class QVR_edge_blend;
class IOvDbAssocPersSubentManagerReevaluateCallback;

// Appends the smooth chain of the edge to chain, in the kernel's order.
Vorn::ErrorStatus modelerGetSmoothEdgeChain(const EDGE* edge, Darray& chain);
// Appends what a blend on the entity touches (polled).
Vorn::ErrorStatus modelerGetConnectedEntsForBlend(const ENTITY* entity, Darray& entities);
// 1 when every smooth chain of the edges lies within them, else 0.
int modelerValidEdgesForBlend(const Darray& edges);
double modelerResfit();

Vorn::ErrorStatus modelerSetEntityRounds(const Darray& entities, double radius, double a, double b);
Vorn::ErrorStatus modelerSetEdgeChamfer2(Darray& edges, Darray& baseFaces, double d1, double d2);
Vorn::ErrorStatus modelerSetEdgeChamfer(Darray& edges, FACE* baseFace, double d1, double d2);
Vorn::ErrorStatus modelerSetVertexBlendRounds(const Darray& edges, double radius, double value);
Vorn::ErrorStatus modelerPerformBlend(const Darray& blendEntities, const Darray& watched);
Vorn::ErrorStatus modelerPerformBlend2(const Darray& blendEntities, const Darray& watched,
                                       IOvDbAssocPersSubentManagerReevaluateCallback* callback);
Vorn::ErrorStatus modelerDeleteImplicitBlends(const Darray& entities);

Vorn::ErrorStatus modelerQvrFillet(BODY* body, QVR_edge_blend*& blend, OvArray<EDGE*>& edges,
                                   OvArray<double>& radii, OvArray<double>& second, OvArray<double>& third);
BODY* modelerQvrFilletPreview(BODY* body, QVR_edge_blend*& blend, OvArray<EDGE*>& edges, OvArray<double>& radii,
                              OvArray<double>& second, OvArray<double>& third);
Vorn::ErrorStatus modelerQvrChamfer(BODY* body, QVR_edge_blend*& blend, OvArray<OvGeChamferParam>& chamfers);
BODY* modelerQvrChamferPreview(BODY* body, QVR_edge_blend*& blend, OvArray<OvGeChamferParam>& chamfers);
void modelerDeleteQvrFillet(QVR_edge_blend* blend);
void modelerEnableHealing(bool on);
void modelerFilletWithQvr();
