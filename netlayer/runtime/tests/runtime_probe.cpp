/*
 * Supplies the runtime's tests with host behaviour they can predict: the status list, work out of
 * reach, text results, arrays, values and DIB failures. Each function gives a fixed or easily
 * computed answer, so a test can compare what arrived on the managed side. Objects made here are
 * handed out as raw pointers and must go back to the matching delete function. The counters of
 * live elements, freed buffers and DIB sections let a test see whether everything was given back.
 */
#include "netlayer/runtime/tests/runtime_probe.h"

#include <atomic>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "host/dballoc.h"
#include "host/ovvalue.h"

#include "host/ovnotimplemented.h"
#include "standin/host/rx/notimplemented.h"
#include "standin/host/rx/testing.h"
#include "standin/setupfw/testing_gdi.h"

int32_t runtimeTestStatusCount() { return static_cast<int32_t>(Vorn::kErrorStatusCount); }

int32_t runtimeTestStatusAt(int32_t index) {
  // The negative test must come first, as the cast would turn -1 into a huge index.
  if (index < 0 || static_cast<size_t>(index) >= Vorn::kErrorStatusCount) throw std::out_of_range("status index");
  return Vorn::kAllErrorStatuses[index];
}

namespace {
// The names in declaration order, as the host's list spells them.
constexpr const char16_t* kNames[] = {
#define RUNTIME_TEST_STATUS_NAME(name, value) u"e" #name,
    VORN_ERROR_STATUS_LIST(RUNTIME_TEST_STATUS_NAME)
#undef RUNTIME_TEST_STATUS_NAME
};
}  // namespace

const char16_t* runtimeTestStatusNameAt(int32_t index) {
  // Called just for its range check, which throws before kNames is read.
  runtimeTestStatusAt(index);
  return kNames[index];
}

// Work out of reach shows itself in two ways: a member that returns a status reports it as one,
// while the query below has no status to return and throws.
Vorn::ErrorStatus runtimeTestOutOfReachStatus() { return standin::host::notImplementedStatus("OvTestHost::statusMember"); }

double runtimeTestOutOfReachQuery() { ovThrowNotImplementedYet("OvTestHost::query"); }

int32_t runtimeTestOutOfReachHits() {
  return static_cast<int32_t>(standin::host::test::notImplementedHits().size());
}

Vorn::ErrorStatus runtimeTestName(Vorn::ErrorStatus status, OvString& name) {
  // The name is set whatever the status, so a test can pass a failure and still find an out-value.
  // The accented letters test the text conversion.
  name = u"Probe \u00e9l\u00e9ment";
  return status;
}

Vorn::ErrorStatus runtimeTestNotes(Vorn::ErrorStatus status, WCHAR*& notes, int32_t& length) {
  static const char16_t kNotes[] = u"host notes";
  // The length leaves out the terminator while the buffer includes it: 10 characters, but 11 * 2 =
  // 22 bytes allocated and copied.
  length = static_cast<int32_t>(std::size(kNotes) - 1);
  // Taken from the host's allocator because the receiver owns the buffer and frees it the host's
  // way.
  notes = static_cast<WCHAR*>(ovdbAlloc(sizeof(kNotes)));
  std::memcpy(notes, kNotes, sizeof(kNotes));
  return status;
}

int32_t runtimeTestBuffersFreed() { return static_cast<int32_t>(standin::host::test::buffersFreed()); }

void runtimeTestDoubleArrayView(const HostArray* values, void*& data, int32_t& physicalLength,
                                int32_t& logicalLength, int32_t& growLength) {
  // Reads the header back through the array's own accessors, so a field in the wrong place shows
  // up as a wrong pointer or length.
  const OvArray<double>& array = asHostArray<double>(values);
  data = const_cast<double*>(array.asArrayPtr());
  physicalLength = array.physicalLength();
  logicalLength = array.logicalLength();
  growLength = array.growLength();
}

double runtimeTestDoubleArraySum(const HostArray* values) {
  double sum = 0;
  for (double v : asHostArray<double>(values)) sum += v;
  return sum;
}

namespace {
// Atomic, so the count holds when elements are made and destroyed on different threads.
std::atomic<int32_t> gLiveElements{0};
}  // namespace

RuntimeTestElement::RuntimeTestElement() { ++gLiveElements; }
RuntimeTestElement::RuntimeTestElement(double v) : value(v) { ++gLiveElements; }
// Copies must count too, since each one's destructor takes one off.
RuntimeTestElement::RuntimeTestElement(const RuntimeTestElement& other) : value(other.value) { ++gLiveElements; }
RuntimeTestElement::~RuntimeTestElement() { --gLiveElements; }

void* runtimeTestNewElements(int32_t count) {
  auto* elements = new OvArray<RuntimeTestElement>();
  // The values run from 1: a count of 3 gives 1.0, 2.0 and 3.0, and zero or less gives an empty
  // array.
  for (int32_t i = 0; i < count; ++i) elements->append(RuntimeTestElement(i + 1.0));
  return elements;
}

// The cast must name the same type as the new above, or the wrong destructors would run.
void runtimeTestDeleteElements(void* elements) { delete static_cast<OvArray<RuntimeTestElement>*>(elements); }
int32_t runtimeTestElementSize() { return static_cast<int32_t>(sizeof(RuntimeTestElement)); }

RuntimeTestElement* runtimeTestCopyElement(const RuntimeTestElement* element) {
  return new RuntimeTestElement(*element);
}

void runtimeTestDeleteElement(RuntimeTestElement* element) { delete element; }
double runtimeTestElementValue(const RuntimeTestElement* element) { return element->value; }
int32_t runtimeTestLiveElements() { return gLiveElements.load(); }

void* runtimeTestNewValue() { return new OvValue(); }
void runtimeTestDeleteValue(void* value) { delete static_cast<OvValue*>(value); }
int32_t runtimeTestValueType(void* value) { return static_cast<OvValue*>(value)->dataType(); }

void runtimeTestSetHostDate(void* value) {
  SYSTEMTIME date{};
  // All the fields differ from one another, so two swapped on the way would be noticed. The
  // weekday is filled as well, which netlayerValueSetDate leaves at 0.
  date.wYear = 2026, date.wMonth = 12, date.wDayOfWeek = 5, date.wDay = 18;
  date.wHour = 7, date.wMinute = 58, date.wSecond = 33, date.wMilliseconds = 125;
  static_cast<OvValue*>(value)->set(date);
}

// Just one creation is made to fail; the one after it works again.
void runtimeTestFailNextDibSection() { standin::setupfw::test::failNextDibSections(1); }
int32_t runtimeTestLiveDibSections() { return standin::setupfw::test::liveDibSections(); }
