// Walkers over the kernel's topology pointers. Each public topology
// traverser owns one; the geometry, containment and mass-property code uses
// them to visit a body's faces, loops, edges and vertices. They only read the
// kernel's graph (the two list walkers keep a kernel list of their own).
#pragma once

#include "topowalk/imp/pool.h"

class ENTITY;
class ENTITY_LIST;

namespace topowalk {

class AcisTraverser : public Pooled {
 public:
  AcisTraverser() = default;
  AcisTraverser(const AcisTraverser&) = default;
  AcisTraverser& operator=(const AcisTraverser&) = default;
  virtual ~AcisTraverser() = default;
  // Stands on the first element under the root, with no start mark.
  virtual void restart() { startMark = nullptr; }
  virtual int isNull() const = 0;
  virtual void setRoot(ENTITY* e) = 0;
  virtual ENTITY* root() const = 0;
  // Positions the walker on e; 1 when found.
  virtual int seek(ENTITY* e) = 0;
  virtual ENTITY* current() const = 0;
  virtual void clearMark() { startMark = nullptr; }
  // True once the walk is back at the element it began with.
  virtual int done() const = 0;
  // The new current element; the start mark when already done.
  virtual ENTITY* next() = 0;
  // Back to where the walk began, marks cleared.
  virtual void reset() { startMark = nullptr; }
  ENTITY* mark() const { return startMark; }

 protected:
  ENTITY* startMark = nullptr;
};

// A walker over one kernel sibling list or ring.
class AcisPrimaryTraverser : public AcisTraverser {
 public:
  void restart() override;
  int isNull() const override { return root_ == nullptr || current_ == nullptr; }
  void setRoot(ENTITY* e) override;
  ENTITY* root() const override { return root_; }
  int seek(ENTITY* e) override;
  ENTITY* current() const override { return current_; }
  int done() const override { return current_ == startMark; }
  ENTITY* next() override;
  void reset() override;
  // First element under the root (null when the root is not of the kind
  // walked), and the element after the current one.
  virtual ENTITY* firstChild() const = 0;
  virtual ENTITY* nextSibling() const = 0;

 protected:
  ENTITY* root_ = nullptr;
  ENTITY* current_ = nullptr;
};

#define ACIS_PRIMARY_TRAVERSER(Name)               \
  class Name : public AcisPrimaryTraverser {       \
   public:                                         \
    ENTITY* firstChild() const override;           \
    ENTITY* nextSibling() const override;          \
  }

ACIS_PRIMARY_TRAVERSER(AcisBrepComplexTraverser);
ACIS_PRIMARY_TRAVERSER(AcisComplexShellTraverser);
ACIS_PRIMARY_TRAVERSER(AcisShellFaceTraverser);
ACIS_PRIMARY_TRAVERSER(AcisFaceLoopTraverser);
// The coedges of a loop (a ring).
ACIS_PRIMARY_TRAVERSER(AcisLoopRadialedgeTraverser);
// The coedges of an edge: its own, then its partners (a ring).
ACIS_PRIMARY_TRAVERSER(AcisEdgeRadialedgeTraverser);
// The start vertex, then the end vertex (once for a closed edge).
ACIS_PRIMARY_TRAVERSER(AcisEdgeVertexTraverser);

#undef ACIS_PRIMARY_TRAVERSER

// A walker over a kernel list built from a vertex at each restart.
class AcisListTraverser : public AcisTraverser {
 public:
  AcisListTraverser() = default;
  AcisListTraverser(const AcisListTraverser& other);
  AcisListTraverser& operator=(const AcisListTraverser& other);
  ~AcisListTraverser() override;
  int isNull() const override;
  void setRoot(ENTITY* e) override;
  ENTITY* root() const override { return root_; }
  int seek(ENTITY* e) override;
  ENTITY* current() const override;
  int done() const override { return current() == startMark; }
  ENTITY* next() override;
  void reset() override;

 protected:
  // Deletes the old list and makes a new empty one (null when the kernel
  // refuses it).
  void renewList();
  ENTITY* root_ = nullptr;
  ENTITY_LIST* list_ = nullptr;
  int index_ = 0;
  int startIndex_ = 0;
};

class AcisVertexEdgeTraverser : public AcisListTraverser {
 public:
  void restart() override;
};
// The loops through a vertex, each once.
class AcisVertexLoopTraverser : public AcisListTraverser {
 public:
  void restart() override;
};

// A walker of nested levels held by value, outermost first: the innermost
// level's element is reported; when a level is done the one outside it moves
// on and the inner ones are rooted again.
class AcisCompositeTraverser : public AcisTraverser {
 public:
  void restart() override;
  int isNull() const override;
  void setRoot(ENTITY* e) override;
  ENTITY* root() const override { return level(0).root(); }
  int seek(ENTITY* e) override;
  ENTITY* current() const override { return level(depth() - 1).current(); }
  void clearMark() override;
  int done() const override { return level(0).done(); }
  ENTITY* next() override;
  void reset() override;

 protected:
  virtual int depth() const = 0;
  virtual AcisTraverser& level(int i) = 0;
  const AcisTraverser& level(int i) const { return const_cast<AcisCompositeTraverser*>(this)->level(i); }
  // Roots every level inside `outer` on the current element of the level
  // outside it.
  void rootInner(int outer);
  // Moves the innermost level on, carrying outwards; false when the
  // outermost level is done.
  bool advance();
  // Called after the outermost level moved (or was rooted): the edge and
  // vertex walkers pass over faces without a loop.
  virtual void settleOuter() {}
};

class AcisBrepShellTraverser : public AcisCompositeTraverser {
 protected:
  int depth() const override { return 2; }
  AcisTraverser& level(int i) override;

 private:
  AcisBrepComplexTraverser lumps_;
  AcisComplexShellTraverser shells_;
};

class AcisBrepFaceTraverser : public AcisCompositeTraverser {
 protected:
  int depth() const override { return 2; }
  AcisTraverser& level(int i) override;

 private:
  AcisBrepShellTraverser shells_;
  AcisShellFaceTraverser faces_;
};

// A walker over a ring of coedges reporting what each coedge leads to.
class AcisCoedgeWrapperTraverser : public AcisTraverser {
 public:
  void restart() override;
  int isNull() const override { return coedges().isNull(); }
  void setRoot(ENTITY* e) override;
  ENTITY* root() const override { return coedges().root(); }
  int seek(ENTITY* e) override;
  void clearMark() override;
  int done() const override { return coedges().done(); }
  void reset() override;
  // The coedge the walker stands on (null when none).
  ENTITY* currentCoedge() const { return coedges().current(); }

 protected:
  virtual AcisPrimaryTraverser& coedges() = 0;
  const AcisPrimaryTraverser& coedges() const { return const_cast<AcisCoedgeWrapperTraverser*>(this)->coedges(); }
};

class AcisLoopEdgeTraverser : public AcisCoedgeWrapperTraverser {
 public:
  ENTITY* current() const override;
  ENTITY* next() override;

 protected:
  AcisPrimaryTraverser& coedges() override { return ring_; }

 private:
  AcisLoopRadialedgeTraverser ring_;
};

class AcisLoopVertexTraverser : public AcisCoedgeWrapperTraverser {
 public:
  ENTITY* current() const override;
  ENTITY* next() override;

 protected:
  AcisPrimaryTraverser& coedges() override { return ring_; }

 private:
  AcisLoopRadialedgeTraverser ring_;
};

class AcisEdgeLoopTraverser : public AcisCoedgeWrapperTraverser {
 public:
  ENTITY* current() const override;
  ENTITY* next() override;

 protected:
  AcisPrimaryTraverser& coedges() override { return ring_; }

 private:
  AcisEdgeRadialedgeTraverser ring_;
};

// Each edge of the body's faces, reported through the face its own coedge
// lies on; wire edges and edges without a curve are passed over.
class AcisBrepEdgeTraverser : public AcisCompositeTraverser {
 public:
  void restart() override;
  ENTITY* next() override;

 protected:
  int depth() const override { return 3; }
  AcisTraverser& level(int i) override;
  void settleOuter() override;
  // True when the current edge is reported by this walker.
  bool currentBelongs() const;

 private:
  AcisBrepFaceTraverser faces_;
  AcisFaceLoopTraverser loops_;
  AcisLoopEdgeTraverser edges_;
};

// Each vertex of the body's faces, reported through its first edge.
class AcisBrepVertexTraverser : public AcisCompositeTraverser {
 public:
  void restart() override;
  ENTITY* next() override;

 protected:
  int depth() const override { return 4; }
  AcisTraverser& level(int i) override;
  void settleOuter() override;

 private:
  AcisBrepFaceTraverser faces_;
  AcisFaceLoopTraverser loops_;
  AcisLoopEdgeTraverser edges_;
  AcisEdgeVertexTraverser vertices_;
};

}  // namespace topowalk
