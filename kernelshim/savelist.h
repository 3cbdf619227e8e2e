// Entity-list save and restore with callbacks that veto entities, temporary
// file names and file copies.
#pragma once

#include <cstdio>

#include "kernel/lists.h"
#include "kernel/outcome.h"
#include "win/types.h"

class ENTITY;

// Callbacks return nonzero to keep an entity, 0 to drop it.
using entity_callback = int (*)(ENTITY*);
void api_register_save_callback(entity_callback fn);
void api_register_restore_callback(entity_callback fn);
void api_remove_save_callback(entity_callback fn);
void api_remove_restore_callback(entity_callback fn);
void api_clear_save_callback();
void api_clear_restore_callback();

// text: nonzero for the text form, 0 for the binary form. With active save
// callbacks, copies of the entities are offered to them and the kept copies
// are written; the first copy that fails ends the save with its outcome and
// nothing written. The caller's entities are never changed.
outcome api_save_entity_list_cb(FILE* file, int text, const ENTITY_LIST& list);
// Restores, then drops (and deletes) each entity a restore callback rejects.
outcome api_restore_entity_list_cb(FILE* file, int text, ENTITY_LIST& list);
outcome api_save_entity_list_to_file(const WCHAR* file, int text, const ENTITY_LIST& list);
// Restores from a temporary copy of the file, which is always deleted.
outcome api_restore_entity_list_from_file(const WCHAR* file, int text, ENTITY_LIST& list);

// Makes an empty file in the temporary folder with prefix "ACIS"; name must
// hold 260 characters.
bool api_get_temp_file(char* name);
// Copies the file's bytes; false for an empty or missing name, a file that
// cannot be opened, or a failed write.
bool api_copy_file(const WCHAR* from, const char* to);
bool api_copy_file(const char* from, const WCHAR* to);
