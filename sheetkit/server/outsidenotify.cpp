/*
 * Tells the outside component of a found database, and returns quietly at the first condition that
 * does not hold.
 */
#include "sheetkit/server/outsidenotify.h"

#include "com/atlbase.h"
#include "host/appservices.h"
#include "sheetkit/database/hostcore.h"

namespace ovsm {

void tellOutsideComponent(IOvSmDatabase* database) {
  CComPtr<IOvSmOutsideNotification> component;
  if (FAILED(CoCreateInstance(CLSID_OvSmOutsideNotification, nullptr, CLSCTX_ALL,
                              iid_of<IOvSmOutsideNotification>(), reinterpret_cast<void**>(&component))) ||
      !component)
    return;
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  if (!services || !services->vornInternalServices()) return;
  int plotState = 0;
  // A plot state that cannot be read silences the notification just as state 1 does, so the
  // initial 0 is never taken for an answer.
  if (!hostPlotState(plotState) || plotState == 1) return;
  component->SheetSetFound(database);
}

}  // namespace ovsm
