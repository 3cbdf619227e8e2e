// OvDbMatchProperties: the protocol extension through which the host copies
// properties from one entity onto another (the property painter). An entity
// class carries one as its extension under OvDbMatchProperties::desc(). The
// database attaches its own to OvDbEntity (colour and layer) and to OvDbHatch
// (the pattern, between hatches).
#pragma once

#include "host/rxobject.h"

class OvDbEntity;

class OvDbMatchProperties : public OvRxObject {
  OVRX_DECLARE_MEMBERS(OvDbMatchProperties);

  enum Flags : unsigned int {
    kColorFlag = 0x1,
    kLayerFlag = 0x2,
    kLtypeFlag = 0x4,
    kThicknessFlag = 0x8,
    kLtscaleFlag = 0x10,
    kTextFlag = 0x20,
    kDimensionFlag = 0x40,
    kHatchFlag = 0x80,
    kLweightFlag = 0x100,
    kPlotstylenameFlag = 0x200,
    kPolylineFlag = 0x400,
    kSetAllFlagsOn = 0x7FF,
  };

  ~OvDbMatchProperties() override;
  // Copies what flags select from source onto destination (open for write).
  virtual void copyProperties(OvDbEntity* source, OvDbEntity* destination, unsigned int flags) const = 0;

 protected:
  OvDbMatchProperties() = default;
};
