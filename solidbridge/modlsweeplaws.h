// Rail laws of a sweep along a path: one rail-direction law per path edge
// (twist, banking or a reference direction), a law spreading a value along
// the path by arc length, and a second rail wire beside the path.
#pragma once

#include "host/errorstatus.h"
#include "host/gevector3d.h"
#include "host/ovarray.h"
#include "kernel/api.h"
#include "solidbridge/darray.h"

// A law of the edge parameter going from startValue at the path's start to
// endValue at its end in proportion to the length covered, the edge's share
// spread linearly over [startParam, endParam]. A zero total length or an
// empty parameter range gives the constant startValue.
law* makeLinearPathLaw(double startValue, double endValue, double totalLength, double lengthBefore, double edgeLength,
                       double startParam, double endParam);
// The rail direction along the edge: with bank the minimum-rotation frame
// from reference (twist not applied), else the unit vector across reference
// and the tangent, turned by the twist spread along the path. Null when an
// allocation failed or the edge has no curve.
law* makeRailLawForEdge(EDGE* edge, bool bank, const double reference[3], double twist, double lengthBefore,
                        double edgeLength, double totalLength);
// The path's wire edges in chain order into edges and one rail law each
// into laws (emptied first); the caller removes the laws. The collectors'
// failure as they give it; eGeneralModelingFailure for no edges, a path of
// zero length, an edge of no parameter range, or a law that could not be
// made (no law is kept and the edges' storage is released then).
Vorn::ErrorStatus makeRailLaws(BODY* path, bool bank, double twist, const OvGeVector3d& reference, OvArray<law*>& laws,
                               Darray& edges);
// A wire body beside the path: each edge offset along its rail law by a
// distance growing from distance to distance * scale along the path,
// approximated within resfit. Kernel failures are reported and give
// eGeneralModelingFailure, as do fewer edges than laws; the caller deletes a
// non-null railWire always.
Vorn::ErrorStatus makeRailWire(double scale, double distance, const OvArray<law*>& laws, const Darray& edges,
                               BODY*& railWire);
