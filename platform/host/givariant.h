// OvGiVariant: a value tree, as a generic texture's definition holds it: a
// leaf (boolean, integer, double or string) or a table of named elements.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/errorstatus.h"
#include "host/ovstring.h"

class OvGiVariant {
 public:
  enum VariantType { kUndefined = 0, kBoolean, kInt, kDouble, kColor, kString, kTable };

  OvGiVariant() = default;
  // An empty value of that type (an empty table for kTable).
  explicit OvGiVariant(VariantType type) : mType(type) {}
  explicit OvGiVariant(bool value);
  explicit OvGiVariant(int32_t value);
  explicit OvGiVariant(double value);
  explicit OvGiVariant(const WCHAR* value);
  OvGiVariant(const OvGiVariant& other);
  OvGiVariant& operator=(const OvGiVariant& other);
  ~OvGiVariant();

  VariantType type() const { return mType; }
  bool asBool() const { return mInt != 0; }
  int32_t asInt() const { return static_cast<int32_t>(mInt); }
  double asDouble() const { return mDouble; }
  // "" for a value that is no string.
  const WCHAR* asString() const { return mString.kwszPtr(); }
  Vorn::ErrorStatus getString(OvString& value) const;

  // Table elements: setElem makes the value a table (dropping a leaf value)
  // and stores a copy under the name (replacing one of that name);
  // getElem gives the element of that name or null (also for a leaf).
  void setElem(const WCHAR* name, const OvGiVariant& value);
  const OvGiVariant* getElem(const WCHAR* name) const;
  OvGiVariant* getElem(const WCHAR* name);
  int getElemCount() const { return static_cast<int>(mElements.size()); }
  // The element at that position and its name; null outside the table.
  const OvGiVariant* getElemAt(int index, OvString& name) const;
  bool operator==(const OvGiVariant& other) const;

 private:
  VariantType mType = kUndefined;
  int64_t mInt = 0;
  double mDouble = 0;
  OvString mString;
  std::vector<std::pair<OvString, std::unique_ptr<OvGiVariant>>> mElements;
};
