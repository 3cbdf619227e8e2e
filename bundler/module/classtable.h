// The four creatable transmittal classes, in the order of the module's
// object map: the class name and its class id. An installation (or the
// build's registration table) registers each under the ProgID "Bundler." +
// the class name without its leading "C" + ".1".
#pragma once

#include "bundler/transmittal.h"

namespace bundler {

struct ClassTableRow {
  const char* className;
  CLSID clsid;
};

constexpr ClassTableRow kClassTableRows[] = {
    {"CTransmittalFile", CLSID_TransmittalFile},
    {"CTransmittalFilesGraph", CLSID_TransmittalFilesGraph},
    {"CTransmittalOperation", CLSID_TransmittalOperation},
    {"CTransmittalInfo", CLSID_TransmittalInfo},
};

}  // namespace bundler
