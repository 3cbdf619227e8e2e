// Filing a body's display graph through the host's drawing filer.
#pragma once

#include "host/errorstatus.h"

class BodyGraphRep;
class OvDbDatabase;
class OvDbDwgFiler;

// 3 for a null graph; otherwise the filer's status after writing. Without
// the host's entity callback the record is written with save false.
Vorn::ErrorStatus modelerBodyGraphDwgOut(const BodyGraphRep* graph, OvDbDwgFiler* filer, int save,
                                         OvDbDatabase* database);
// 3 for a null graph; otherwise the filer's status after reading. Any damage
// (a failed read, a negative or impossible count, a failed or missing entity
// callback) leaves the graph empty with the error in the filer.
Vorn::ErrorStatus modelerBodyGraphDwgIn(BodyGraphRep* graph, OvDbDwgFiler* filer);
