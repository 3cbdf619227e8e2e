// Save and restore of kernel entities: Darrays of entities written to a file
// or through the host's write callback as a kernel save stream, read back
// into a Darray, the save version older hosts can read, and the units and
// product id every saved stream carries.
#pragma once

#include <cstdio>

#include "host/errorstatus.h"
#include "win/types.h"

class BinaryFile;
class Darray;
class ENTITY_LIST;
class OvDbDatabase;

// Saves the entities to a file in the text (text nonzero) or binary form.
// Unless keepTimestamp, the stream carries no date. The file is written in
// full beside the target and then takes its place, so a failed save leaves
// an existing file as it was. database gives the units (null: the host's
// working database). eInvalidInput for a null name, eFileAccessErr when the
// file cannot be written, eGeneralModelingFailure for a kernel failure.
Vorn::ErrorStatus modelerSaveEntities(const WCHAR* file, int text, const Darray& entities, bool keepTimestamp,
                                      OvDbDatabase* database);
// Saves the entities in the binary form through the host's write callback;
// the int is not used. eInvalidInput without a callback.
Vorn::ErrorStatus modelerSaveEntities(void (*write)(const void* data, int length), int, const Darray& entities,
                                      OvDbDatabase* database);
// Appends the entities of every entity list of the file to entities; a
// failed restore returns eGeneralModelingFailure and keeps nothing. Bodies
// come back with their transforms applied and none attached.
Vorn::ErrorStatus modelerRestoreEntities(const WCHAR* file, int text, Darray& entities);
// Empties entities, then reads one entity list through the host's callbacks
// into it; the int is not used. eInvalidInput without a read callback.
Vorn::ErrorStatus modelerRestoreEntities(void (*read)(void* buffer, int length),
                                         long (*seek)(long position, int origin), long (*tell)(), int,
                                         Darray& entities);

// Save versions: n stands for (n / 10, n % 10), 0 for the kernel's own.
// 1 when n is one the kernel can write (and, for Set, it was set), else 0.
int modelerSetSaveVersion(int n);
int modelerCheckSaveVersion(int n);
// On: save version (1, 5) with unknown subtypes saved as approximations;
// off: (1, 6) without. Always 0.
int modelerSaveAcis15(int on);
// Set the kernel's restore options; false when the kernel is not started or
// the option could not be set.
bool modelerSetIgnoreForeignEntitiesOnRestore(bool on);
bool modelerSetLoseUnknownEntitiesOnRestore(bool on);

// Tags the next saved streams with the database's units (1 metric, 25.4
// imperial; 1 without a database) and the product id "Orvane Tessaro".
void setSatFileInfo(OvDbDatabase* database);
// The one save path: approximates the list for an older save version, then
// writes it through fileInterface or, without one, to file. A kernel
// failure is reported and gives eGeneralModelingFailure.
Vorn::ErrorStatus saveEntityList(BinaryFile* fileInterface, FILE* file, int text, ENTITY_LIST& list);
// When the save version is older than the running kernel, removes the sweep
// end-face marks from each entity and approximates it for that version.
void approximateForSaveVersion(ENTITY_LIST& list);
