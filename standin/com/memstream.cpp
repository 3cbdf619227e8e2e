// Streams over global memory blocks (CreateStreamOnHGlobal). Clones share the
// block and its size; the block is freed with the last of them when asked.
#include <cstring>
#include <memory>

#include "com/streams.h"
#include "standin/com/streambase.h"

namespace {

// What a stream and its clones hold in common. The shared_ptr count decides when the destructor
// runs, so the handle is freed after the last stream lets go, provided deleteOnRelease is set.
struct SharedBlock {
  HGLOBAL handle = nullptr;
  bool deleteOnRelease = false;
  // Bytes in the stream, which can be fewer than GlobalSize reports, because SetSize lowers this
  // without shrinking the block.
  ULONGLONG size = 0;
  ~SharedBlock() {
    if (deleteOnRelease) GlobalFree(handle);
  }
};

class MemoryStream final : public standin::com::StreamBase {
 public:
  MemoryStream(std::shared_ptr<SharedBlock> block, ULONGLONG position)
      : block_(std::move(block)), position_(position) {}
  HGLOBAL handle() const { return block_->handle; }

  HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (!pv) return STG_E_INVALIDPOINTER;
    // Seek may leave the position past the end, where a plain subtraction would wrap to a huge
    // count. With size 10 and position 8, a request for 5 yields 2 bytes.
    ULONGLONG available = position_ < block_->size ? block_->size - position_ : 0;
    ULONG count = available < cb ? static_cast<ULONG>(available) : cb;
    if (count > 0) {
      auto* data = static_cast<unsigned char*>(GlobalLock(block_->handle));
      if (!data) return E_HANDLE;
      std::memcpy(pv, data + position_, count);
      GlobalUnlock(block_->handle);
      position_ += count;
    }
    // A short or zero count still comes with S_OK, so callers detect the end through pcbRead.
    if (pcbRead) *pcbRead = count;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (!pv) return STG_E_INVALIDPOINTER;
    // Set ahead of the growth and lock steps, so a failure in either reports zero bytes written.
    if (pcbWritten) *pcbWritten = 0;
    if (cb == 0) return S_OK;
    ULONGLONG end = position_ + cb;
    if (end > block_->size) {
      ULARGE_INTEGER size;
      size.QuadPart = end;
      if (FAILED(SetSize(size))) return STG_E_MEDIUMFULL;
    }
    // Locked after SetSize, since growing can move the data and leave an earlier pointer stale.
    auto* data = static_cast<unsigned char*>(GlobalLock(block_->handle));
    if (!data) return E_HANDLE;
    std::memcpy(data + position_, pv, cb);
    GlobalUnlock(block_->handle);
    position_ = end;
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override {
    LONGLONG base;
    switch (dwOrigin) {
      case STREAM_SEEK_SET:
        base = 0;
        break;
      case STREAM_SEEK_CUR:
        base = static_cast<LONGLONG>(position_);
        break;
      case STREAM_SEEK_END:
        base = static_cast<LONGLONG>(block_->size);
        break;
      default:
        return STG_E_SEEKERROR;
    }
    // From the end of a 10-byte stream, a move of -3 gives 7. Targets past the end are accepted; a
    // negative one leaves the position as it was.
    LONGLONG target = base + dlibMove.QuadPart;
    if (target < 0) return STG_E_SEEKERROR;
    position_ = static_cast<ULONGLONG>(target);
    if (plibNewPosition) plibNewPosition->QuadPart = position_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER libNewSize) override {
    if (libNewSize.QuadPart == block_->size) return S_OK;
    if (libNewSize.QuadPart > 0xFFFFFFFFull) return STG_E_MEDIUMFULL;
    if (libNewSize.QuadPart > GlobalSize(block_->handle)) {
      if (!GlobalReAlloc(block_->handle, static_cast<SIZE_T>(libNewSize.QuadPart), GMEM_MOVEABLE)) return E_OUTOFMEMORY;
    }
    block_->size = libNewSize.QuadPart;
    return S_OK;
  }

  // Writes go straight to the block, so nothing is pending for Commit to flush.
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }

  HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD grfStatFlag) override {
    if (!pstatstg) return STG_E_INVALIDPOINTER;
    HRESULT hr = standin::com::checkStatFlag(grfStatFlag);
    if (FAILED(hr)) return hr;
    // Zeroing leaves the name pointer null, so the caller has no name to free whichever accepted
    // flag was passed.
    std::memset(pstatstg, 0, sizeof(STATSTG));
    pstatstg->type = STGTY_STREAM;
    pstatstg->cbSize.QuadPart = block_->size;
    pstatstg->grfMode = STGM_READWRITE;
    return S_OK;
  }

  // The clone starts at this stream's position and then moves on its own, while bytes and size
  // stay shared.
  HRESULT STDMETHODCALLTYPE Clone(IStream** ppstm) override {
    if (!ppstm) return STG_E_INVALIDPOINTER;
    *ppstm = new (std::nothrow) MemoryStream(block_, position_);
    return *ppstm ? S_OK : E_OUTOFMEMORY;
  }

 private:
  std::shared_ptr<SharedBlock> block_;
  ULONGLONG position_;
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm) {
  if (!ppstm) return E_INVALIDARG;
  *ppstm = nullptr;
  auto block = std::make_shared<SharedBlock>();
  if (hGlobal) {
    block->size = GlobalSize(hGlobal);
  } else {
    // A moveable block keeps its handle when SetSize has to grow it.
    hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD | GMEM_SHARE, 0);
    if (!hGlobal) return E_OUTOFMEMORY;
  }
  block->handle = hGlobal;
  block->deleteOnRelease = fDeleteOnRelease != FALSE;
  *ppstm = new (std::nothrow) MemoryStream(std::move(block), 0);
  return *ppstm ? S_OK : E_OUTOFMEMORY;
}

HRESULT GetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal) {
  if (!pstm || !phglobal) return E_INVALIDARG;
  // The cast picks out streams made by this class; another IStream implementation gets
  // E_INVALIDARG.
  auto* stream = dynamic_cast<MemoryStream*>(pstm);
  if (!stream) return E_INVALIDARG;
  *phglobal = stream->handle();
  return S_OK;
}
