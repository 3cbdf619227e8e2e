// The filer's life cycle, its document and stack, and writing.
#include "sheetkit/persistence/xmlfiler.h"

#include <unordered_map>

#include "com/objbase.h"
#include "sheetkit/persistence/classid_text.h"
#include "sheetkit/persistence/comfailure.h"
#include "sheetkit/persistence/xmlfiler_util.h"
#include "sheetkit/persistence/xmlfilestream.h"

using ovsm::check;
using ovsm::checkPointer;
using ovsm::fail;
using ovsm::guarded;

namespace ovsm {

CComPtr<IXMLDOMDocument> createDataFileDocument() {
  CComPtr<IUnknown> made;
  CComPtr<IXMLDOMDocument> document;
  if (FAILED(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER |
                                                                CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
                              IID_IUnknown, reinterpret_cast<void**>(&made))) ||
      FAILED(OleRun(made)) || FAILED(made->QueryInterface(IID_PPV_ARGS(&document))) || !document ||
      FAILED(document->put_async(VARIANT_FALSE)) || FAILED(document->put_validateOnParse(VARIANT_FALSE)) ||
      FAILED(document->put_resolveExternals(VARIANT_FALSE)))
    return nullptr;
  return document;
}

const CComBSTR& fixedName(const OLECHAR* name) {
  // Element and attribute names the filer writes again and again: string
  // literals, made into a BSTR once per thread and found by their address.
  thread_local std::unordered_map<const OLECHAR*, CComBSTR> names;
  auto found = names.find(name);
  if (found != names.end()) return found->second;
  CComBSTR text(name);
  if (!text) fail(E_OUTOFMEMORY);
  return names.emplace(name, std::move(text)).first->second;
}

BSTR longText(LONG value) {
  char16_t digits[12];
  char16_t* end = digits + 12;
  char16_t* at = end;
  unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    *--at = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--at = u'-';
  return SysAllocStringLen(at, static_cast<UINT>(end - at));
}

HRESULT valueText(const VARIANT* value, CComBSTR& text) {
  // Integers of at most 32 bits are written as their decimal digits, as the
  // conversion writes them, without a converted VARIANT.
  if (value->vt == VT_I4 || value->vt == VT_I2 || value->vt == VT_INT) {
    text.Attach(longText(value->vt == VT_I2 ? value->iVal : value->vt == VT_INT ? value->intVal : value->lVal));
    return text ? S_OK : E_OUTOFMEMORY;
  }
  CComVariant converted;
  HRESULT hr = VariantChangeType(&converted, value, 0, VT_BSTR);
  if (FAILED(hr)) return hr;
  text.Attach(converted.bstrVal);
  converted.vt = VT_EMPTY;
  return S_OK;
}

}  // namespace ovsm

COvSmXmlFiler::~COvSmXmlFiler() { reset(); }

void COvSmXmlFiler::reset() {
  stack_.clear();
  cursor_.Release();
  stream_.Release();
  database_.Release();
  document_.Release();
  writtenIds_.clear();
  readHandles_.clear();
  heldIds_.clear();
  classTexts_.clear();
  writingSeparate_ = -1;
  loaded_ = writing_ = false;
}

void COvSmXmlFiler::ensureDocument() {
  if (document_) return;
  document_ = ovsm::createDataFileDocument();
  if (!document_) fail(E_FAIL);
}

IXMLDOMNode* COvSmXmlFiler::innermost() {
  if (stack_.empty()) fail(E_FAIL);
  return stack_.back().element;
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::Init(IUnknown* stream, IUnknown* database, VARIANT_BOOL writing) {
  return guarded([&] {
    reset();
    checkPointer(stream);
    CComPtr<IStream> inner;
    HRESULT hr = stream->QueryInterface(IID_PPV_ARGS(&inner));
    if (FAILED(hr) || !inner) return FAILED(hr) ? hr : E_NOINTERFACE;
    if (FAILED(ovsm::createXmlFileStream(inner, &stream_)) || !stream_) return E_FAIL;
    checkPointer(database);
    database_ = database;
    writing_ = writing != VARIANT_FALSE;
    ensureDocument();
    if (writing_) {
      CComPtr<IXMLDOMNode> first;
      CComBSTR firstName;
      if (document_->get_firstChild(&first) == S_OK && first) first->get_nodeName(&firstName);
      if (!firstName || !ovsm::sameText(firstName, u"xml")) {
        CComPtr<IXMLDOMNode> declaration;
        CComVariant type(static_cast<LONG>(NODE_PROCESSING_INSTRUCTION));
        if (FAILED(document_->createNode(type, CComBSTR(u"xml"), CComBSTR(u""), &declaration)) || !declaration)
          return E_FAIL;
        setAttribute(declaration, u"encoding", CComBSTR(u"UTF-8"));
        CComVariant before;
        CComPtr<IXMLDOMElement> root;
        if (document_->get_documentElement(&root) == S_OK && root) before = CComVariant(static_cast<IUnknown*>(root));
        CComPtr<IXMLDOMNode> inserted;
        check(document_->insertBefore(declaration, before, &inserted));
      }
    } else {
      loaded_ = false;
    }
    CComPtr<IXMLDOMNode> documentNode;
    check(document_->QueryInterface(IID_PPV_ARGS(&documentNode)));
    stack_.push_back({nullptr, documentNode});
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::Flush(VARIANT_BOOL save) {
  if (!save || !writing_) return S_OK;
  return guarded([&] {
    HRESULT hr = document_ && stream_ ? document_->save(CComVariant(static_cast<IUnknown*>(stream_.p))) : E_FAIL;
    reset();
    return FAILED(hr) ? hr : S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::GetDatabase(IOvSmDatabase** database) {
  if (!database) return E_POINTER;
  *database = nullptr;
  if (!database_) return E_POINTER;
  return database_->QueryInterface(IID_PPV_ARGS(database));
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::GetCurrentObject(IOvSmPersist** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (stack_.empty()) return E_FAIL;
  if (!stack_.back().object) return S_FALSE;
  return stack_.back().object.CopyTo(object);
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::GetParentObject(IOvSmPersist** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (stack_.size() < 2) return E_FAIL;
  const Entry& parent = stack_[stack_.size() - 2];
  if (!parent.object) return S_FALSE;
  return parent.object.CopyTo(object);
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::GetCurrentAttributes(SAFEARRAY** names, SAFEARRAY** values) {
  if (!names || !values) return E_POINTER;
  *names = *values = nullptr;
  if (stack_.empty()) return E_FAIL;
  return guarded([&] {
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    if (stack_.back().element->get_attributes(&attributes) != S_OK || !attributes) return E_FAIL;
    LONG count = 0;
    check(attributes->get_length(&count));
    if (count <= 0) return E_FAIL;
    SAFEARRAY* madeNames = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(count));
    SAFEARRAY* madeValues = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(count));
    HRESULT hr = (madeNames && madeValues) ? S_OK : E_OUTOFMEMORY;
    for (LONG i = 0; i < count && SUCCEEDED(hr); ++i) {
      CComPtr<IXMLDOMNode> item;
      CComBSTR name, text;
      CComVariant value;
      hr = attributes->get_item(i, &item);
      if (SUCCEEDED(hr)) hr = item ? item->get_nodeName(&name) : E_FAIL;
      if (SUCCEEDED(hr)) hr = item->get_nodeValue(&value);
      if (SUCCEEDED(hr)) hr = ovsm::valueText(&value, text);
      if (SUCCEEDED(hr)) hr = SafeArrayPutElement(madeNames, &i, name.m_str);
      if (SUCCEEDED(hr)) hr = SafeArrayPutElement(madeValues, &i, text.m_str);
    }
    if (FAILED(hr)) {
      SafeArrayDestroy(madeNames);
      SafeArrayDestroy(madeValues);
      return hr;
    }
    *names = madeNames;
    *values = madeValues;
    return S_OK;
  });
}

// Writing.

CComPtr<IXMLDOMNode> COvSmXmlFiler::makeElement(const OLECHAR* name) {
  if (!name || !*name) fail(E_INVALIDARG);
  CComPtr<IXMLDOMNode> element;
  VARIANT type;
  type.vt = VT_I4;
  type.lVal = NODE_ELEMENT;
  if (FAILED(document_->createNode(type, CComBSTR(name), nullptr, &element)) || !element) fail(E_FAIL);
  return element;
}

CComPtr<IXMLDOMNode> COvSmXmlFiler::makeFixedElement(const OLECHAR* name) {
  CComPtr<IXMLDOMNode> element;
  VARIANT type;
  type.vt = VT_I4;
  type.lVal = NODE_ELEMENT;
  if (FAILED(document_->createNode(type, ovsm::fixedName(name), nullptr, &element)) || !element) fail(E_FAIL);
  return element;
}

void COvSmXmlFiler::setAttribute(IXMLDOMNode* element, const OLECHAR* name, BSTR value) {
  // The value is lent to the DOM, which copies it.
  CComBSTR empty;
  if (!value) {
    empty = u"";
    if (!empty) fail(E_OUTOFMEMORY);
  }
  VARIANT text;
  text.vt = VT_BSTR;
  text.bstrVal = value ? value : empty.m_str;
  // Elements set the attribute in one call (found and replaced in place, or
  // added after the others); the declaration takes it through its attribute
  // collection.
  CComQIPtr<IXMLDOMElement> asElement(element);
  if (asElement) {
    check(asElement->setAttribute(ovsm::fixedName(name), text));
    return;
  }
  CComPtr<IXMLDOMNamedNodeMap> attributes;
  if (element->get_attributes(&attributes) != S_OK || !attributes) fail(E_FAIL);
  CComBSTR attributeName(name);
  CComPtr<IXMLDOMNode> attribute;
  check(attributes->getNamedItem(attributeName, &attribute));
  if (!attribute) {
    CComPtr<IXMLDOMAttribute> made;
    check(document_->createAttribute(attributeName, &made));
    checkPointer(made.p);
    CComPtr<IXMLDOMNode> replaced;
    check(attributes->setNamedItem(made, &replaced));
    attribute = made;
  }
  check(attribute->put_nodeValue(text));
}

void COvSmXmlFiler::setAttribute(IXMLDOMNode* element, const OLECHAR* name, LONG value) {
  CComBSTR text;
  text.Attach(ovsm::longText(value));
  if (!text) fail(E_OUTOFMEMORY);
  setAttribute(element, name, text);
}

// The "clsid" text of a class as written, found once per class and filer.
BSTR COvSmXmlFiler::classTextOf(const CLSID& clsid) {
  for (const auto& [known, text] : classTexts_)
    if (IsEqualCLSID(known, clsid)) return text;
  ovsm::loadCompatibilityClassMap();
  CComBSTR classText;
  classText.Attach(ovsm::guidToGText(ovsm::compatibilityClassMap().forWriting(clsid)));
  if (!classText) fail(E_OUTOFMEMORY);
  classTexts_.emplace_back(clsid, std::move(classText));
  return classTexts_.back().second;
}

CComPtr<IXMLDOMNode> COvSmXmlFiler::makeObjectElement(IOvSmPersist* object) {
  CLSID clsid{};
  check(object->GetClassID(&clsid));
  CComPtr<IOvSmObjectId> id;
  check(object->GetObjectId(&id));
  checkPointer(id.p);
  CComBSTR handle;
  check(id->GetHandle(&handle));
  if (handle.Length() == 0) fail(E_POINTER);
  CComBSTR name;
  HRESULT hr = object->GetTypeName(&name);
  if (hr == S_FALSE || hr == E_NOTIMPL)
    name.Attach(ovsm::elementNameFromClassId(clsid));
  else
    check(hr);
  CComPtr<IXMLDOMNode> element = makeElement(name);
  setAttribute(element, u"clsid", classTextOf(clsid));
  setAttribute(element, u"ID", handle);
  CComPtr<IOvSmDatabase> database;
  if (writingSeparate_ < 0) {
    check(GetDatabase(&database));
    checkPointer(database.p);
    CComQIPtr<IOvSmDatabase_Internal2> internal(database);
    if (!internal) fail(E_POINTER);
    VARIANT_BOOL separate = VARIANT_FALSE;
    check(internal->GetUseSeparateDataFiles(&separate));
    writingSeparate_ = separate == VARIANT_TRUE ? 1 : 0;
  }
  if (writingSeparate_ == 1 && stack_.size() == 1) {
    CComPtr<IUnknown> sheetOrSubset;
    if (SUCCEEDED(object->QueryInterface(IID_IOvSmSheet, reinterpret_cast<void**>(&sheetOrSubset))) ||
        SUCCEEDED(object->QueryInterface(IID_IOvSmSubset, reinterpret_cast<void**>(&sheetOrSubset)))) {
      if (!database) check(GetDatabase(&database));
      checkPointer(database.p);
      CComBSTR version;
      check(database->GetDbVersion(&version));
      setAttribute(element, u"Version", version);
    }
  }
  return element;
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::WriteObject(IOvSmPersist* object) {
  return guarded([&] {
    ensureDocument();
    checkPointer(object);
    CComPtr<IOvSmObjectId> id;
    check(object->GetObjectId(&id));
    checkPointer(id.p);
    if (!writtenIds_.insert(id.p).second) return TYPE_E_DUPLICATEID;
    heldIds_.push_back(id);
    CComPtr<IXMLDOMNode> element = makeObjectElement(object);
    stack_.push_back({object, element});
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::EndWriteObject(VARIANT_BOOL keep) {
  if (stack_.empty()) return E_FAIL;
  return guarded([&] {
    Entry ended = stack_.back();
    stack_.pop_back();
    if (keep && !stack_.empty()) {
      CComPtr<IXMLDOMNode> appended;
      check(stack_.back().element->appendChild(ended.element, &appended));
    }
    return S_OK;
  });
}

HRESULT COvSmXmlFiler::writeChild(BSTR name, VARTYPE type, IOvSmPersist* child) {
  check(WriteObject(child));
  IXMLDOMNode* element = innermost();
  setAttribute(element, u"propname", name);
  setAttribute(element, u"vt", static_cast<LONG>(type));
  HRESULT hr = child->Save(this);
  if (FAILED(hr)) return hr;
  check(EndWriteObject(hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE));
  return hr;
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::WriteProperty(BSTR name, VARIANT* value) {
  if (!name || !value) return E_POINTER;
  return guarded([&]() -> HRESULT {
    VARTYPE vt = value->vt;
    if ((vt & (VT_ARRAY | VT_BYREF)) || vt == VT_RECORD) return E_NOTIMPL;
    if (vt == VT_EMPTY) return S_OK;
    if (vt == VT_BSTR && SysStringLen(value->bstrVal) == 0) return S_OK;
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
      IUnknown* object = value->punkVal;
      if (!object) return S_OK;
      if (CComQIPtr<IOvSmPersist> child{object}) return writeChild(name, vt, child);
      CComQIPtr<IOvSmObjectId> id(object);
      if (!id) return E_NOINTERFACE;
      VARIANT_BOOL valid = VARIANT_FALSE;
      check(id->IsValid(&valid));
      if (!valid) return S_OK;
      CComBSTR handle;
      check(id->GetHandle(&handle));
      CComPtr<IXMLDOMNode> element = makeFixedElement(u"OvSmProp");
      setAttribute(element, u"propname", name);
      setAttribute(element, u"vt", -1L);
      check(element->put_text(handle));
      CComPtr<IXMLDOMNode> appended;
      return check(innermost()->appendChild(element, &appended)), S_OK;
    }
    if (ovsm::isZeroOmittedType(vt) && ovsm::isZeroNumber(value)) return S_OK;
    // Text is lent to the DOM as it is; other values are converted.
    CComBSTR converted;
    BSTR text = value->bstrVal;
    if (vt != VT_BSTR) {
      check(ovsm::valueText(value, converted));
      text = converted;
    }
    CComPtr<IXMLDOMNode> element = makeFixedElement(u"OvSmProp");
    setAttribute(element, u"propname", name);
    setAttribute(element, u"vt", static_cast<LONG>(vt));
    check(element->put_text(text));
    CComPtr<IXMLDOMNode> appended;
    check(innermost()->appendChild(element, &appended));
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::WriteChildObject(IOvSmPersist* object) {
  if (!object) return E_POINTER;
  return guarded([&] {
    check(WriteObject(object));
    HRESULT hr = object->Save(this);
    if (FAILED(hr)) return hr;
    check(EndWriteObject(hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE));
    return hr;
  });
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::WriteRawData(BYTE* data, LONG size) {
  if (!data || size < 1) return S_FALSE;
  return guarded([&] {
    size_t characters = static_cast<size_t>(size) / 2;
    if (characters == 0) return E_OUTOFMEMORY;
    std::u16string text(u"<tempjunk>");
    text.append(reinterpret_cast<const char16_t*>(data), characters);
    text += u"</tempjunk>";
    CComPtr<IXMLDOMDocument> parsed = ovsm::createDataFileDocument();
    if (!parsed) return E_FAIL;
    VARIANT_BOOL ok = VARIANT_FALSE;
    CComBSTR xml(static_cast<int>(text.size()), text.c_str());
    if (!xml) return E_OUTOFMEMORY;
    if (FAILED(parsed->loadXML(xml, &ok)) || !ok) return E_FAIL;
    CComPtr<IXMLDOMElement> root;
    if (parsed->get_documentElement(&root) != S_OK || !root) return E_FAIL;
    IXMLDOMNode* target = innermost();
    std::vector<CComPtr<IXMLDOMNode>> copies;
    CComPtr<IXMLDOMNode> child;
    root->get_firstChild(&child);
    while (child) {
      CComPtr<IXMLDOMNode> copy;
      check(child->cloneNode(VARIANT_TRUE, &copy));
      copies.push_back(copy);
      CComPtr<IXMLDOMNode> next;
      child->get_nextSibling(&next);
      child = next;
    }
    for (IXMLDOMNode* copy : copies) {
      CComPtr<IXMLDOMNode> appended;
      check(target->appendChild(copy, &appended));
    }
    return S_OK;
  });
}

HRESULT COvSmXmlFiler::writeValueElement(const OLECHAR* elementName, VARIANT& value) {
  if (!document_) return E_FAIL;
  return guarded([&] {
    CComBSTR text;
    check(ovsm::valueText(&value, text));
    CComPtr<IXMLDOMNode> element = makeFixedElement(elementName);
    setAttribute(element, u"val", text);
    CComPtr<IXMLDOMNode> appended;
    check(innermost()->appendChild(element, &appended));
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::WriteGuid(const GUID* value) {
  if (!value) return E_POINTER;
  CComBSTR text;
  text.Attach(ovsm::guidToGText(*value));
  if (!text) return E_OUTOFMEMORY;
  CComVariant v(text);
  return writeValueElement(u"OvSmGuid", v);
}
HRESULT STDMETHODCALLTYPE COvSmXmlFiler::WriteInt(LONG value) {
  CComVariant v(value);
  return writeValueElement(u"OvSmInt", v);
}
HRESULT STDMETHODCALLTYPE COvSmXmlFiler::WriteDouble(double value) {
  CComVariant v(value);
  return writeValueElement(u"OvSmDouble", v);
}
HRESULT STDMETHODCALLTYPE COvSmXmlFiler::WriteString(BSTR value) {
  CComVariant v(value ? value : CComBSTR(u"").m_str);
  return writeValueElement(u"OvSmString", v);
}
HRESULT STDMETHODCALLTYPE COvSmXmlFiler::WriteExtra(VARIANT*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE COvSmXmlFiler::ReadExtra(VARIANT*) { return E_NOTIMPL; }
