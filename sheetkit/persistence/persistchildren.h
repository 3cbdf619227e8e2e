// The children of a persist object of this module, as GetChildObjects gives
// them (the same objects in the same order) but without the SAFEARRAY: the
// object table walks whole trees through it when it binds and unbinds them.
#pragma once

#include <vector>

#include "com/atlbase.h"

namespace ovsm {

class PersistChildren {
 public:
  // Appends the children; the failures GetChildObjects would give.
  virtual HRESULT childList(std::vector<CComPtr<IUnknown>>& children) = 0;

 protected:
  ~PersistChildren() = default;
};

}  // namespace ovsm
