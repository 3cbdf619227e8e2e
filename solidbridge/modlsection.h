// Sections of bodies, checksum texts and the comparison of a body with a
// stored checksum, and the kernel's consistency check of an entity.
#pragma once

#include "host/errorstatus.h"
#include "host/solidbridgetypes.h"

class BODY;
class ENTITY;

// The section graph of second by first as a wire body (null when they do
// not meet). A nonzero normal (three doubles) is first's plane normal, for a
// planar sheet; a zero one slices by a body.
Vorn::ErrorStatus modelerSectionBody(BODY* first, BODY* second, double* normal, BODY*& section);
// The body's checksum text, the caller's (free); false, checksum untouched,
// for a null body.
bool modelerGetChecksum(const BODY* body, char*& checksum);
// Compares the body with a stored checksum; false when the body's own
// checksum could not be made.
bool modelerDiffBody(const BODY* body, const char* checksum, SolidbridgeBodyDiff& difference);
// eInvalidInput when the kernel finds problems, eOK when none.
Vorn::ErrorStatus modelerCheckEntity(ENTITY* entity);
