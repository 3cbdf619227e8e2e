// The XML documents over any bytes, in both document classes: load from a
// stream; a document that loads gives XML text that loadXML takes back to
// the same text, and saves.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "com/atlbase.h"
#include "com/objbase.h"
#include "com/streams.h"
#include "msxml/msxml.h"

namespace {

CComPtr<IXMLDOMDocument3> newDocument(const CLSID& clsid) {
  CComPtr<IXMLDOMDocument3> document;
  if (CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&document)) != S_OK) std::abort();
  return document;
}

CComPtr<IStream> streamOf(const uint8_t* data, size_t size) {
  CComPtr<IStream> stream;
  if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) != S_OK) std::abort();
  ULONG written = 0;
  if (size > 0) stream->Write(data, static_cast<ULONG>(size), &written);
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  return stream;
}

std::u16string xmlOf(IXMLDOMDocument3* document) {
  CComBSTR text;
  if (document->get_xml(&text) != S_OK) std::abort();
  return std::u16string(text.m_str ? text.m_str : u"", text.Length());
}

void loadAndReload(const CLSID& clsid, const uint8_t* data, size_t size) {
  CComPtr<IXMLDOMDocument3> document = newDocument(clsid);
  VARIANT_BOOL ok = VARIANT_FALSE;
  document->load(CComVariant(static_cast<IUnknown*>(streamOf(data, size))), &ok);
  if (ok != VARIANT_TRUE) {
    CComPtr<IXMLDOMParseError> error;
    LONG code = 0;
    if (document->get_parseError(&error) != S_OK || error->get_errorCode(&code) != S_OK || code == 0) __builtin_trap();
    return;
  }
  std::u16string xml = xmlOf(document);
  CComPtr<IXMLDOMDocument3> again = newDocument(clsid);
  CComBSTR text(static_cast<int>(xml.size()), xml.data());
  again->loadXML(text, &ok);
  if (ok != VARIANT_TRUE || xmlOf(again) != xml) __builtin_trap();
  CComPtr<IStream> saved;
  if (CreateStreamOnHGlobal(nullptr, TRUE, &saved) != S_OK) std::abort();
  document->save(CComVariant(static_cast<IUnknown*>(saved)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  loadAndReload(CLSID_DOMDocument60, data, size);
  loadAndReload(CLSID_DOMDocument, data, size);
  return 0;
}
