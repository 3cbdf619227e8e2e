// The package step's status (TransmittalStatus 0 to 21) as the HRESULT that
// createPackage returns.
#pragma once

#include "com/hresult.h"

namespace bundler {

HRESULT statusToHresult(int transmittalStatus);

}  // namespace bundler
