// Test probe of the runtime's managed tests: the host's status list as the
// host declares it, and host members whose work is out of reach.
#pragma once

#include <cstdint>

#include "host/errorstatus.h"
#include "host/ovstring.h"
#include "netlayer/runtime/native/hostarray.h"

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

// Host text out: an OvString the host fills and a wide buffer it allocates
// (ovdbAlloc); both answer `status` after filling their output.
Vorn::ErrorStatus runtimeTestName(Vorn::ErrorStatus status, OvString& name);
Vorn::ErrorStatus runtimeTestNotes(Vorn::ErrorStatus status, WCHAR*& notes, int32_t& length);
// How many host buffers ovutDelBuffer has freed.
int32_t runtimeTestBuffersFreed();

// A host function taking `const OvGeDoubleArray&`: what it sees of the array.
void runtimeTestDoubleArrayView(const HostArray* values, void*& data, int32_t& physicalLength,
                                int32_t& logicalLength, int32_t& growLength);
double runtimeTestDoubleArraySum(const HostArray* values);

// Host objects kept in host arrays, counted while alive.
struct RuntimeTestElement {
  RuntimeTestElement();
  explicit RuntimeTestElement(double value);
  RuntimeTestElement(const RuntimeTestElement& other);
  RuntimeTestElement& operator=(const RuntimeTestElement& other) = default;
  ~RuntimeTestElement();
  double value = 0;
};
// A host array of `count` elements valued 1, 2, 3, ...
void* runtimeTestNewElements(int32_t count);
void runtimeTestDeleteElements(void* elements);
int32_t runtimeTestElementSize();
RuntimeTestElement* runtimeTestCopyElement(const RuntimeTestElement* element);
void runtimeTestDeleteElement(RuntimeTestElement* element);
double runtimeTestElementValue(const RuntimeTestElement* element);
int32_t runtimeTestLiveElements();

// Host values made and read on the host's side.
void* runtimeTestNewValue();
void runtimeTestDeleteValue(void* value);
int32_t runtimeTestValueType(void* value);
// Sets 2026-12-18 07:58:33.125, a Friday, as the host's SYSTEMTIME.
void runtimeTestSetHostDate(void* value);

// The setup GDI's DIB sections: the next one fails; how many are alive.
void runtimeTestFailNextDibSection();
int32_t runtimeTestLiveDibSections();
