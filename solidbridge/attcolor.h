// Colour attributes of faces and edges: OvBodyColor ("color") holds the
// host's colour index, OvBodyTrueColor ("truecolor") its full colour. Split
// pieces get a copy; an owner merged away hands its attribute to a survivor
// that has none.
#pragma once

#include "host/cmcolor.h"
#include "solidbridge/attgeom.h"

class OvBodyColor : public ATTRIB_VORNGEOM {
 public:
  explicit OvBodyColor(ENTITY* owner = nullptr, int colorIndex = 0);

  int identity(int level = 0) const override;
  const char* type_name() const override { return "color"; }
  int level() const override { return 3; }

  // The stored index (the attribute API stores an unsigned 16-bit value).
  int colorIndex() const { return mColorIndex; }
  // Stores the index; callers back the attribute up first.
  void setColorIndex(int colorIndex) { mColorIndex = colorIndex; }

  void save_common(ENTITY_LIST& list) const override;
  void restore_common() override;
  bool is_deepcopyable() const override { return true; }
  void split_owner(ENTITY* newPiece) override;
  void merge_owner(ENTITY* other, bool deletingOwner) override;

 protected:
  ~OvBodyColor() override;
  ATTRIB_VORNGEOM* duplicate() const override;

 private:
  int mColorIndex;
};

class OvBodyTrueColor : public ATTRIB_VORNGEOM {
 public:
  OvBodyTrueColor();
  OvBodyTrueColor(ENTITY* owner, const OvCmColor& color);

  int identity(int level = 0) const override;
  const char* type_name() const override { return "truecolor"; }
  int level() const override { return 3; }

  OvCmColor color() const { return mColor; }
  // Stores the colour; callers back the attribute up first.
  void setColor(const OvCmColor& color) { mColor = color; }

  void save_common(ENTITY_LIST& list) const override;
  void restore_common() override;
  bool is_deepcopyable() const override { return true; }
  void split_owner(ENTITY* newPiece) override;
  void merge_owner(ENTITY* other, bool deletingOwner) override;

 protected:
  ~OvBodyTrueColor() override;
  ATTRIB_VORNGEOM* duplicate() const override;

 private:
  OvCmColor mColor;
};

// The kernel's own colour attribute of the entity: true, with the three
// components written, when it has one; false (components untouched) else.
bool modelerGetTandemoEntityColorAttrbute(ENTITY* entity, double& red, double& green, double& blue);
