// The XML documents over any bytes, in both document classes: load from a
// stream; a document that loads gives XML text that loadXML takes back to
// the same text, and saves. UTF-8 bytes, which are read without being
// widened, load as loadXML of their text does, to the same tree or error.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "com/atlbase.h"
#include "com/objbase.h"
#include "com/streams.h"
#include "msxml/msxml.h"
#include "standin/common/text.h"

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

struct Outcome {
  bool loaded = false;
  LONG code = 0, line = 0, linepos = 0;
  std::u16string reason, xml;
  bool operator==(const Outcome&) const = default;
};

Outcome outcomeOf(IXMLDOMDocument3* document, VARIANT_BOOL ok) {
  Outcome outcome;
  outcome.loaded = ok == VARIANT_TRUE;
  outcome.xml = xmlOf(document);
  CComPtr<IXMLDOMParseError> error;
  CComBSTR reason;
  if (document->get_parseError(&error) != S_OK) std::abort();
  error->get_errorCode(&outcome.code);
  error->get_line(&outcome.line);
  error->get_linepos(&outcome.linepos);
  error->get_reason(&reason);
  outcome.reason.assign(reason.m_str ? reason.m_str : u"", reason.Length());
  return outcome;
}

// Bytes that are read as UTF-8 (no mark, no NUL, no declared encoding) and
// widen and encode back to themselves.
void compareWithText(const CLSID& clsid, const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.empty() || bytes[0] != '<' || bytes.find('\0') != std::string::npos ||
      bytes.find("encoding") != std::string::npos)
    return;
  std::u16string text = standin::fromUtf8(bytes);
  if (standin::toUtf8(text) != bytes) return;
  CComPtr<IXMLDOMDocument3> fromBytes = newDocument(clsid), fromText = newDocument(clsid);
  VARIANT_BOOL byBytes = VARIANT_FALSE, byText = VARIANT_FALSE;
  fromBytes->load(CComVariant(static_cast<IUnknown*>(streamOf(data, size))), &byBytes);
  fromText->loadXML(CComBSTR(static_cast<int>(text.size()), text.data()), &byText);
  if (!(outcomeOf(fromBytes, byBytes) == outcomeOf(fromText, byText))) __builtin_trap();
}

void loadAndReload(const CLSID& clsid, const uint8_t* data, size_t size) {
  compareWithText(clsid, data, size);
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
