// Copies and moves of the kernel entities the host's entities own. A failed
// kernel outcome is reported (flag true, source "modlintf.cpp") and gives
// eGeneralModelingFailure; copies handed out are the caller's.
#pragma once

#include "host/errorstatus.h"
#include "host/gepoint3d.h"

class BODY;
class BodyGraphRep;
class ENTITY;
class OvGeMatrix3d;
class VERTEX;

// copy is null first, and stays null for a null entity (eOK) or a failure.
Vorn::ErrorStatus modelerCopyEntity(ENTITY* entity, ENTITY*& copy);
Vorn::ErrorStatus modelerDeepCopyEntity(ENTITY* entity, ENTITY*& copy);
// A copy of an edge moved by the matrix; every failure, a refused matrix or
// another kind of entity included, gives eGeneralModelingFailure.
Vorn::ErrorStatus modeler_copy_single_ent(ENTITY* entity, ENTITY*& copy, const OvGeMatrix3d& matrix);
// Moves the body's geometry by the matrix (no body transform is left).
// eCannotScaleNonUniformly, with the body unchanged, for a refused matrix.
Vorn::ErrorStatus modelerTransformBody(BODY* body, const OvGeMatrix3d& matrix);
// Makes the cached display graph follow the matrix; eGeneralModelingFailure
// for a refused matrix.
Vorn::ErrorStatus modelerTransformBodyGraphRep(BodyGraphRep& graph, const OvGeMatrix3d& matrix, int keep);
// Applies the frame at origin with the given x and y axes (three doubles
// each, normalised here); the kernel's result is not looked at.
void modelerApplyMatrix(BODY* body, double* xAxis, double* yAxis, double* origin);
// The vertex's position; the origin for null.
OvGePoint3d modelerGetVertexCoordinates(const VERTEX* vertex);
