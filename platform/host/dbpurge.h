// The host's purge: removes the records of a drawing that nothing uses.
#pragma once

#include <cstdint>

#include "host/errorstatus.h"

class OvDbDatabase;

class DbPurgeHelper {
 public:
  // Kinds of records a purge may remove (bits of the mask).
  enum PurgeKind : uint32_t {
    kBlocks = 0x1,        // block definitions nothing inserts (not "*..." blocks nor xrefs)
    kLayers = 0x2,        // layers no entity is on (never "0" nor the current layer)
    kTextStyles = 0x8,    // text styles nothing refers to (never "Standard")
    kMaterials = 0x1000,  // materials nothing refers to (never "ByLayer", "ByBlock", "Global")
  };
  // Removes, for each kind whose bit the mask holds, every record that
  // nothing in the drawing refers to, again and again (at most passes
  // times) while a pass removes something, since removing one record may
  // free another. purged tells whether anything was removed. Bits of other
  // kinds are accepted and purge nothing. eNullObjectPointer for a null
  // database, eInvalidInput for passes below 1; the status of a record that
  // could not be opened for write (the records removed before it stay
  // removed).
  static Vorn::ErrorStatus purgeDatabase(OvDbDatabase* database, int passes, uint32_t mask, bool& purged);
};
