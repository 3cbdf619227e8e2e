// Booleans of bodies and regions in place (the result replaces the second
// body, the first is consumed), wire union, imprinting and shape identity.
#pragma once

#include "host/errorstatus.h"
#include "host/ovdb.h"
#include "kernel/outcome.h"

class BODY;

// 0 union, 1 intersection, 2 subtraction (second minus first). When either
// body is null nothing is computed and the null-operand rules apply.
Vorn::ErrorStatus modelerBoolOperBodies(OvDb::BoolOperType op, BODY*& first, BODY*& second);
// The same for two coplanar regions; regions facing opposite ways are
// aligned by reversing the first; regions in different planes give
// eNonCoplanarGeometry.
Vorn::ErrorStatus modelerBoolOperRegions(OvDb::BoolOperType op, BODY*& first, BODY*& second);
// Unites two wire bodies into second; first is consumed.
Vorn::ErrorStatus modelerUniteWires(BODY* first, BODY* second);
// Imprints second on first (the curves where they meet become edges of
// first); the new edges are marked not to be merged. Both bodies stay.
Vorn::ErrorStatus modelerImprintBody(BODY* first, BODY* second);
// True when the bodies have the same shape: by checksum, or by both
// differences of copies being empty.
bool modelerAreBodiesIdentical(const BODY* first, const BODY* second, bool byChecksum);
// The kernel boolean of first and second (0 union, 1 intersection, 2
// subtraction), in place in second, polled on the host's main thread;
// nothing is reported.
outcome doBoolean(BODY* first, BODY* second, int op);
