// A display graph record over any bytes (memory filer form): the graph reads
// it, its curves coming from a restore callback that makes as many line
// edges as the record asks for (at most four), and a graph that read it
// writes it out again.
#include "host/dbdwgfiler.h"
#include "kernel/api.h"
#include "solidbridge/bodygra.h"
#include "solidbridge/bodygra_filing.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modlintf_session.h"
#include "standin/host/db/testing_db.h"

namespace {
Vorn::ErrorStatus restoreLines(OvDbDwgFiler* filer, Darray& entities) {
  int32_t n = 0;
  filer->readInt32(&n);
  for (int32_t i = 0; i < n && i < 4; ++i) {
    const position points[2] = {position(0, 0, 0), position(1, i, 0)};
    BODY* wire = nullptr;
    if (api_make_wire(nullptr, 2, points, wire).ok()) entities.append(entityToEdge(wire));
  }
  return filer->filerStatus();
}
Vorn::ErrorStatus saveCount(OvDbDwgFiler* filer, const Darray& entities, OvDbDatabase*) {
  return filer->writeInt32(entities.count());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = [] {
    modelerRegisterOvdbAcisRestoreEntitiesFromDwgFilerFunc(restoreLines);
    modelerRegisterOvdbAcisSaveEntitiesToDwgFilerFunc(saveCount);
    return true;
  }();
  (void)installed;
  standin::host::test::MemoryDwgFiler filer(std::vector<uint8_t>(data, data + size), OvDb::kFileFiler);
  BodyGraphRep graph;
  if (modelerBodyGraphDwgIn(&graph, &filer) == Vorn::eOK) {
    standin::host::test::MemoryDwgFiler out;
    modelerBodyGraphDwgOut(&graph, &out, 1, nullptr);
  }
  return 0;
}
