// OvValue: the host's variant of one value: a number, text, an object id, a
// point or a date. set() replaces the value and its type; get() answers false
// and leaves its argument alone when the value holds another type.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "host/dbid.h"
#include "win/types.h"

class OvValue {
 public:
  enum DataType { kUnknown = 0, kDouble, kInt16, kInt32, kString, kObjectId, kPoint2d, kPoint3d, kDate };

  DataType dataType() const;
  void reset() { mValue = std::monostate{}; }

  bool set(double value);
  bool set(int16_t value);
  bool set(int32_t value);
  bool set(const WCHAR* text);  // null is refused
  bool set(const OvDbObjectId& id);
  bool set(double x, double y);
  bool set(double x, double y, double z);
  bool set(const SYSTEMTIME& date);

  bool get(double& value) const;
  bool get(int16_t& value) const;
  bool get(int32_t& value) const;
  bool get(const WCHAR*& text) const;  // the value's own text, valid until it changes
  bool get(OvDbObjectId& id) const;
  bool get(double& x, double& y) const;
  bool get(double& x, double& y, double& z) const;
  bool get(SYSTEMTIME& date) const;

 private:
  struct Point2 { double x, y; };
  struct Point3 { double x, y, z; };
  // In DataType order.
  std::variant<std::monostate, double, int16_t, int32_t, std::u16string, OvDbObjectId, Point2, Point3, SYSTEMTIME>
      mValue;
};
