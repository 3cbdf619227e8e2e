// COvSmXmlFiler: reads and writes sheet-set data files. The database hands
// it the file's stream and drives the object tree through it; every persist
// object writes its properties into its own XML element and reads them back.
// The filer owns the format: element and attribute names, the text of every
// value type, what is left out, how children nest, how an element's class is
// found and created on reading, and the peek at a file's revision.
//
// Only this module's own classes (and those a test allows) are created while
// reading; any other class named by a file becomes a persist proxy that keeps
// the element's content.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "com/atlcom.h"
#include "com/objidl.h"
#include "msxml/msxml.h"
#include "sheetkit/database/interfaces.h"
#include "sheetkit/persistence/filerattribute.h"
#include "sheetkit/server/classids.h"

namespace ovsm {
// Object elements nested deeper than this fail the read.
constexpr size_t kMaxObjectDepth = 1000;
}  // namespace ovsm

class COvSmXmlFiler : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<COvSmXmlFiler, CLSID_OvSmDSTFiler>,
                      public IOvSmFiler,
                      public IOvSmFiler_Internal,
                      public IOvSmFilerAttribute {
 public:
  using ComMap = ::ComMap<IOvSmFiler, IOvSmFiler_Internal, IOvSmFilerAttribute>;

  ~COvSmXmlFiler();

  // IOvSmFiler.
  HRESULT STDMETHODCALLTYPE Init(IUnknown* stream, IUnknown* database, VARIANT_BOOL writing) override;
  HRESULT STDMETHODCALLTYPE Flush(VARIANT_BOOL save) override;
  HRESULT STDMETHODCALLTYPE GetDatabase(IOvSmDatabase** database) override;
  HRESULT STDMETHODCALLTYPE WriteObject(IOvSmPersist* object) override;
  HRESULT STDMETHODCALLTYPE EndWriteObject(VARIANT_BOOL keep) override;
  HRESULT STDMETHODCALLTYPE BeginReadObject(IOvSmPersist* object) override;
  HRESULT STDMETHODCALLTYPE EndReadObject(VARIANT_BOOL setOwner) override;
  HRESULT STDMETHODCALLTYPE GetCurrentObject(IOvSmPersist** object) override;
  HRESULT STDMETHODCALLTYPE GetCurrentAttributes(SAFEARRAY** names, SAFEARRAY** values) override;
  HRESULT STDMETHODCALLTYPE GetFileRevision(LONG* revision) override;
  HRESULT STDMETHODCALLTYPE ReadChildObject(IOvSmPersist** object) override;
  HRESULT STDMETHODCALLTYPE ReadProperty(BSTR* name, VARIANT* value) override;
  HRESULT STDMETHODCALLTYPE ReadRawData(BYTE** data, ULONG* size) override;
  HRESULT STDMETHODCALLTYPE WriteChildObject(IOvSmPersist* object) override;
  HRESULT STDMETHODCALLTYPE WriteProperty(BSTR name, VARIANT* value) override;
  HRESULT STDMETHODCALLTYPE WriteRawData(BYTE* data, LONG size) override;
  HRESULT STDMETHODCALLTYPE ReadGuid(GUID* value) override;
  HRESULT STDMETHODCALLTYPE ReadInt(LONG* value) override;
  HRESULT STDMETHODCALLTYPE ReadDouble(double* value) override;
  HRESULT STDMETHODCALLTYPE ReadString(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE ReadExtra(VARIANT* value) override;
  HRESULT STDMETHODCALLTYPE WriteGuid(const GUID* value) override;
  HRESULT STDMETHODCALLTYPE WriteInt(LONG value) override;
  HRESULT STDMETHODCALLTYPE WriteDouble(double value) override;
  HRESULT STDMETHODCALLTYPE WriteString(BSTR value) override;
  HRESULT STDMETHODCALLTYPE WriteExtra(VARIANT* value) override;

  // IOvSmFiler_Internal.
  HRESULT STDMETHODCALLTYPE GetParentObject(IOvSmPersist** object) override;
  // IOvSmFilerAttribute.
  HRESULT STDMETHODCALLTYPE FindCurrentAttribute(BSTR name, BSTR* value) override;

 private:
  struct Entry {
    CComPtr<IOvSmPersist> object;
    CComPtr<IXMLDOMNode> element;  // reading
    // Writing: where the element starts in the text, its name (empty for the
    // file itself) and where its content starts (0 while its start tag is
    // open).
    size_t start = 0;
    size_t content = 0;
    std::string name;
  };

  void reset();
  void ensureDocument();
  void parseOnFirstUse();
  // Writing.
  BSTR classTextOf(const CLSID& clsid);
  void writeObjectStart(IOvSmPersist* object, Entry& entry);
  void beginContent();
  void endContent();
  void startTag(Entry& entry, std::u16string_view name);
  void writeAttribute(const OLECHAR* name, BSTR value);
  void writeAttribute(const OLECHAR* name, LONG value);
  void writePropertyElement(BSTR name, LONG vt, BSTR text);
  std::vector<std::pair<std::u16string, std::u16string>> writtenAttributes();
  static HRESULT attributeArrays(const std::vector<std::pair<std::u16string, std::u16string>>& written,
                                 SAFEARRAY** names, SAFEARRAY** values);
  HRESULT writeChild(BSTR name, VARTYPE type, IOvSmPersist* child);
  HRESULT writeValueElement(const OLECHAR* elementName, VARIANT& value);
  // Reading.
  // The attribute's text (null when null); false when there is none.
  bool attributeText(IXMLDOMNode* element, BSTR name, CComBSTR& text);
  bool attributeText(IXMLDOMElement* element, BSTR name, CComBSTR& text);
  // One of the format's own attributes: null when absent, else its text.
  CComBSTR attribute(IXMLDOMNode* element, const OLECHAR* name);
  CComBSTR attribute(IXMLDOMElement* element, const OLECHAR* name);
  HRESULT readObject(const OLECHAR* propertyName, IOvSmPersist** object);
  CLSID filteredClassId(const OLECHAR* propertyName, CLSID clsid);
  HRESULT createForReading(const CLSID& clsid, IXMLDOMNode* element, IOvSmPersist** object);
  HRESULT readValueText(CComBSTR& text);
  void advanceCursor();
  bool separateDataFiles();

  bool loaded_ = false;
  bool writing_ = false;
  CComPtr<IXMLDOMDocument> document_;
  std::deque<Entry> stack_;
  CComPtr<IStream> stream_;
  CComPtr<IXMLDOMNode> cursor_;
  CComPtr<IUnknown> database_;
  std::unordered_set<IOvSmObjectId*> writtenIds_;
  // Handles of the objects read so far: a file naming one twice is damaged.
  // Hashed: handles share long prefixes, which make ordered compares slow.
  std::unordered_set<std::u16string> readHandles_;
  std::vector<CComPtr<IOvSmObjectId>> heldIds_;
  // Writing: the "clsid" texts of the classes written so far, and whether
  // the database uses separate data files (-1: not asked yet).
  std::vector<std::pair<CLSID, CComBSTR>> classTexts_;
  int writingSeparate_ = -1;
  std::string out_;  // the text written so far, UTF-8
  bool rootWritten_ = false;
};
