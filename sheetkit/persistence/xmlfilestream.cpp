/*
 * Sits between a caller and a file's stream, decoding bytes on the way in and encoding them on the
 * way out, one for one, so sizes and offsets match the stored file. The wrapper keeps no position
 * of its own: Read asks the inner stream where it stands, and at 0 decidePlain examines the
 * opening text and sets scrambled_, which then holds until position 0 is read again. Write ignores
 * that flag, and the remaining stream calls reach the inner stream unchanged.
 */
#include "sheetkit/persistence/xmlfilestream.h"

#include <memory>
#include <new>

#include "sheetkit/persistence/scramble.h"
#include "sheetkit/strings/omstring.h"

namespace ovsm {

// Blanks are trimmed before the cut to the marker's length; cut first, they would use up some of
// its characters.
bool beginsWithPlainMarker(const char* bytes) {
  OmString text;
  text = bytes;
  OmString start = text.trimLeftChars(OmString(u" \t\n\r")).left(scramble::kPlainMarkerLength);
  OmString marker;
  marker = scramble::kPlainMarker;
  return start.collateNoCase(marker) == 0;
}

COvSmCustomXmlFileStream::COvSmCustomXmlFileStream(IStream* inner) : inner_(inner) {
  if (inner_) inner_->AddRef();
}

COvSmCustomXmlFileStream::~COvSmCustomXmlFileStream() {
  if (inner_) inner_->Release();
}

HRESULT STDMETHODCALLTYPE COvSmCustomXmlFileStream::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IStream)) return E_NOINTERFACE;
  *ppv = static_cast<IStream*>(this);
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE COvSmCustomXmlFileStream::AddRef() { return ++refs_; }

ULONG STDMETHODCALLTYPE COvSmCustomXmlFileStream::Release() {
  // The count is kept in a local because refs_ is gone once the object has deleted itself.
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT COvSmCustomXmlFileStream::decidePlain() {
  // Zero-filled and read one byte short, so buffer[4095] stays 0 and ends the text. The marker
  // must end within these 4095 bytes to be seen.
  char buffer[4096] = {};
  ULONG got = 0;
  HRESULT hr = inner_->Read(buffer, 4095, &got);
  if (FAILED(hr)) return hr;
  scrambled_ = !beginsWithPlainMarker(buffer);
  LARGE_INTEGER start{};
  // Goes back to the start so that the caller's Read gets the bytes just examined.
  return inner_->Seek(start, STREAM_SEEK_SET, nullptr);
}

HRESULT STDMETHODCALLTYPE COvSmCustomXmlFileStream::Read(void* pv, ULONG cb, ULONG* pcbRead) {
  if (!inner_) return E_FAIL;
  LARGE_INTEGER none{};
  ULARGE_INTEGER position{};
  // A move of 0 from the current place just reports the position, so seeks made directly on the
  // inner stream count too.
  HRESULT hr = inner_->Seek(none, STREAM_SEEK_CUR, &position);
  if (FAILED(hr)) return hr;
  if (position.QuadPart == 0) {
    hr = decidePlain();
    if (FAILED(hr)) return hr;
  }
  ULONG got = 0;
  hr = inner_->Read(pv, cb, &got);
  // Set before the failure check, so a failed read still reports its count.
  if (pcbRead) *pcbRead = got;
  if (FAILED(hr)) return hr;
  if (scrambled_) {
    auto* bytes = static_cast<std::uint8_t*>(pv);
    for (ULONG i = 0; i < got; ++i) bytes[i] = scramble::decode(bytes[i]);
  }
  return hr;
}

HRESULT STDMETHODCALLTYPE COvSmCustomXmlFileStream::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
  if (!inner_) return E_FAIL;
  // Encodes into a copy because the caller's buffer is const. A null pv is handed on as null, and
  // the inner stream gives the result.
  std::unique_ptr<std::uint8_t[]> copy(new (std::nothrow) std::uint8_t[cb ? cb : 1]);
  if (!copy) return E_FAIL;
  const auto* bytes = static_cast<const std::uint8_t*>(pv);
  for (ULONG i = 0; i < cb && bytes; ++i) copy[i] = scramble::encode(bytes[i]);
  return inner_->Write(bytes ? copy.get() : nullptr, cb, pcbWritten);
}

HRESULT STDMETHODCALLTYPE COvSmCustomXmlFileStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
  return inner_ ? inner_->Seek(move, origin, position) : E_FAIL;
}
HRESULT STDMETHODCALLTYPE COvSmCustomXmlFileStream::SetSize(ULARGE_INTEGER size) {
  return inner_ ? inner_->SetSize(size) : E_FAIL;
}
// The inner stream does the copying, so the target receives the stored bytes, not decoded ones.
HRESULT STDMETHODCALLTYPE COvSmCustomXmlFileStream::CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* read,
                                                           ULARGE_INTEGER* written) {
  return inner_ ? inner_->CopyTo(target, cb, read, written) : E_FAIL;
}
HRESULT STDMETHODCALLTYPE COvSmCustomXmlFileStream::Commit(DWORD flags) {
  return inner_ ? inner_->Commit(flags) : E_FAIL;
}
HRESULT STDMETHODCALLTYPE COvSmCustomXmlFileStream::Revert() { return inner_ ? inner_->Revert() : E_FAIL; }
HRESULT STDMETHODCALLTYPE COvSmCustomXmlFileStream::LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb,
                                                               DWORD lockType) {
  return inner_ ? inner_->LockRegion(offset, cb, lockType) : E_FAIL;
}
HRESULT STDMETHODCALLTYPE COvSmCustomXmlFileStream::UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb,
                                                                 DWORD lockType) {
  return inner_ ? inner_->UnlockRegion(offset, cb, lockType) : E_FAIL;
}
HRESULT STDMETHODCALLTYPE COvSmCustomXmlFileStream::Stat(STATSTG* stat, DWORD flag) {
  return inner_ ? inner_->Stat(stat, flag) : E_FAIL;
}
// The clone is the inner stream's own, without this wrapper, so it too reads stored bytes.
HRESULT STDMETHODCALLTYPE COvSmCustomXmlFileStream::Clone(IStream** clone) {
  return inner_ ? inner_->Clone(clone) : E_FAIL;
}

HRESULT createXmlFileStream(IStream* inner, IStream** stream) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  auto* made = new (std::nothrow) COvSmCustomXmlFileStream(inner);
  if (!made) return E_OUTOFMEMORY;
  // Takes the count from 0 to 1; that reference is the caller's.
  return made->QueryInterface(IID_IStream, reinterpret_cast<void**>(stream));
}

}  // namespace ovsm
