// Topology traversers: circular walks over the elements of one kind under a
// root entity (the faces of a body, the loops of a face, the edges around a
// vertex...). A walk starts at an element; next moves on and wraps, and done
// turns true once the walk is back where it started.
#pragma once

#include "topowalk/public/brentity.h"
#include "topowalk/public/brrxmembers.h"

class OvBrBrepData;
class OvBrImpTraverser;
class OvBrImpEntityTraverser;
class OvGeCurve2d;
class OvGeCurve3d;
class OvGeNurbCurve2d;
class OvGeNurbCurve3d;
class OvGePoint2d;
namespace topowalk {
class AcisTraverser;
}

// What get hands out: the traverser's record and walker, neither counted
// nor copied (the caller deletes the pair only).
struct OvBrTraverserData {
  OvBrBrepData* brepData = nullptr;
  topowalk::AcisTraverser* walker = nullptr;
};

class OvBrTraverser : public OvRxObject {
  OVBR_DECLARE_MEMBERS(OvBrTraverser);
  ~OvBrTraverser() override;
  OvBrTraverser& operator=(const OvBrTraverser& source);

  bool isNull() const;
  bool done() const;
  OvBr::ErrorStatus next();
  OvBr::ErrorStatus restart();
  bool brepChanged() const;
  OvBr::ErrorStatus get(OvBrTraverserData*& data) const;
  OvBr::ErrorStatus set(OvBrTraverserData* data);
  OvBr::ErrorStatus setValidationLevel(const OvBr::ValidationLevel* level);
  OvBr::ErrorStatus getValidationLevel(OvBr::ValidationLevel& level) const;
  bool isEqualTo(const OvRxObject* other) const override;

  OvBrImpTraverser* imp() const { return mImp; }

 protected:
  explicit OvBrTraverser(unsigned kind);
  // A traverser over an implementation of its own (the mesh traversers).
  explicit OvBrTraverser(OvBrImpTraverser* imp) : mImp(imp) {}
  OvBrTraverser(const OvBrTraverser& source);
  // The shared setting and getting operations.
  OvBr::ErrorStatus setRootFrom(const OvBrEntity& root);
  OvBr::ErrorStatus setRootAndPositionFrom(const OvBrEntity& element);
  OvBr::ErrorStatus setPositionFrom(const OvBrEntity& element);
  OvBr::ErrorStatus setRootFromParent(const OvBrTraverser& parent);
  OvBr::ErrorStatus swapFrom(const OvBrTraverser& partner);
  OvBr::ErrorStatus getRootAs(OvBrEntity& root) const;
  OvBr::ErrorStatus getElementAs(OvBrEntity& element) const;
  OvBrImpEntityTraverser* topology() const;

 private:
  OvBr::ErrorStatus rootOnCurrentOf(const OvBrTraverser& other, bool swap);

  OvBrImpTraverser* mImp = nullptr;
};

#define OVBR_TRAVERSER_CLASS_BEGIN(Class)                            \
  class Class : public OvBrTraverser {                               \
    OVBR_DECLARE_MEMBERS(Class);                                     \
    Class();                                                         \
    Class(const Class& source);                                      \
    ~Class() override;                                               \
    Class& operator=(const Class& source) {                          \
      OvBrTraverser::operator=(source);                              \
      return *this;                                                  \
    }

// A traverser over a body's elements of one kind.
#define OVBR_BREP_TRAVERSER(Class, Element)                                                             \
  OVBR_TRAVERSER_CLASS_BEGIN(Class)                                                                     \
    OvBr::ErrorStatus setBrep(const OvBrBrep& brep) { return setRootFrom(brep); }                      \
    OvBr::ErrorStatus setBrepAnd##Element(const OvBr##Element& e) { return setRootAndPositionFrom(e); } \
    OvBr::ErrorStatus set##Element(const OvBr##Element& e) { return setPositionFrom(e); }              \
    OvBr::ErrorStatus getBrep(OvBrBrep& brep) const { return getRootAs(brep); }                        \
    OvBr::ErrorStatus get##Element(OvBr##Element& e) const { return getElementAs(e); }                 \
  }

OVBR_BREP_TRAVERSER(OvBrBrepComplexTraverser, Complex);
OVBR_BREP_TRAVERSER(OvBrBrepShellTraverser, Shell);
OVBR_BREP_TRAVERSER(OvBrBrepFaceTraverser, Face);
OVBR_BREP_TRAVERSER(OvBrBrepEdgeTraverser, Edge);
OVBR_BREP_TRAVERSER(OvBrBrepVertexTraverser, Vertex);

#undef OVBR_BREP_TRAVERSER

// Root and element accessors shared by the traversers below.
#define OVBR_TRAVERSER_ROOT_ELEMENT(Root, Element)                                     \
  OvBr::ErrorStatus set##Root(const OvBr##Root& root) { return setRootFrom(root); }   \
  OvBr::ErrorStatus set##Element(const OvBr##Element& e) { return setPositionFrom(e); } \
  OvBr::ErrorStatus get##Root(OvBr##Root& root) const { return getRootAs(root); }     \
  OvBr::ErrorStatus get##Element(OvBr##Element& e) const { return getElementAs(e); }

OVBR_TRAVERSER_CLASS_BEGIN(OvBrComplexShellTraverser)
  OVBR_TRAVERSER_ROOT_ELEMENT(Complex, Shell)
  OvBr::ErrorStatus setComplexAndShell(const OvBrShell& shell) { return setRootAndPositionFrom(shell); }
  OvBr::ErrorStatus setComplex(const OvBrBrepComplexTraverser& parent) { return setRootFromParent(parent); }
};

OVBR_TRAVERSER_CLASS_BEGIN(OvBrShellFaceTraverser)
  OVBR_TRAVERSER_ROOT_ELEMENT(Shell, Face)
  OvBr::ErrorStatus setShellAndFace(const OvBrFace& face) { return setRootAndPositionFrom(face); }
  OvBr::ErrorStatus setShell(const OvBrComplexShellTraverser& parent) { return setRootFromParent(parent); }
};

OVBR_TRAVERSER_CLASS_BEGIN(OvBrFaceLoopTraverser)
  OVBR_TRAVERSER_ROOT_ELEMENT(Face, Loop)
  OvBr::ErrorStatus setFaceAndLoop(const OvBrLoop& loop) { return setRootAndPositionFrom(loop); }
  OvBr::ErrorStatus setFace(const OvBrShellFaceTraverser& parent) { return setRootFromParent(parent); }
};

class OvBrEdgeLoopTraverser;
class OvBrVertexLoopTraverser;
class OvBrLoopVertexTraverser;

OVBR_TRAVERSER_CLASS_BEGIN(OvBrLoopEdgeTraverser)
  OVBR_TRAVERSER_ROOT_ELEMENT(Loop, Edge)
  OvBr::ErrorStatus setLoop(const OvBrFaceLoopTraverser& parent) { return setRootFromParent(parent); }
  // Walks the edges of the partner's current loop, starting at its edge.
  OvBr::ErrorStatus setLoopAndEdge(const OvBrEdgeLoopTraverser& partner);
  // 1 when the current coedge runs the way its edge does (or there is none).
  OvBr::ErrorStatus getEdgeOrientToLoop(int& forward) const;
  // A new external curve of the current coedge in its face's parameter
  // plane (never transformed); the caller's.
  OvBr::ErrorStatus getParamCurve(OvGeCurve2d*& curve) const;
  // Its NURB form; the requested tolerance is only checked.
  OvBr::ErrorStatus getParamCurveAsNurb(OvGeNurbCurve2d& nurb, const double* fitTolerance, double& fitAchieved) const;
  // A new external curve of the current edge running along the loop, in the
  // outermost space; the caller's.
  OvBr::ErrorStatus getOrientedCurve(OvGeCurve3d*& curve) const;
  // The current edge's curve as a NURB curve running along the loop.
  OvBr::ErrorStatus getOrientedCurveAsNurb(OvGeNurbCurve3d& nurb, const double* fitTolerance,
                                           double& fitAchieved) const;
};

OVBR_TRAVERSER_CLASS_BEGIN(OvBrLoopVertexTraverser)
  OVBR_TRAVERSER_ROOT_ELEMENT(Loop, Vertex)
  OvBr::ErrorStatus setLoop(const OvBrFaceLoopTraverser& parent) { return setRootFromParent(parent); }
  OvBr::ErrorStatus setLoopAndVertex(const OvBrVertexLoopTraverser& partner);
  // The surface parameters of the current vertex on the loop's face: a new
  // point (the caller's), or into point.
  OvBr::ErrorStatus getParamPoint(OvGePoint2d*& point) const;
  OvBr::ErrorStatus getParamPoint(OvGePoint2d& point) const;
};

OVBR_TRAVERSER_CLASS_BEGIN(OvBrVertexLoopTraverser)
  OVBR_TRAVERSER_ROOT_ELEMENT(Vertex, Loop)
  OvBr::ErrorStatus setVertexAndLoop(const OvBrLoopVertexTraverser& partner) { return swapFrom(partner); }
};

OVBR_TRAVERSER_CLASS_BEGIN(OvBrVertexEdgeTraverser)
  OVBR_TRAVERSER_ROOT_ELEMENT(Vertex, Edge)
};

OVBR_TRAVERSER_CLASS_BEGIN(OvBrEdgeLoopTraverser)
  OVBR_TRAVERSER_ROOT_ELEMENT(Edge, Loop)
  OvBr::ErrorStatus setEdge(const OvBrVertexEdgeTraverser& parent) { return setRootFromParent(parent); }
  // Walks the loops around the partner's current edge, starting at its loop.
  OvBr::ErrorStatus setEdgeAndLoop(const OvBrLoopEdgeTraverser& partner) { return swapFrom(partner); }
};

inline OvBr::ErrorStatus OvBrLoopEdgeTraverser::setLoopAndEdge(const OvBrEdgeLoopTraverser& partner) {
  return swapFrom(partner);
}
inline OvBr::ErrorStatus OvBrLoopVertexTraverser::setLoopAndVertex(const OvBrVertexLoopTraverser& partner) {
  return swapFrom(partner);
}

#undef OVBR_TRAVERSER_ROOT_ELEMENT
#undef OVBR_TRAVERSER_CLASS_BEGIN
