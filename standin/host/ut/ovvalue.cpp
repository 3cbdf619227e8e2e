/*
 * Holds one value at a time in a variant, where each successful set replaces both the old value
 * and its type. A read succeeds only when the held type is exactly the one asked for, with no
 * conversion between number types or point sizes. A read that fails returns false and leaves the
 * caller's variables as they were.
 */
#include "host/ovvalue.h"

namespace {
template <class T, class V>
bool take(const V& value, T& out) {
  // get_if() gives null for another type instead of throwing.
  const T* held = std::get_if<T>(&value);
  if (held == nullptr) return false;
  out = *held;
  return true;
}
}  // namespace

// The variant's index is used directly as the enum value, so the alternatives and the DataType
// values must stay in the same order.
OvValue::DataType OvValue::dataType() const { return static_cast<DataType>(mValue.index()); }

bool OvValue::set(double value) { return mValue = value, true; }
bool OvValue::set(int16_t value) { return mValue = value, true; }
bool OvValue::set(int32_t value) { return mValue = value, true; }
bool OvValue::set(const OvDbObjectId& id) { return mValue = id, true; }
bool OvValue::set(double x, double y) { return mValue = Point2{x, y}, true; }
bool OvValue::set(double x, double y, double z) { return mValue = Point3{x, y, z}, true; }
bool OvValue::set(const SYSTEMTIME& date) { return mValue = date, true; }

bool OvValue::set(const WCHAR* text) {
  // Null is refused before the variant is touched, so the earlier value stays.
  if (text == nullptr) return false;
  mValue = std::u16string(text);
  return true;
}

bool OvValue::get(double& value) const { return take(mValue, value); }
bool OvValue::get(int16_t& value) const { return take(mValue, value); }
bool OvValue::get(int32_t& value) const { return take(mValue, value); }
bool OvValue::get(OvDbObjectId& id) const { return take(mValue, id); }
bool OvValue::get(SYSTEMTIME& date) const { return take(mValue, date); }

bool OvValue::get(const WCHAR*& text) const {
  const std::u16string* held = std::get_if<std::u16string>(&mValue);
  if (held == nullptr) return false;
  // The pointer leads into the held string and is good only until this value is changed or
  // destroyed.
  text = held->c_str();
  return true;
}

bool OvValue::get(double& x, double& y) const {
  const Point2* p = std::get_if<Point2>(&mValue);
  if (p == nullptr) return false;
  x = p->x, y = p->y;
  return true;
}

bool OvValue::get(double& x, double& y, double& z) const {
  const Point3* p = std::get_if<Point3>(&mValue);
  if (p == nullptr) return false;
  x = p->x, y = p->y, z = p->z;
  return true;
}
