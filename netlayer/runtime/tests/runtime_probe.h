// Test probe of the runtime's managed tests: the host's status list as the
// host declares it, and host members whose work is out of reach.
#pragma once

#include <cstdint>

#include "host/errorstatus.h"

int32_t runtimeTestStatusCount();
int32_t runtimeTestStatusAt(int32_t index);
// "eName" of the status at index; throws std::out_of_range past the end.
const char16_t* runtimeTestStatusNameAt(int32_t index);
// A status member out of reach: records itself, answers eNotImplementedYet.
Vorn::ErrorStatus runtimeTestOutOfReachStatus();
// A query without a status out of reach: throws OvNotImplementedYet.
double runtimeTestOutOfReachQuery();
// How many members out of reach were hit so far.
int32_t runtimeTestOutOfReachHits();
