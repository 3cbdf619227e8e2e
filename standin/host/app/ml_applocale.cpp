// The saved application locale: English (United States) unless a test sets
// another.
#include "host/ml_applocale.h"

#include "standin/host/app/ml_testing_locale.h"

namespace {

LCID gSavedLcid = 0x0409;

}  // namespace

LCID getSavedAppLcid() { return gSavedLcid; }

namespace standin::host::test {

void setSavedAppLcid(LCID lcid) { gSavedLcid = lcid; }

}  // namespace standin::host::test
