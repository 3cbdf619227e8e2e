// Reading a data file: the parse on first use, the cursor over the elements,
// properties, child objects with class resolution and the proxy fallback,
// raw data, value elements and the revision peek.
#include <string>

#include "com/objbase.h"
#include "com/taskmem.h"
#include "sheetkit/model/persistproxy.h"
#include "sheetkit/persistence/classid_text.h"
#include "sheetkit/persistence/comfailure.h"
#include "sheetkit/persistence/filerattribute.h"
#include "sheetkit/persistence/xmlfiler.h"
#include "sheetkit/persistence/xmlfiler_util.h"
#include "sheetkit/server/module.h"
#include "sheetkit/strings/omstring.h"
#include "win/wstring.h"

using ovsm::check;
using ovsm::checkPointer;
using ovsm::fail;
using ovsm::guarded;

namespace {

// Returns false for a null node and for one whose type can't be read, so callers need no check of
// their own.
bool isElement(IXMLDOMNode* node) {
  DOMNodeType type = NODE_INVALID;
  return node && SUCCEEDED(node->get_nodeType(&type)) && type == NODE_ELEMENT;
}

// The node itself when it is an element, else the next element sibling:
// comments, instructions and stray text between elements are passed over.
CComPtr<IXMLDOMNode> elementFrom(CComPtr<IXMLDOMNode> node) {
  while (node && !isElement(node)) {
    CComPtr<IXMLDOMNode> next;
    node->get_nextSibling(&next);
    node = next;
  }
  return node;
}

bool isTextOrCData(IXMLDOMNode* node) {
  DOMNodeType type = NODE_INVALID;
  node->get_nodeType(&type);
  return type == NODE_TEXT || type == NODE_CDATA_SECTION;
}

// The text of an element exactly as stored: its text and CDATA children.
CComBSTR exactText(IXMLDOMNode* element) {
  std::u16string text;
  CComPtr<IXMLDOMNode> child;
  element->get_firstChild(&child);
  // A single text child (the usual value) is handed over as it is.
  if (child && isTextOrCData(child)) {
    CComPtr<IXMLDOMNode> next;
    // MSXML answers S_FALSE with a null pointer when there is no further sibling, which proves
    // that this child is the whole value.
    if (child->get_nextSibling(&next) == S_FALSE && !next) {
      CComVariant value;
      if (SUCCEEDED(child->get_nodeValue(&value)) && value.vt == VT_BSTR && value.bstrVal) {
        CComBSTR result;
        result.Attach(value.bstrVal);
        // The BSTR now belongs to result. Marking the variant empty stops its destructor from
        // freeing the string a second time.
        value.vt = VT_EMPTY;
        return result;
      }
      return CComBSTR(u"");
    }
  }
  while (child) {
    DOMNodeType type = NODE_INVALID;
    child->get_nodeType(&type);
    if (type == NODE_TEXT || type == NODE_CDATA_SECTION) {
      CComVariant value;
      if (SUCCEEDED(child->get_nodeValue(&value)) && value.vt == VT_BSTR && value.bstrVal)
        text.append(value.bstrVal, SysStringLen(value.bstrVal));
    }
    CComPtr<IXMLDOMNode> next;
    child->get_nextSibling(&next);
    child = next;
  }
  CComBSTR result(static_cast<int>(text.size()), text.c_str());
  if (!result) fail(E_OUTOFMEMORY);
  return result;
}

// The value takes the text over (the same BSTR, not a copy).
void holdText(CComVariant& value, CComBSTR text) {
  value.Clear();
  value.vt = VT_BSTR;
  value.bstrVal = text.Detach();
}

}  // namespace

bool COvSmXmlFiler::attributeText(IXMLDOMNode* element, BSTR name, CComBSTR& text) {
  CComQIPtr<IXMLDOMElement> asElement(element);
  return asElement && attributeText(asElement.p, name, text);
}

bool COvSmXmlFiler::attributeText(IXMLDOMElement* asElement, BSTR name, CComBSTR& text) {
  CComVariant value;
  // Attribute lookup answers S_FALSE with a VT_NULL value when the attribute is absent. Neither
  // case touches text.
  if (asElement->getAttribute(name, &value) != S_OK || value.vt == VT_NULL) return false;
  if (value.vt == VT_BSTR) {
    // Already text: taken over instead of converted to a copy.
    text.Attach(value.bstrVal);
    // Ownership has moved to text, so the variant must not free the string when it goes out of
    // scope.
    value.vt = VT_EMPTY;
  } else {
    check(ovsm::valueText(&value, text));
  }
  return true;
}

CComBSTR COvSmXmlFiler::attribute(IXMLDOMNode* element, const OLECHAR* name) {
  CComQIPtr<IXMLDOMElement> asElement(element);
  return asElement ? attribute(asElement.p, name) : CComBSTR();
}

CComBSTR COvSmXmlFiler::attribute(IXMLDOMElement* element, const OLECHAR* name) {
  CComBSTR text;
  if (!attributeText(element, ovsm::fixedName(name), text)) return CComBSTR();
  // Keeps "present but empty" apart from "absent": propname="" yields an empty, non-null string,
  // while a missing propname yields null. ReadProperty and ReadChildObject tell properties from
  // child objects by that null.
  if (!text) text = u"";
  return text;
}

// An element holds at most one attribute of a name, and none with an empty
// name: a name found on the element is the first of its arrays that
// GetCurrentAttributes would give. Any other case is answered through them.
HRESULT STDMETHODCALLTYPE COvSmXmlFiler::FindCurrentAttribute(BSTR name, BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  if (stack_.empty()) return E_FAIL;
  if (name && *name) {
    HRESULT hr = guarded([&] {
      CComBSTR text;
      if (!attributeText(stack_.back().element, name, text)) return S_FALSE;
      *value = text.Detach();
      return S_OK;
    });
    // S_FALSE here only means the direct lookup found nothing, so the search goes on through the
    // arrays. Success and real failures are final.
    if (hr != S_FALSE) return hr;
  }
  return ovsm::currentAttributeFromArrays(this, name, value);
}

// Moves to the next element among the siblings, or to null after the last one. A null cursor stays
// null, so a repeated call does no harm.
void COvSmXmlFiler::advanceCursor() {
  if (!cursor_) return;
  CComPtr<IXMLDOMNode> next;
  cursor_->get_nextSibling(&next);
  cursor_ = elementFrom(next);
}

// Parsing waits until the first BeginReadObject, which leaves the stream available to
// GetFileRevision until then. A failed parse leaves loaded_ false and keeps the stream.
void COvSmXmlFiler::parseOnFirstUse() {
  if (writing_ || loaded_) return;
  ensureDocument();
  if (!stream_) fail(E_POINTER);
  VARIANT_BOOL ok = VARIANT_FALSE;
  // A malformed document can come back as a success code with ok set to false, so both results are
  // tested.
  if (FAILED(document_->load(CComVariant(static_cast<IUnknown*>(stream_.p)), &ok)) || !ok) fail(E_FAIL);
  CComPtr<IXMLDOMElement> root;
  document_->get_documentElement(&root);
  cursor_ = root;
  // The document holds the whole content from here on. GetFileRevision refuses to run once loaded_
  // is set, because it would need this stream.
  stream_.Release();
  loaded_ = true;
}

bool COvSmXmlFiler::separateDataFiles() {
  CComQIPtr<IOvSmDatabase_Internal2> internal(database_);
  VARIANT_BOOL separate = VARIANT_FALSE;
  // A database that is missing, lacks the interface or fails the call counts as not using separate
  // files.
  return internal && SUCCEEDED(internal->GetUseSeparateDataFiles(&separate)) && separate == VARIANT_TRUE;
}

// Enters the element under the cursor: the object and its element go on the stack, and the cursor
// drops to the first child element, or to null if there is none. Each successful call needs a
// matching EndReadObject, which takes the cursor back out.
HRESULT STDMETHODCALLTYPE COvSmXmlFiler::BeginReadObject(IOvSmPersist* object) {
  return guarded([&] {
    parseOnFirstUse();
    if (!document_ || !cursor_) return E_POINTER;
    if (!object) return E_INVALIDARG;
    // Nesting is read recursively: a file nested too deeply is refused.
    if (stack_.size() > ovsm::kMaxObjectDepth) return E_FAIL;
    // The outermost object (the database) is begun without readObject: its
    // handle is taken here, so that no other object can share it.
    if (stack_.empty() || !stack_.back().object) {
      // Nested objects skip this because readObject has already entered their ID in readHandles_.
      // A second emplace would report every one of them as a duplicate.
      CComQIPtr<IXMLDOMElement> element(cursor_);
      CComBSTR handle = element ? attribute(element.p, u"ID") : CComBSTR();
      if (handle.Length() > 0 && !readHandles_.emplace(handle.m_str, handle.Length()).second) return TYPE_E_DUPLICATEID;
    }
    stack_.push_back({object, cursor_});
    CComPtr<IXMLDOMNode> first;
    cursor_->get_firstChild(&first);
    cursor_ = elementFrom(first);
    return S_OK;
  });
}

// Leaves the current object and puts the cursor on the element after it. Children the object did
// not read are skipped, since the position comes from the saved element and not from how far
// reading got.
HRESULT STDMETHODCALLTYPE COvSmXmlFiler::EndReadObject(VARIANT_BOOL setOwner) {
  cursor_.Release();
  if (stack_.empty()) return E_FAIL;
  return guarded([&] {
    Entry ended = stack_.back();
    // Popped before the owner is looked up, so that the top of the stack is now the enclosing
    // object. The outermost object finds the stack empty and gets a null owner.
    stack_.pop_back();
    cursor_ = ended.element;
    if (setOwner) {
      if (!ended.object) return E_POINTER;
      IOvSmPersist* owner = stack_.empty() ? nullptr : stack_.back().object.p;
      check(ended.object->SetOwner(owner));
    }
    advanceCursor();
    return S_OK;
  });
}

// Lets the enclosing object and then the database replace the class. They run in sequence: if the
// object turns A into B, the database is asked about B, and its answer stands.
CLSID COvSmXmlFiler::filteredClassId(const OLECHAR* propertyName, CLSID clsid) {
  auto filterWith = [&](IUnknown* candidate) {
    CComQIPtr<IOvSmClassIdFilter> filter(candidate);
    if (!filter) return;
    GUID replaced{};
    // The filter writes to a separate variable, so a failing filter leaves the class as it was.
    if (SUCCEEDED(filter->FilterClassId(propertyName, &clsid, &replaced))) clsid = replaced;
  };
  CComPtr<IOvSmPersist> current;
  // The new object is not on the stack yet, so the current object is the one that will contain it.
  if (GetCurrentObject(&current) == S_OK) filterWith(current);
  filterWith(database_);
  return clsid;
}

// The caller must pass a pointer already set to null, because it is tested and released below even
// when no creation was attempted.
HRESULT COvSmXmlFiler::createForReading(const CLSID& clsid, IXMLDOMNode* element, IOvSmPersist** object) {
  if (ovsm::isReadableClass(clsid) && SUCCEEDED(ovsm::createPersistObject(clsid, object)) && *object) return S_OK;
  // Creation may have failed and still left an object behind. It is released before the proxy
  // takes its place.
  if (*object) (*object)->Release();
  *object = nullptr;
  CComPtr<IUnknown> made;
  HRESULT hr = ovsm::createModuleObject(CLSID_OvSmPersistProxy, IID_IUnknown, reinterpret_cast<void**>(&made));
  if (SUCCEEDED(hr)) hr = OleRun(made);
  CComPtr<IOvSmPersistProxy> proxy;
  if (SUCCEEDED(hr)) hr = made->QueryInterface(IID_PPV_ARGS(&proxy));
  if (FAILED(hr)) return hr;
  // The proxy is given the class and the element name, since its own type tells nothing about the
  // element it stands for.
  check(proxy->SetClassID(&clsid));
  CComBSTR name;
  check(element->get_nodeName(&name));
  check(proxy->SetTypeName(name));
  return proxy->QueryInterface(IID_PPV_ARGS(object));
}

// Reads the element under the cursor as one object, nested objects included, and leaves the cursor
// on the next sibling. S_FALSE means there was no element left.
HRESULT COvSmXmlFiler::readObject(const OLECHAR* propertyName, IOvSmPersist** object) {
  if (!cursor_) return S_FALSE;
  if (!object) return E_POINTER;
  *object = nullptr;
  CComPtr<IXMLDOMNode> element = cursor_;
  CComQIPtr<IXMLDOMElement> asElement(element);
  // Two objects under one handle would share one id, which no save can write
  // again: the file is refused as damaged.
  CComBSTR handle = asElement ? attribute(asElement.p, u"ID") : CComBSTR();
  if (handle.Length() > 0 && !readHandles_.emplace(handle.m_str, handle.Length()).second) return TYPE_E_DUPLICATEID;
  CComBSTR clsidText = asElement ? attribute(asElement.p, u"clsid") : CComBSTR();
  CComBSTR elementName;
  check(element->get_nodeName(&elementName));
  // The class is settled in three steps whose order matters: from the clsid text and element name,
  // then through the filters, then through the compatibility map. The map therefore also applies
  // to a class that a filter supplied.
  CLSID clsid = ovsm::resolveElementClassId(clsidText, elementName);
  clsid = filteredClassId(propertyName, clsid);
  ovsm::loadCompatibilityClassMap();
  clsid = ovsm::compatibilityClassMap().forReading(clsid);
  CComPtr<IOvSmPersist> created;
  check(createForReading(clsid, element, &created));
  check(BeginReadObject(created));
  // Load calls back into this filer for its properties and children, so this is where the
  // recursion happens. The success code is kept because S_FALSE has a meaning of its own below.
  HRESULT loaded = check(created->Load(this));
  if (loaded == S_FALSE && separateDataFiles()) {
    // With separate data files, an object that answers S_FALSE is dropped without an owner. The
    // result is S_OK with a null object, so callers must test the pointer as well as the code.
    check(EndReadObject(VARIANT_FALSE));
    return S_OK;
  }
  // The owner is set only after loading has finished, so Load runs before SetOwner is called here.
  check(EndReadObject(VARIANT_TRUE));
  *object = created.Detach();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::ReadChildObject(IOvSmPersist** object) {
  if (!cursor_) return S_FALSE;
  return guarded([&] {
    // An element with a propname is a property. S_FALSE leaves the cursor on it, so ReadProperty
    // can still pick it up.
    if (attribute(cursor_, u"propname")) return S_FALSE;
    return readObject(nullptr, object);
  });
}

// Reads one property and moves past it. S_FALSE means that the children have ended or that the
// next element is a child object, which stays under the cursor for ReadChildObject.
HRESULT STDMETHODCALLTYPE COvSmXmlFiler::ReadProperty(BSTR* name, VARIANT* value) {
  if (!cursor_) return S_FALSE;
  if (!name || !value) return E_POINTER;
  *name = nullptr;
  return guarded([&]() -> HRESULT {
    CComQIPtr<IXMLDOMElement> element(cursor_);
    if (!element) return S_FALSE;
    CComBSTR propertyName = attribute(element.p, u"propname");
    if (!propertyName) return S_FALSE;
    CComBSTR typeText = attribute(element.p, u"vt");
    LONG vt = 0;
    if (!typeText || FAILED(VarI4FromStr(typeText, LOCALE_USER_DEFAULT, 0, &vt))) return E_FAIL;
    CComVariant read;
    if (vt == VT_RECORD) return E_NOTIMPL;
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
      CComPtr<IOvSmPersist> child;
      // This branch has no advanceCursor of its own: EndReadObject, called inside readObject, has
      // already moved on. A second step would skip the next sibling.
      check(readObject(propertyName, &child));
      if (!child) return E_POINTER;
      if (vt == VT_DISPATCH) {
        CComPtr<IDispatch> dispatch;
        check(child->QueryInterface(IID_PPV_ARGS(&dispatch)));
        read = dispatch.p;
      } else {
        read = static_cast<IUnknown*>(child.p);
      }
    } else if (vt == VT_BSTR) {
      holdText(read, exactText(cursor_));
      advanceCursor();
    } else if (vt == -1) {
      // A vt of -1 marks a reference: the element's text is the handle of an object, and the value
      // returned is the database's id for that handle, not the object itself.
      CComBSTR handle = exactText(cursor_);
      if (handle.Length() == 0) return E_POINTER;
      CComQIPtr<IOvSmDatabase> database(database_);
      checkPointer(database.p);
      LONG serial = 0;
      CComPtr<IOvSmObjectId> id;
      check(database->CreateObjectId(handle, &serial, &id));
      read = static_cast<IUnknown*>(id.p);
      advanceCursor();
    } else {
      CComVariant text;
      holdText(text, exactText(cursor_));
      advanceCursor();
      // Other types are stored as text and converted: vt="3" with the text 12 gives a VT_I4 of 12.
      // The cursor has already moved, so a failed conversion still consumes the element.
      check(VariantChangeType(&read, &text, 0, static_cast<VARTYPE>(vt)));
    }
    // Clears what the caller's variant held, so it must come in initialised. The name is handed
    // out last and stays null if an earlier step fails.
    check(VariantClear(value));
    check(read.Detach(value));
    *name = propertyName.Detach();
    return S_OK;
  });
}

// Returns the markup of everything inside the current object's element, whatever the cursor
// position, and does not move the cursor.
HRESULT STDMETHODCALLTYPE COvSmXmlFiler::ReadRawData(BYTE** data, ULONG* size) {
  if (!data || !size) return E_POINTER;
  *data = nullptr;
  *size = 0;
  if (stack_.empty()) return E_FAIL;
  return guarded([&] {
    std::u16string text;
    CComPtr<IXMLDOMNode> child;
    stack_.back().element->get_firstChild(&child);
    while (child) {
      CComBSTR xml;
      check(child->get_xml(&xml));
      text.append(xml.m_str ? xml.m_str : u"", xml.Length());
      CComPtr<IXMLDOMNode> next;
      child->get_nextSibling(&next);
      child = next;
    }
    if (text.empty()) return S_FALSE;
    // The size counts bytes of UTF-16 and there is no terminator: the content <a/> is 4 characters
    // and gives 8 bytes. The caller frees the buffer with CoTaskMemFree.
    ULONG bytes = static_cast<ULONG>(text.size() * sizeof(char16_t));
    auto* buffer = static_cast<BYTE*>(CoTaskMemAlloc(bytes));
    if (!buffer) return E_OUTOFMEMORY;
    std::memcpy(buffer, text.data(), bytes);
    *data = buffer;
    *size = bytes;
    return S_OK;
  });
}

// Shared by the typed readers, which must check first that the cursor is not null. It steps on
// before the text is converted, so an unreadable value is consumed too. An absent val gives null
// text.
HRESULT COvSmXmlFiler::readValueText(CComBSTR& text) {
  text = attribute(cursor_, u"val");
  advanceCursor();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::ReadString(BSTR* value) {
  if (!value || !cursor_) return E_POINTER;
  *value = nullptr;
  return guarded([&] {
    CComBSTR text;
    readValueText(text);
    *value = text.Detach();
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::ReadInt(LONG* value) {
  if (!value || !cursor_) return E_POINTER;
  return guarded([&] {
    CComBSTR text;
    readValueText(text);
    CComVariant source(text), converted;
    check(VariantChangeType(&converted, &source, 0, VT_I4));
    *value = converted.lVal;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::ReadDouble(double* value) {
  if (!value || !cursor_) return E_POINTER;
  return guarded([&] {
    CComBSTR text;
    readValueText(text);
    CComVariant source(text), converted;
    check(VariantChangeType(&converted, &source, 0, VT_R8));
    *value = converted.dblVal;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::ReadGuid(GUID* value) {
  if (!value || !cursor_) return E_POINTER;
  return guarded([&] {
    CComBSTR text;
    readValueText(text);
    // A missing val is passed on as empty text, so gTextToGuid decides the result.
    return ovsm::gTextToGuid(text ? text.m_str : u"", value);
  });
}

// Finds the revision by searching the start of the stream as plain text, without parsing. It works
// only before the first BeginReadObject, and leaves the stream position where it was.
HRESULT STDMETHODCALLTYPE COvSmXmlFiler::GetFileRevision(LONG* revision) {
  if (!revision) return E_POINTER;
  if (loaded_) return E_FAIL;
  if (!stream_) return E_POINTER;
  return guarded([&] {
    LARGE_INTEGER none{};
    ULARGE_INTEGER position{};
    check(stream_->Seek(none, STREAM_SEEK_CUR, &position));
    check(stream_->Seek(none, STREAM_SEEK_SET, nullptr));
    char buffer[4096] = {};
    ULONG got = 0;
    // Reads one byte less than the zeroed buffer holds, so the text stays terminated. A revision
    // beyond these 4095 bytes is not found.
    HRESULT read = stream_->Read(buffer, 4095, &got);
    LARGE_INTEGER back{};
    back.QuadPart = static_cast<LONGLONG>(position.QuadPart);
    // The position is restored before the read result is checked, so a failed read does not leave
    // the stream moved.
    check(stream_->Seek(back, STREAM_SEEK_SET, nullptr));
    check(read);
    OmString text;
    text = buffer;
    static const char16_t kMarker[] = u"<OvSmProp propname=\"FileRevision\" vt=\"3\">";
    // The match is literal: the same element with other spacing or attribute order is not
    // recognised.
    int at = text.find(kMarker, 0);
    if (at < 0) return E_FAIL;
    OmString after = text.mid(at + static_cast<int>(std::char_traits<char16_t>::length(kMarker)), text.length());
    int end = after.find(u"<", 0);
    // For 12</OvSmProp> the next "<" is at 2, so "12" is converted. An end of 0 means an empty
    // value, and a negative one that the value runs past the bytes read.
    if (end <= 0) return E_FAIL;
    *revision = _wtol(after.left(end).c_str());
    return S_OK;
  });
}
