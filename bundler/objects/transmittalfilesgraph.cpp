/*
 * Keeps the job's records in an OvDbGraph whose node 0 is the root, so client index i means node i
 * + 1 and walks over files start at 1. AddFile goes through AddFileRecord, which hands the
 * record's node to the graph, takes one reference and enters the name in byName_; LinkFile and
 * AddDependency add further edges. RemoveFile and releaseAll undo this: a record gets a fresh node
 * before the graph drops the old one, and the graph's reference is released last. The index holds
 * bare pointers, so an entry must not outlive that reference.
 */
#include "bundler/objects/transmittalfilesgraph.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "host/dbgraph.h"
#include "win/shlwapi.h"

namespace bundler {
namespace {

CTransmittalFile* recordOfNode(OvDbGraphNode* node) {
  return node ? static_cast<CTransmittalFile*>(node->data()) : nullptr;
}

bool sameName(const std::u16string& a, const std::u16string& b) {
  return StrCmpIW(a.c_str(), b.c_str()) == 0;
}

}  // namespace

// Both ranges lie 32 below their small letters, so U+00C9 becomes U+00E9. 0xD7 is left out because
// it is the multiplication sign, and adding 32 would turn it into the division sign.
std::u16string foldedName(std::u16string_view name) {
  std::u16string key(name);
  for (char16_t& c : key)
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c = static_cast<char16_t>(c + 32);
  return key;
}

CTransmittalFilesGraph::CTransmittalFilesGraph() : graph_(std::make_unique<OvDbGraph>()) {}

CTransmittalFilesGraph::~CTransmittalFilesGraph() { releaseAll(); }

HRESULT CTransmittalFilesGraph::FinalConstruct() { return makeRoot(); }

HRESULT CTransmittalFilesGraph::create(CTransmittalFilesGraph** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  CComObject<CTransmittalFilesGraph>* object = nullptr;
  const HRESULT hr = CComObject<CTransmittalFilesGraph>::CreateInstance(&object);
  if (SUCCEEDED(hr)) *out = object;
  return hr;
}

CTransmittalFilesGraph* CTransmittalFilesGraph::fromInterface(ITransmittalFilesGraph* graph) {
  return graph ? dynamic_cast<CTransmittalFilesGraph*>(graph) : nullptr;
}

// The root must be the first node added, as file lookups take node 0 for it. It is not entered in
// byName_, so a search by name cannot return it.
HRESULT CTransmittalFilesGraph::makeRoot() {
  CTransmittalFile* root = nullptr;
  HRESULT hr = CTransmittalFile::create(&root);
  if (FAILED(hr)) return hr;
  root->AddRef();
  if (graph_->addNode(root->node()) != Vorn::eOK) {
    root->Release();
    return E_OUTOFMEMORY;
  }
  root->nodeTakenOver();
  root_ = root;
  return S_OK;
}

// Every record gets a node of its own again (a client may keep a record the
// graph lets go), then the graph's nodes go and its references with them.
void CTransmittalFilesGraph::releaseAll() {
  // The records are gathered first because reset empties the graph, after which they could no
  // longer be reached to release them.
  std::vector<CTransmittalFile*> records;
  for (int i = 0; i < graph_->numNodes(); ++i)
    if (CTransmittalFile* record = recordOfNode(graph_->node(i))) records.push_back(record);
  for (CTransmittalFile* record : records) record->detachFromGraph();
  graph_->reset();
  byName_.clear();
  root_ = nullptr;
  for (CTransmittalFile* record : records) record->Release();
}

bool CTransmittalFilesGraph::contains(const CTransmittalFile* record) const {
  return record && record->node() && record->node()->owner() == graph_.get();
}

int CTransmittalFilesGraph::fileNodeCount() const { return std::max(0, graph_->numNodes() - 1); }

// Call this after record->name has changed: the old entry is found through oldName, while the new
// one is keyed by the current name.
void CTransmittalFilesGraph::reindex(CTransmittalFile* record, const std::u16string& oldName) {
  if (!contains(record) || record == root_) return;
  auto [first, last] = byName_.equal_range(foldedName(oldName));
  for (auto it = first; it != last; ++it) {
    if (it->second == record) {
      byName_.erase(it);
      break;
    }
  }
  indexAdd(record);
}

void CTransmittalFilesGraph::indexAdd(CTransmittalFile* record) { byName_.emplace(foldedName(record->name), record); }

void CTransmittalFilesGraph::indexRemove(CTransmittalFile* record) {
  auto [first, last] = byName_.equal_range(foldedName(record->name));
  for (auto it = first; it != last; ++it) {
    if (it->second == record) {
      byName_.erase(it);
      return;
    }
  }
  // A record renamed without reindex sits under a key its present name does not give. The full
  // scan finds it by pointer, since an entry left behind could point to a freed record.
  for (auto it = byName_.begin(); it != byName_.end(); ++it) {
    if (it->second == record) {
      byName_.erase(it);
      return;
    }
  }
}

// Records under one key come in no set order, so the lowest graph index wins, which is the match
// findFileByNameWalking reaches first. With matches at nodes 7 and 3 the result is node 3.
CComPtr<ITransmittalFile> CTransmittalFilesGraph::findFileByName(const std::u16string& name) const {
  CTransmittalFile* best = nullptr;
  int bestIndex = std::numeric_limits<int>::max();
  auto [first, last] = byName_.equal_range(foldedName(name));
  for (auto it = first; it != last; ++it) {
    CTransmittalFile* record = it->second;
    if (!sameName(record->name, name)) continue;
    int index = graph_->indexOf(record->node());
    if (index > 0 && index < bestIndex) {
      best = record;
      bestIndex = index;
    }
  }
  return CComPtr<ITransmittalFile>(best);
}

CComPtr<ITransmittalFile> CTransmittalFilesGraph::findFileByNameWalking(const std::u16string& name) const {
  for (int i = 1; i < graph_->numNodes(); ++i) {
    CTransmittalFile* record = recordOfNode(graph_->node(i));
    if (record && sameName(record->name, name)) return CComPtr<ITransmittalFile>(record);
  }
  return {};
}

uint64_t CTransmittalFilesGraph::totalSize64(bool onlyIncluded) const {
  uint64_t total = 0;
  for (int i = 1; i < graph_->numNodes(); ++i) {
    CTransmittalFile* record = recordOfNode(graph_->node(i));
    if (record && record->found && (!onlyIncluded || record->included)) total += record->size;
  }
  return total;
}

HRESULT CTransmittalFilesGraph::GetRoot(ITransmittalFile** root) {
  if (!root) return E_POINTER;
  *root = root_;
  if (root_) root_->AddRef();
  return S_OK;
}

HRESULT CTransmittalFilesGraph::AddDependency(ITransmittalFile* from, ITransmittalFile* to) {
  if (!from || !to || fileNodeCount() == 0) return E_INVALIDARG;
  CTransmittalFile* source = CTransmittalFile::fromInterface(from);
  CTransmittalFile* target = CTransmittalFile::fromInterface(to);
  if (!contains(source) || !contains(target) || source == root_ || target == root_) return E_INVALIDARG;
  return graph_->addEdge(source->node(), target->node()) == Vorn::eOK ? S_OK : E_INVALIDARG;
}

HRESULT CTransmittalFilesGraph::RemoveFileTree(ITransmittalFile* file, ITransmittalFile* parent) {
  return RemoveFile(file, parent, 1);
}

HRESULT CTransmittalFilesGraph::GetFileCount(LONG countMissing, LONG countExcluded, LONG* count) {
  if (!count) return E_POINTER;
  LONG n = 0;
  for (int i = 1; i < graph_->numNodes(); ++i) {
    CTransmittalFile* record = recordOfNode(graph_->node(i));
    if (record && (record->found || countMissing) && (record->included || countExcluded)) ++n;
  }
  *count = n;
  return S_OK;
}

HRESULT CTransmittalFilesGraph::GetFile(LONG index, ITransmittalFile** file) {
  if (!file) return E_POINTER;
  *file = nullptr;
  if (index < 0 || index >= fileNodeCount()) return E_INVALIDARG;
  if (CTransmittalFile* record = recordOfNode(graph_->node(index + 1))) {
    *file = record;
    record->AddRef();
  }
  return S_OK;
}

HRESULT CTransmittalFilesGraph::Reset() {
  releaseAll();
  return makeRoot();
}

HRESULT CTransmittalFilesGraph::GetTotalSize(LONG onlyIncluded, LONG* size) {
  if (!size) return E_POINTER;
  // The sum is capped at 0xFFFFFFFF and handed out as a bit pattern: 3 GiB arrives as a negative
  // LONG, which the caller must cast to uint32_t.
  uint64_t total = totalSize64(onlyIncluded != 0);
  *size = static_cast<LONG>(static_cast<uint32_t>(std::min<uint64_t>(total, 0xFFFFFFFFu)));
  return S_OK;
}

// Without a parent the file leaves the graph whatever refers to it; with one, a file that has two
// or more referrers loses only the edge from that parent. Parent and recursive together build no
// bridge, so children that nothing else references go too.
HRESULT CTransmittalFilesGraph::RemoveFile(ITransmittalFile* file, ITransmittalFile* parent, LONG recursive) {
  if (!file) return E_POINTER;
  CTransmittalFile* parentRecord = nullptr;
  if (parent) {
    parentRecord = CTransmittalFile::fromInterface(parent);
    if (fileNodeCount() == 0 || !contains(parentRecord)) return E_INVALIDARG;
  }
  CTransmittalFile* record = CTransmittalFile::fromInterface(file);
  if (!contains(record) || record == root_) return S_OK;
  OvDbGraphNode* node = record->node();
  if (!(parent && recursive)) {
    // Bridge the file: its referrers reference what it references.
    std::vector<OvDbGraphNode*> ins, outs;
    for (int i = 0; i < node->numIn(); ++i) ins.push_back(node->in(i));
    for (int i = 0; i < node->numOut(); ++i) outs.push_back(node->out(i));
    // A file that both references this one and is referenced by it appears in both lists, and
    // bridging it would give it an edge to itself.
    for (OvDbGraphNode* in : ins)
      for (OvDbGraphNode* out : outs)
        if (in != out) graph_->addEdge(in, out);
  }
  if (parent && node->numIn() >= 2) {
    graph_->removeEdge(parentRecord->node(), node);
    return S_OK;
  }
  if (!parent) {
    while (node->numIn() > 0) graph_->removeEdge(node->in(0), node);
  }
  if (recursive) {
    // Each pass takes one edge off the node: a child with other referrers loses just this edge,
    // and a child without them is deleted. Reading out(0) every time is therefore enough.
    while (node->numOut() > 0) {
      CTransmittalFile* child = recordOfNode(node->out(0));
      if (!child || FAILED(RemoveFile(child, record, 1))) return E_FAIL;
    }
  }
  // The order matters: indexRemove reads the record, detachFromGraph must run before delNode
  // deletes the node the record still points to, and Release may destroy the record. The node was
  // saved earlier because record->node() now answers the fresh one.
  indexRemove(record);
  record->detachFromGraph();
  graph_->delNode(node);
  record->Release();
  return S_OK;
}

HRESULT CTransmittalFilesGraph::AddFile(ITransmittalFile* file, ITransmittalFile* parent, LONG* status) {
  if (!file || !status) return E_POINTER;
  return AddFileRecord(file, parent, CTransmittalFile::fromInterface(file), status);
}

HRESULT CTransmittalFilesGraph::AddFileRecord(ITransmittalFile* file, ITransmittalFile* parent,
                                              CTransmittalFile* record, LONG* status) {
  if (!status) return E_POINTER;
  *status = kLinkInvalid;
  if (!file || !record || record != CTransmittalFile::fromInterface(file)) return E_INVALIDARG;
  // A record is in one graph at most, once.
  if (record->node()->owner()) return E_INVALIDARG;
  OvDbGraphNode* from = root_->node();
  if (parent) {
    CTransmittalFile* parentRecord = CTransmittalFile::fromInterface(parent);
    if (fileNodeCount() == 0 || !contains(parentRecord)) return E_INVALIDARG;
    from = parentRecord->node();
  }
  // recordOfNode reads the record back from this field, so it is set before the node can be
  // reached through the graph.
  record->node()->setData(record);
  if (graph_->addNode(record->node()) != Vorn::eOK) return E_INVALIDARG;
  record->nodeTakenOver();
  record->AddRef();
  indexAdd(record);
  graph_->addEdge(from, record->node());
  *status = kLinkAdded;
  return S_OK;
}

// No reference is taken and the node stays the graph's, so the pointer is good only until the file
// is removed or the graph is reset.
HRESULT CTransmittalFilesGraph::GetNode(LONG index, OvDbGraphNode** node) {
  if (!node) return E_POINTER;
  *node = nullptr;
  if (index < 0 || index >= fileNodeCount()) return E_INVALIDARG;
  *node = graph_->node(index + 1);
  return S_OK;
}

HRESULT CTransmittalFilesGraph::LinkFile(OvDbGraphNode* node, ITransmittalFile* referencingFile, LONG* status) {
  if (!status) return E_POINTER;
  *status = kLinkInvalid;
  CTransmittalFile* referencing = CTransmittalFile::fromInterface(referencingFile);
  if (!referencing || fileNodeCount() == 0 || !contains(referencing) || !node || node->owner() != graph_.get())
    return E_INVALIDARG;
  OvDbGraphNode* from = referencing->node();
  for (int i = 0; i < from->numOut(); ++i) {
    if (from->out(i) == node) {
      *status = kLinkAlreadyLinked;
      return S_OK;
    }
  }
  if (node == from) {
    *status = kLinkRefused;
    return S_OK;
  }
  // The edge goes in on trial because findCycles works on the graph as it stands. With a -> b ->
  // c, linking a under c adds c -> a, which turns up among c's cycle edges and is taken out again.
  if (graph_->addEdge(from, node) != Vorn::eOK) return E_INVALIDARG;
  // Refused when the new edge lies on a cycle; the edge goes again.
  bool onCycle = false;
  if (graph_->findCycles(nullptr)) {
    for (int i = 0; i < from->numCycleOut(); ++i) onCycle = onCycle || from->cycleOut(i) == node;
  }
  if (onCycle) {
    graph_->breakCycleEdge(from, node);
    *status = kLinkRefused;
  } else {
    *status = kLinkLinked;
  }
  return S_OK;
}

}  // namespace bundler
