// OvGiDrawable: anything the graphics system can draw. worldDraw draws what
// does not depend on the view; it returns false when the drawable also needs
// viewportDraw for each viewport.
#pragma once

#include <cstdint>

#include "host/dbid.h"
#include "host/rxobject.h"

class OvGiDrawableTraits;
class OvGiViewportDraw;
class OvGiWorldDraw;

class OvGiDrawable : public OvRxObject {
  OVRX_DECLARE_MEMBERS(OvGiDrawable);

  ~OvGiDrawable() override;

  bool worldDraw(OvGiWorldDraw* worldDraw) { return subWorldDraw(worldDraw); }
  void viewportDraw(OvGiViewportDraw* viewportDraw) { subViewportDraw(viewportDraw); }
  // Sets the traits of the drawable as a whole; returns flags for the
  // graphics system (0 by default).
  uint32_t setAttributes(OvGiDrawableTraits* traits) { return subSetAttributes(traits); }
  // The id of a database-resident drawable; the null id otherwise.
  virtual OvDbObjectId id() const;
  virtual bool isPersistent() const;

 protected:
  OvGiDrawable() = default;
  virtual bool subWorldDraw(OvGiWorldDraw* worldDraw);
  virtual void subViewportDraw(OvGiViewportDraw* viewportDraw);
  virtual uint32_t subSetAttributes(OvGiDrawableTraits* traits);
};
