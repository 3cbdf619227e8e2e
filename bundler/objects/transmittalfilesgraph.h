// CTransmittalFilesGraph: the files of a job in a directed graph over the
// host's graph classes, an edge running from a referencing file to the file
// it references, below a root record that stands for the job. The graph
// holds one reference per record; records are found by name through an
// index kept beside the graph.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "bundler/objects/transmittalfile.h"
#include "bundler/transmittal.h"
#include "com/atlbase.h"
#include "com/atlcom.h"

class OvDbGraph;

namespace bundler {

class CTransmittalFilesGraph : public CComObjectRootEx<CComSingleThreadModel>,
                               public CComCoClass<CTransmittalFilesGraph, CLSID_TransmittalFilesGraph>,
                               public IDispatchImpl<ITransmittalFilesGraph>,
                               public IDispatchImpl<ITransmittalFilesGraphPrivate> {
 public:
  using ComMap = ::ComMap<ITransmittalFilesGraph, ComEntryIid<IID_IDispatch, ITransmittalFilesGraph>,
                          ITransmittalFilesGraphPrivate>;

  CTransmittalFilesGraph();
  ~CTransmittalFilesGraph();
  HRESULT FinalConstruct();

  // A new graph with its root, reference count 0 (the caller AddRefs).
  static HRESULT create(CTransmittalFilesGraph** out);
  static CTransmittalFilesGraph* fromInterface(ITransmittalFilesGraph* graph);

  // The first file node (graph order) whose record's name equals the name
  // without regard to case; null when none. Names are indexed as they were
  // when the record was added: code that renames a record in the graph
  // calls reindex.
  CComPtr<ITransmittalFile> findFileByName(const std::u16string& name) const;
  void reindex(CTransmittalFile* record, const std::u16string& oldName);
  // The same by walking every file node (the literal form the index
  // answers for).
  CComPtr<ITransmittalFile> findFileByNameWalking(const std::u16string& name) const;
  // The sum of the found files' sizes (only included ones when asked), 64-bit.
  uint64_t totalSize64(bool onlyIncluded) const;
  int fileNodeCount() const;
  CTransmittalFile* rootRecord() const { return root_; }
  // Whether the record's node is in this graph.
  bool contains(const CTransmittalFile* record) const;

  // ITransmittalFilesGraph
  HRESULT STDMETHODCALLTYPE GetRoot(ITransmittalFile** root) override;
  HRESULT STDMETHODCALLTYPE AddDependency(ITransmittalFile* from, ITransmittalFile* to) override;
  HRESULT STDMETHODCALLTYPE RemoveFileTree(ITransmittalFile* file, ITransmittalFile* parent) override;
  HRESULT STDMETHODCALLTYPE GetFileCount(LONG countMissing, LONG countExcluded, LONG* count) override;
  HRESULT STDMETHODCALLTYPE GetFile(LONG index, ITransmittalFile** file) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE GetTotalSize(LONG onlyIncluded, LONG* size) override;
  HRESULT STDMETHODCALLTYPE RemoveFile(ITransmittalFile* file, ITransmittalFile* parent, LONG recursive) override;
  HRESULT STDMETHODCALLTYPE AddFile(ITransmittalFile* file, ITransmittalFile* parent, LONG* status) override;
  HRESULT STDMETHODCALLTYPE AddFileRecord(ITransmittalFile* file, ITransmittalFile* parent, CTransmittalFile* record,
                                          LONG* status) override;
  // ITransmittalFilesGraphPrivate
  HRESULT STDMETHODCALLTYPE GetNode(LONG index, OvDbGraphNode** node) override;
  HRESULT STDMETHODCALLTYPE LinkFile(OvDbGraphNode* node, ITransmittalFile* referencingFile, LONG* status) override;

 private:
  void releaseAll();
  HRESULT makeRoot();
  void indexAdd(CTransmittalFile* record);
  void indexRemove(CTransmittalFile* record);

  std::unique_ptr<OvDbGraph> graph_;
  CTransmittalFile* root_ = nullptr;
  // Folded name -> records of that name (several records may share one).
  std::unordered_multimap<std::u16string, CTransmittalFile*> byName_;
};

// The fold under which file names are compared: A-Z and the Latin-1 capitals
// to lower case.
std::u16string foldedName(std::u16string_view name);

}  // namespace bundler
