// MPolygonMatchProp: the match-properties extension of OvDbMPolygon, through
// which the host's property painter copies fill properties onto a polygon.
#pragma once

#include "host/dbmatchprop.h"

class MPolygonMatchProp : public OvDbMatchProperties {
 public:
  ~MPolygonMatchProp() override;
  void copyProperties(OvDbEntity* source, OvDbEntity* destination, unsigned int flags) const override;
};
