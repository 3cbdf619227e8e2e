// SAFEARRAY: descriptors with a 16-byte prefix (the element type, or the
// interface id of interface arrays, as Windows keeps them), element storage,
// bounds-checked access and the element ownership rules.
#include "com/safearray.h"

#include <cstdlib>
#include <cstring>

#include "com/bstr.h"
#include "standin/com/faults.h"

namespace {

constexpr size_t kPrefix = 16;
constexpr ULONG kMaxLocks = 0xFFFF;

// Returns 0 for a type that arrays here cannot hold, which SafeArrayCreate uses to turn the
// request down.
ULONG elementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
      return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return sizeof(void*);
    case VT_DECIMAL:
      return sizeof(DECIMAL);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

// The flags steer later work: the BSTR, UNKNOWN, DISPATCH and VARIANT bits choose how a cell is
// copied and freed, and FADF_HAVEIID or FADF_HAVEVARTYPE tells what the prefix holds.
USHORT featuresOf(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR:
      return FADF_BSTR | FADF_HAVEVARTYPE;
    case VT_UNKNOWN:
      return FADF_UNKNOWN | FADF_HAVEIID;
    case VT_DISPATCH:
      return FADF_DISPATCH | FADF_HAVEIID;
    case VT_VARIANT:
      return FADF_VARIANT | FADF_HAVEVARTYPE;
    default:
      return FADF_HAVEVARTYPE;
  }
}

unsigned char* prefixOf(SAFEARRAY* psa) { return reinterpret_cast<unsigned char*>(psa) - kPrefix; }

size_t cellCount(const SAFEARRAY* psa) {
  size_t count = 1;
  for (USHORT i = 0; i < psa->cDims; ++i) count *= psa->rgsabound[i].cElements;
  return count;
}

SAFEARRAY* allocDescriptor(VARTYPE vt, UINT cDims) {
  if (standin::com::allocationFails()) return nullptr;
  // SAFEARRAY already contains one bound, so three dimensions add two more. This relies on cDims
  // being at least 1.
  size_t size = kPrefix + sizeof(SAFEARRAY) + (cDims - 1) * sizeof(SAFEARRAYBOUND);
  auto* block = static_cast<unsigned char*>(std::calloc(1, size));
  if (!block) return nullptr;
  auto* psa = reinterpret_cast<SAFEARRAY*>(block + kPrefix);
  psa->cDims = static_cast<USHORT>(cDims);
  psa->fFeatures = featuresOf(vt);
  psa->cbElements = elementSize(vt);
  if (psa->fFeatures & FADF_HAVEIID) {
    const IID& iid = vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
    std::memcpy(block, &iid, sizeof(IID));
  } else {
    DWORD type = vt;
    // The type goes into the last four prefix bytes, 12 to 15, directly before the descriptor;
    // SafeArrayGetVartype reads it from there.
    std::memcpy(block + kPrefix - 4, &type, 4);
  }
  return psa;
}

// The allocation starts at the prefix, so that address, not psa, has to go to free.
void freeDescriptor(SAFEARRAY* psa) { std::free(prefixOf(psa)); }

void* allocData(size_t cells, ULONG cbElements) {
  if (standin::com::allocationFails()) return nullptr;
  // Zeroed cells are valid empty values: a null BSTR, a null interface pointer or a VT_EMPTY
  // variant, so clearing a new cell has nothing to release. An empty array still gets one cell's
  // memory, so null means failure.
  return std::calloc(cells ? cells : 1, cbElements);
}

// Frees what the cells [from, to) own.
void clearCells(SAFEARRAY* psa, size_t from, size_t to) {
  auto* data = static_cast<unsigned char*>(psa->pvData);
  for (size_t i = from; i < to; ++i) {
    void* cell = data + i * psa->cbElements;
    if (psa->fFeatures & FADF_BSTR) {
      SysFreeString(*static_cast<BSTR*>(cell));
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
      if (IUnknown* object = *static_cast<IUnknown**>(cell)) object->Release();
    } else if (psa->fFeatures & FADF_VARIANT) {
      VariantClear(static_cast<VARIANT*>(cell));
    }
  }
  std::memset(data + from * psa->cbElements, 0, (to - from) * psa->cbElements);
}

// The cell an index list names, or -1 when an index is out of bounds.
long long cellOf(const SAFEARRAY* psa, const LONG* indices) {
  long long cell = 0;
  long long stride = 1;
  for (USHORT dim = 0; dim < psa->cDims; ++dim) {
    // Indices come left-most first while the bounds are stored in reverse, so the walk runs from
    // the back. The left-most index varies fastest: in a 3 by 4 array with lower bounds 0, indices
    // 2 and 1 give 2 + 1 * 3 = 5.
    const SAFEARRAYBOUND& bound = psa->rgsabound[psa->cDims - 1 - dim];
    // Worked out in 64 bits, because a large index minus a negative lower bound can exceed a LONG.
    long long offset = static_cast<long long>(indices[dim]) - bound.lLbound;
    if (offset < 0 || offset >= static_cast<long long>(bound.cElements)) return -1;
    cell += offset * stride;
    stride *= bound.cElements;
  }
  return cell;
}

// Copies one element value into a cell or out of it, duplicating what it owns.
HRESULT copyElement(const SAFEARRAY* psa, void* to, const void* from) {
  if (psa->fFeatures & FADF_BSTR) {
    BSTR source = *static_cast<const BSTR*>(from);
    BSTR copy = nullptr;
    if (source) {
      // Copying by byte length keeps embedded nulls and odd byte counts.
      copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source), SysStringByteLen(source));
      if (!copy) return E_OUTOFMEMORY;
    }
    *static_cast<BSTR*>(to) = copy;
  } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    IUnknown* object = *static_cast<IUnknown* const*>(from);
    if (object) object->AddRef();
    *static_cast<IUnknown**>(to) = object;
  } else if (psa->fFeatures & FADF_VARIANT) {
    auto* target = static_cast<VARIANT*>(to);
    // The target may be raw memory from a caller; VariantCopy clears its destination first and
    // would otherwise act on garbage.
    VariantInit(target);
    return VariantCopy(target, static_cast<const VARIANT*>(from));
  } else {
    std::memcpy(to, from, psa->cbElements);
  }
  return S_OK;
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound) {
  // The upper limit matches the USHORT in which the descriptor keeps the dimension count.
  if (cDims == 0 || cDims > 0xFFFF || !rgsabound || elementSize(vt) == 0) return nullptr;
  SAFEARRAY* psa = allocDescriptor(vt, cDims);
  if (!psa) return nullptr;
  // The caller's bounds are left-most first; the descriptor keeps them reversed.
  for (UINT i = 0; i < cDims; ++i) psa->rgsabound[i] = rgsabound[cDims - 1 - i];
  psa->pvData = allocData(cellCount(psa), psa->cbElements);
  if (!psa->pvData) {
    freeDescriptor(psa);
    return nullptr;
  }
  return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
  SAFEARRAYBOUND bound{cElements, lLbound};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (!psa) return S_OK;
  // Refusing here keeps a pointer from SafeArrayAccessData usable until its lock is returned.
  if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  if (psa->pvData) {
    clearCells(psa, 0, cellCount(psa));
    std::free(psa->pvData);
  }
  freeDescriptor(psa);
  return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
  if (!psa || !pvt) return E_INVALIDARG;
  if (psa->fFeatures & FADF_HAVEIID) {
    *pvt = (psa->fFeatures & FADF_DISPATCH) ? VT_DISPATCH : VT_UNKNOWN;
  } else {
    DWORD type;
    std::memcpy(&type, prefixOf(psa) + kPrefix - 4, 4);
    *pvt = static_cast<VARTYPE>(type);
  }
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
  if (!ppsaOut) return E_INVALIDARG;
  *ppsaOut = nullptr;
  if (!psa) return S_OK;
  VARTYPE vt;
  SafeArrayGetVartype(psa, &vt);
  SAFEARRAY* copy = allocDescriptor(vt, psa->cDims);
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy->rgsabound, psa->rgsabound, psa->cDims * sizeof(SAFEARRAYBOUND));
  size_t cells = cellCount(psa);
  copy->pvData = allocData(cells, copy->cbElements);
  if (!copy->pvData) {
    freeDescriptor(copy);
    return E_OUTOFMEMORY;
  }
  for (size_t i = 0; i < cells; ++i) {
    HRESULT hr = copyElement(copy, static_cast<unsigned char*>(copy->pvData) + i * copy->cbElements,
                             static_cast<unsigned char*>(psa->pvData) + i * psa->cbElements);
    if (FAILED(hr)) {
      // Cells not yet reached are still zero, so destroying the half-filled copy releases just
      // what was duplicated.
      SafeArrayDestroy(copy);
      return hr;
    }
  }
  *ppsaOut = copy;
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

// Dimensions count from 1 at the left: of three, dimension 1 is stored at index 2 and dimension 3
// at index 0.
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
  if (!psa || !plLbound) return E_INVALIDARG;
  if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
  *plLbound = psa->rgsabound[psa->cDims - nDim].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
  if (!psa || !plUbound) return E_INVALIDARG;
  if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
  // Lower bound 5 with 3 elements gives an upper bound of 7, and an empty dimension starting at 0
  // gives -1.
  const SAFEARRAYBOUND& bound = psa->rgsabound[psa->cDims - nDim];
  *plUbound = static_cast<LONG>(static_cast<long long>(bound.lLbound) + bound.cElements - 1);
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks >= kMaxLocks) return E_UNEXPECTED;
  ++psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks == 0) return E_UNEXPECTED;
  --psa->cLocks;
  return S_OK;
}

// On success the caller holds a lock and gives it back with SafeArrayUnaccessData; until then
// SafeArrayDestroy and SafeArrayRedim refuse. A failed lock yields a null pointer.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
  if (!psa || !ppvData) return E_INVALIDARG;
  HRESULT hr = SafeArrayLock(psa);
  *ppvData = SUCCEEDED(hr) ? psa->pvData : nullptr;
  return hr;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

// Hands out a duplicate that the caller must release. What pv pointed to before is overwritten
// without being freed.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
  if (!psa || !rgIndices || !pv) return E_INVALIDARG;
  long long cell = cellOf(psa, rgIndices);
  if (cell < 0) return DISP_E_BADINDEX;
  SafeArrayLock(psa);
  HRESULT hr = copyElement(psa, pv, static_cast<unsigned char*>(psa->pvData) + cell * psa->cbElements);
  SafeArrayUnlock(psa);
  return hr;
}

// The meaning of pv depends on the type: for strings and interfaces it is the BSTR or interface
// pointer itself, for other types the address of the value. The array takes its own copy or
// reference, so the caller keeps what it passed.
HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
  if (!psa || !rgIndices) return E_INVALIDARG;
  // A null pointer is a value for interface and string arrays only.
  if (!pv && !(psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH | FADF_BSTR))) return E_INVALIDARG;
  long long cell = cellOf(psa, rgIndices);
  if (cell < 0) return DISP_E_BADINDEX;
  void* target = static_cast<unsigned char*>(psa->pvData) + cell * psa->cbElements;
  SafeArrayLock(psa);
  HRESULT hr = S_OK;
  if (psa->fFeatures & FADF_BSTR) {
    BSTR source = static_cast<BSTR>(pv);
    BSTR copy = nullptr;
    if (source) copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source), SysStringByteLen(source));
    if (source && !copy) {
      hr = E_OUTOFMEMORY;
    } else {
      // The old string goes after the copy exists, so running out of memory leaves the cell as it
      // was, and putting a cell's own string back works.
      SysFreeString(*static_cast<BSTR*>(target));
      *static_cast<BSTR*>(target) = copy;
    }
  } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    auto* object = static_cast<IUnknown*>(pv);
    // Adding the new reference before releasing the old one matters when both are the same object,
    // whose count could otherwise reach zero.
    if (object) object->AddRef();
    IUnknown* old = *static_cast<IUnknown**>(target);
    *static_cast<IUnknown**>(target) = object;
    if (old) old->Release();
  } else if (psa->fFeatures & FADF_VARIANT) {
    hr = VariantCopy(static_cast<VARIANT*>(target), static_cast<const VARIANT*>(pv));
  } else {
    std::memcpy(target, pv, psa->cbElements);
  }
  SafeArrayUnlock(psa);
  return hr;
}

// Changes the right-most dimension, stored as rgsabound[0]. Its stride is the largest, so existing
// cells keep their places. Going from 3 by 4 to 3 by 6 has inner = 3 and takes 12 cells to 18,
// with cells 12 to 17 zeroed.
HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* psaboundNew) {
  if (!psa || !psaboundNew || (psa->fFeatures & FADF_FIXEDSIZE)) return E_INVALIDARG;
  if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  size_t oldCells = cellCount(psa);
  size_t inner = 1;  // cells per step of the right-most index
  for (USHORT i = 1; i < psa->cDims; ++i) inner *= psa->rgsabound[i].cElements;
  size_t newCells = inner * psaboundNew->cElements;
  if (newCells != oldCells) {
    if (standin::com::allocationFails()) return E_OUTOFMEMORY;
    // Dropped cells have to release their contents while they are still part of the allocation.
    if (newCells < oldCells) clearCells(psa, newCells, oldCells);
    void* data = std::realloc(psa->pvData, (newCells ? newCells : 1) * psa->cbElements);
    if (!data) return E_OUTOFMEMORY;
    psa->pvData = data;
    if (newCells > oldCells)
      std::memset(static_cast<unsigned char*>(data) + oldCells * psa->cbElements, 0,
                  (newCells - oldCells) * psa->cbElements);
  }
  psa->rgsabound[0] = *psaboundNew;
  return S_OK;
}
