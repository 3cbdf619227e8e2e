// The implementation behind the public traversers: the root's record and
// one kernel-side walker of the traverser's kind.
#pragma once

#include <memory>

#include "topowalk/imp/brdata.h"
#include "topowalk/imp/pool.h"
#include "topowalk/kernelside/acis_traversers.h"

struct OvBrTraverserData;

class OvBrImpTraverser : public topowalk::Pooled {
 public:
  explicit OvBrImpTraverser(unsigned kind) : kind(kind) {}
  virtual ~OvBrImpTraverser();
  // The same kind, and the other not null.
  virtual bool isEqual(const OvBrImpTraverser* other) const;
  virtual OvBrImpTraverser* clone() const = 0;
  virtual int validate() const = 0;
  virtual bool isNull() const = 0;
  virtual int getData(OvBrTraverserData*& data) const = 0;
  virtual bool done() const = 0;
  virtual int next() = 0;
  virtual int restart() = 0;
  virtual bool brepChanged() const = 0;
  // This traverser as a topology traverser, or null for the mesh ones.
  virtual class OvBrImpEntityTraverser* entityTraverser() { return nullptr; }

  const unsigned kind;
  int validationLevel = 0;
};

class OvBrImpEntityTraverser : public OvBrImpTraverser {
 public:
  // The walker of the kind (null when memory runs out).
  explicit OvBrImpEntityTraverser(unsigned kind);
  OvBrImpEntityTraverser(const OvBrImpEntityTraverser& other);
  ~OvBrImpEntityTraverser() override;
  bool isEqual(const OvBrImpTraverser* other) const override;
  OvBrImpTraverser* clone() const override;
  int validate() const override;
  bool isNull() const override;
  int getData(OvBrTraverserData*& data) const override;
  bool done() const override;
  int next() override;
  int restart() override;
  bool brepChanged() const override;
  OvBrImpEntityTraverser* entityTraverser() override { return this; }

  // Stores the root's record and clears the exhausted flag.
  void bind(OvBrBrepData* record, int level);

  OvBrBrepData* brepData = nullptr;
  std::unique_ptr<topowalk::AcisTraverser> walker;
  bool exhausted = false;
};

namespace topowalk {
// A new walker of the traverser kind, or a copy of one (null for other kinds
// or when memory runs out).
std::unique_ptr<AcisTraverser> makeWalker(unsigned kind, const AcisTraverser* copyOf = nullptr);
}  // namespace topowalk
