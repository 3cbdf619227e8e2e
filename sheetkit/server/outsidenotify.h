// The outside notification component the host may install: told of the
// sheet-set database a drawing was found in, when the host runs with its
// internal services and is not plotting.
#pragma once

#include "com/guid.h"
#include "sheetkit/database/interfaces.h"

constexpr CLSID CLSID_OvSmOutsideNotification = hf::guid("21D3E63B-2CEF-4A83-B2D0-D64DB6772112");

// The component's interface: only its first method is called.
struct IOvSmOutsideNotification : IUnknown {
  HF_COM_INTERFACE(IOvSmOutsideNotification, "3C4C1BF8-EC5D-4062-808F-5928738908DA")
  virtual HRESULT STDMETHODCALLTYPE SheetSetFound(IOvSmDatabase* database) = 0;
};

namespace ovsm {

// Creates the component and tells it of the database when the host's
// internal services exist and its plot state is not 1; a build or an
// installation without the component is not told.
void tellOutsideComponent(IOvSmDatabase* database);

}  // namespace ovsm
