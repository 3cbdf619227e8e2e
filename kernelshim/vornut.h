// The adapter's layer over the kernel: started once, stopped, and the kernel
// option file "acis.opt" beside the adapter.
#pragma once

#include "kernel/outcome.h"

// The first call sets the stack limits, probes the stack once, reads the
// option file and installs the polling hub as the interrupt checker; later
// calls do nothing. Always a success.
outcome api_initialize_vornut();
// Removes the interrupt checker and empties the allowed-name list and the
// save, restore and polling callback lists. Always a success.
outcome api_terminate_vornut();
// Runs the stop callbacks, clears annotations and frees the delta states of
// every history stream.
outcome api_minimize_memory();
// Reads "acis.opt" (see optfile.cpp).
void read_option_control_file();
void dumpACISOptions();
