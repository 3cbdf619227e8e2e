/*
 * Holds one tagged value: a flag, a number, a string, or a table of named values. The scalars sit
 * in parallel fields and mType says which one counts, while a table owns its elements through
 * unique_ptr. Copying therefore clones the whole tree, and comparing walks it recursively.
 * Elements stay in insertion order, which lookup by index and comparison both rely on.
 */
#include "host/givariant.h"

OvGiVariant::OvGiVariant(bool value) : mType(kBoolean), mInt(value ? 1 : 0) {}
OvGiVariant::OvGiVariant(int32_t value) : mType(kInt), mInt(value) {}
OvGiVariant::OvGiVariant(double value) : mType(kDouble), mDouble(value) {}
OvGiVariant::OvGiVariant(const WCHAR* value) : mType(kString), mString(value != nullptr ? value : u"") {}
OvGiVariant::~OvGiVariant() = default;

OvGiVariant::OvGiVariant(const OvGiVariant& other) { *this = other; }

OvGiVariant& OvGiVariant::operator=(const OvGiVariant& other) {
  if (this == &other) return *this;
  mType = other.mType;
  mInt = other.mInt;
  mDouble = other.mDouble;
  mString = other.mString;
  // The clones are built in a local vector, so other may be an element of this very table: the old
  // elements, and other with them, die only at the final move.
  std::vector<std::pair<OvString, std::unique_ptr<OvGiVariant>>> elements;
  for (const auto& [name, value] : other.mElements) elements.emplace_back(name, std::make_unique<OvGiVariant>(*value));
  mElements = std::move(elements);
  return *this;
}

Vorn::ErrorStatus OvGiVariant::getString(OvString& value) const {
  if (mType != kString) return Vorn::eInvalidInput;
  value = mString;
  return Vorn::eOK;
}

void OvGiVariant::setElem(const WCHAR* name, const OvGiVariant& value) {
  if (name == nullptr) return;
  // Turning a scalar into a table clears the scalar fields, because operator== compares them
  // whatever the type. Otherwise tables made from 5 and from 7 would stay unequal with the same
  // elements.
  if (mType != kTable) {
    mType = kTable;
    mInt = 0;
    mDouble = 0;
    mString = OvString();
  }
  // Copied before the old element is replaced, since value may be that element.
  auto copy = std::make_unique<OvGiVariant>(value);
  for (auto& [key, element] : mElements) {
    if (key == name) {
      element = std::move(copy);
      return;
    }
  }
  mElements.emplace_back(name, std::move(copy));
}

const OvGiVariant* OvGiVariant::getElem(const WCHAR* name) const {
  if (name == nullptr) return nullptr;
  for (const auto& [key, element] : mElements) {
    if (key == name) return element.get();
  }
  return nullptr;
}

OvGiVariant* OvGiVariant::getElem(const WCHAR* name) {
  return const_cast<OvGiVariant*>(static_cast<const OvGiVariant*>(this)->getElem(name));
}

const OvGiVariant* OvGiVariant::getElemAt(int index, OvString& name) const {
  // An index out of range leaves name as it was.
  if (index < 0 || index >= getElemCount()) return nullptr;
  name = mElements[static_cast<size_t>(index)].first;
  return mElements[static_cast<size_t>(index)].second.get();
}

bool OvGiVariant::operator==(const OvGiVariant& other) const {
  if (mType != other.mType || mInt != other.mInt || mDouble != other.mDouble || !(mString == other.mString) ||
      mElements.size() != other.mElements.size())
    return false;
  // Position matters: the tables a, b and b, a are unequal even when their values match.
  for (size_t i = 0; i < mElements.size(); ++i) {
    if (!(mElements[i].first == other.mElements[i].first) || !(*mElements[i].second == *other.mElements[i].second))
      return false;
  }
  return true;
}
