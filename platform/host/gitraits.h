// OvGiSubEntityTraits: the attributes that the primitives drawn next take
// (colour, layer, line type, selection marker, fill ...). A drawable sets them
// before the primitives they apply to.
#pragma once

#include <cstdint>

#include "host/dbid.h"
#include "host/ovdb.h"

class OvCmEntityColor;
class OvCmTransparency;
class OvGiMapper;

enum OvGiFillType { kOvGiFillAlways = 1, kOvGiFillNever = 2 };

class OvGiSubEntityTraits {
 public:
  virtual ~OvGiSubEntityTraits();

  virtual void setColor(uint16_t colorIndex) = 0;
  virtual uint16_t color() const = 0;
  virtual void setTrueColor(const OvCmEntityColor& color) = 0;
  virtual OvCmEntityColor trueColor() const = 0;
  virtual void setLayer(const OvDbObjectId& layerId) = 0;
  virtual OvDbObjectId layerId() const = 0;
  virtual void setLineType(const OvDbObjectId& lineTypeId) = 0;
  virtual OvDbObjectId lineTypeId() const = 0;
  virtual void setSelectionMarker(int64_t marker) = 0;
  virtual void setFillType(OvGiFillType fillType) = 0;
  virtual OvGiFillType fillType() const = 0;
  virtual void setLineWeight(OvDb::LineWeight lineWeight) = 0;
  virtual OvDb::LineWeight lineWeight() const = 0;
  virtual void setLineTypeScale(double scale) = 0;
  virtual double lineTypeScale() const = 0;
  virtual void setThickness(double thickness) = 0;
  virtual double thickness() const = 0;
  virtual void setTransparency(const OvCmTransparency& transparency) = 0;
  virtual OvCmTransparency transparency() const = 0;
  virtual void setMaterial(const OvDbObjectId& materialId) = 0;
  virtual OvDbObjectId materialId() const = 0;
  // Null clears the mapper.
  virtual void setMapper(const OvGiMapper* mapper) = 0;
  virtual const OvGiMapper* mapper() const = 0;
  virtual void setDrawFlags(uint32_t flags) = 0;
  virtual uint32_t drawFlags() const = 0;
  virtual void setSelectionGeom(bool selectionGeom) = 0;
  virtual bool selectionGeom() const = 0;
};

// The traits of a drawable as a whole, set through OvGiDrawable::setAttributes
// before it draws; its primitives start from these.
class OvGiDrawableTraits : public OvGiSubEntityTraits {
 public:
  ~OvGiDrawableTraits() override;
};

// Drawable traits with highlight properties (0: the rollover highlight size
// of vertex markers, in pixels).
class OvGiDrawableTraits2 : public OvGiDrawableTraits {
 public:
  ~OvGiDrawableTraits2() override;
  virtual void setHighlightProperty(int property, int value) = 0;
  virtual int highlightProperty(int property) const = 0;
};
