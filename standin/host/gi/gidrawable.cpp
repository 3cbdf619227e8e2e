/*
 * Supplies the defaults a drawable gets when it overrides nothing, namely a null id, no
 * persistence and no drawing or attributes, and defines the interfaces' destructors.
 */
#include "host/gidrawable.h"

#include "host/gidraw.h"
#include "host/gigeometry.h"
#include "host/gitraits.h"
#include "standin/host/db/dbclass.h"

STANDIN_DB_NO_CONS_MEMBERS(OvGiDrawable, OvRxObject)

OvGiDrawable::~OvGiDrawable() = default;

OvDbObjectId OvGiDrawable::id() const { return OvDbObjectId::kNull; }

bool OvGiDrawable::isPersistent() const { return false; }

// True means the world draw was enough. GiRecorder::draw goes on to the viewport draw when
// worldDraw answers false.
bool OvGiDrawable::subWorldDraw(OvGiWorldDraw*) { return true; }

void OvGiDrawable::subViewportDraw(OvGiViewportDraw*) {}

uint32_t OvGiDrawable::subSetAttributes(OvGiDrawableTraits*) { return 0; }

// The interfaces' destructors, out of line.
OvGiGeometry::~OvGiGeometry() = default;
OvGiWorldGeometry::~OvGiWorldGeometry() = default;
OvGiViewportGeometry::~OvGiViewportGeometry() = default;
OvGiSubEntityTraits::~OvGiSubEntityTraits() = default;
OvGiDrawableTraits::~OvGiDrawableTraits() = default;
OvGiDrawableTraits2::~OvGiDrawableTraits2() = default;
OvGiContext::~OvGiContext() = default;
OvGiCommonDraw::~OvGiCommonDraw() = default;
OvGiWorldDraw::~OvGiWorldDraw() = default;
OvGiViewport::~OvGiViewport() = default;
OvGiViewportDraw::~OvGiViewportDraw() = default;
