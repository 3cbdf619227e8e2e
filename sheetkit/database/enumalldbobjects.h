// The enumerator of every object of a database: a snapshot of its object
// table in table order.
#pragma once

#include "sheetkit/model/enumbase.h"
#include "sheetkit/model/interfaces.h"

class OvSmEnumAllDbObjects final : public OvSmEnumBaseImpl<IOvSmEnumPersist, IOvSmPersist> {
 public:
  explicit OvSmEnumAllDbObjects(std::vector<CComPtr<IOvSmObjectId>> ids) : OvSmEnumBaseImpl(std::move(ids)) {}
};
