// Helpers of the XML document tests: a document made through COM, text
// in and out, and a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "com/atlbase.h"
#include "com/streams.h"
#include "msxml/msxml.h"
#include "standin/com/test_support.h"
#include "standin/common/text.h"

namespace standin::msxml::testing {

using standin::com::testing::Apartment;
using standin::com::testing::ScratchFolder;

// Creation goes through COM, so the thread must be in an apartment by then. A failure is recorded
// without stopping the test, and the caller then holds a null pointer.
inline CComPtr<IXMLDOMDocument3> newDocument(const CLSID& clsid = CLSID_DOMDocument60) {
  CComPtr<IXMLDOMDocument3> document;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&document)), S_OK);
  return document;
}

// loadXML's success.
inline bool loadText(IXMLDOMDocument* document, std::u16string_view text) {
  // The length is passed along because a string_view need not end in a null.
  CComBSTR source(static_cast<int>(text.size()), text.data());
  // Starting from false makes a call that fails without writing the result count as not loaded.
  VARIANT_BOOL ok = VARIANT_FALSE;
  document->loadXML(source, &ok);
  return ok == VARIANT_TRUE;
}

inline std::u16string xmlOf(IXMLDOMNode* node) {
  CComBSTR text;
  EXPECT_EQ(node->get_xml(&text), S_OK);
  // An empty BSTR may be a null pointer, which a string must not be built from.
  return std::u16string(text.m_str ? text.m_str : u"", text.Length());
}

inline std::u16string textOf(IXMLDOMNode* node) {
  CComBSTR text;
  node->get_text(&text);
  return std::u16string(text.m_str ? text.m_str : u"", text.Length());
}

inline std::u16string nameOf(IXMLDOMNode* node) {
  CComBSTR name;
  node->get_nodeName(&name);
  return std::u16string(name.m_str ? name.m_str : u"", name.Length());
}

// The bytes the document saves into a memory stream.
inline std::string savedBytes(IXMLDOMDocument* document) {
  CComPtr<IStream> stream;
  // TRUE lets the stream free its memory block at its last release.
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  EXPECT_EQ(document->save(CComVariant(static_cast<IUnknown*>(stream))), S_OK);
  STATSTG stat;
  // STATFLAG_NONAME asks for no name, which the caller would have to free.
  stream->Stat(&stat, STATFLAG_NONAME);
  std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
  LARGE_INTEGER zero{};
  // Saving leaves the position behind the written bytes, so reading without the seek would give
  // nothing.
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  if (!bytes.empty()) stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
  return bytes;
}

// The result code is dropped: null stands for no match as well as for a failed query.
inline CComPtr<IXMLDOMNode> select(IXMLDOMNode* context, const char16_t* query) {
  CComPtr<IXMLDOMNode> found;
  context->selectSingleNode(CComBSTR(query), &found);
  return found;
}

inline std::string u8(std::u16string_view text) { return standin::toUtf8(text); }

}  // namespace standin::msxml::testing
