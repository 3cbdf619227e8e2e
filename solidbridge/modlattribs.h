// The host's attribute operations on one face or edge of a body, or on a
// whole body (every face and, for colour, every edge): colour, material,
// texture mapper and visual style. Changes run in one kernel call frame, so
// each is one undoable transaction.
#pragma once

#include "host/cmcolor.h"
#include "host/dbhandle.h"
#include "host/dbid.h"
#include "host/errorstatus.h"
#include "host/gimapper.h"

class BODY;
class ENTITY;

// Colour: a "truecolor" attribute, when present, is the entity's colour;
// else its "color" index.
Vorn::ErrorStatus setColor(ENTITY* entity, const OvCmColor& color, int overwrite);
Vorn::ErrorStatus removeColor(ENTITY* entity);
int hasColor(ENTITY* entity);
Vorn::ErrorStatus getColor(ENTITY* entity, OvCmColor& color);
// The display code's reading of the colour: 150 (out unchanged) when none.
Vorn::ErrorStatus getEntityColor(ENTITY* entity, OvCmEntityColor& color);
Vorn::ErrorStatus addColor(BODY* body, const OvCmColor& color, const OvCmColor& other);
Vorn::ErrorStatus roundTripColor(ENTITY* entity);

Vorn::ErrorStatus setMaterial(ENTITY* entity, const OvDbHandle& handle, int overwrite);
Vorn::ErrorStatus getMaterial(ENTITY* entity, OvDbHandle& handle);
Vorn::ErrorStatus removeMaterial(ENTITY* entity);
int hasMaterial(ENTITY* entity);
Vorn::ErrorStatus addMaterial(BODY* body, OvDbObjectId material, OvDbObjectId other);

Vorn::ErrorStatus setMaterialMapper(ENTITY* entity, const OvGiMapper& mapper, int overwrite);
Vorn::ErrorStatus getMaterialMapper(ENTITY* entity, OvGiMapper& mapper);
Vorn::ErrorStatus removeMaterialMapper(ENTITY* entity);
int hasMaterialMapper(ENTITY* entity);
Vorn::ErrorStatus addMaterialMapper(BODY* body, const OvGiMapper& mapper, const OvGiMapper& other);

Vorn::ErrorStatus setVisualStyle(ENTITY* entity, const OvDbHandle& handle, int overwrite);
Vorn::ErrorStatus getVisualStyle(ENTITY* entity, OvDbHandle& handle);
Vorn::ErrorStatus removeVisualStyle(ENTITY* entity);
int hasVisualStyle(ENTITY* entity);
Vorn::ErrorStatus addVisualStyle(BODY* body, OvDbObjectId style, OvDbObjectId other);
