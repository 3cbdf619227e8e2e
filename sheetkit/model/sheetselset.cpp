// The sheet selection set is the object-reference collection template as it
// stands; this unit gives the class its place in the module.
#include "sheetkit/model/collections.h"

template class IOvSmObjectReferenceCollectionImpl<IOvSmSheetSelSet, CLSID_OvSmSheetSelSet, IOvSmEnumComponent,
                                                  IOvSmComponent>;
