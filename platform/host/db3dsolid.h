// OvDb3dSolid: a solid entity over a kernel body held by its implementation
// object, which a query opens and closes again; its own mass properties.
#pragma once

#include <new>

#include "host/dbentity.h"
#include "host/dbkernelbody.h"
#include "host/dbsubeid.h"
#include "host/gevector3d.h"
#include "host/ovdb.h"

class BODY;
class FACE;
class OvDbExtents;

// The solid's implementation object: the kernel body behind the solid.
class OvDbImp3dSolid {
 public:
  BODY* body() const { return mBody; }
  void setBody(BODY* body) { mBody = body; }
  // How many queries hold the object open.
  int openCount() const { return mOpen; }

 private:
  friend class OvDb3dSolid;
  BODY* mBody = nullptr;
  int mOpen = 0;
};

class OvDb3dSolid : public OvDbEntity {
  OVRX_DECLARE_MEMBERS(OvDb3dSolid);

  OvDb3dSolid();
  // A body put in place with setBody is not freed here: the modeler's
  // deletion belongs to the code that made it. One given to assignBody is.
  ~OvDb3dSolid() override;

  // The implementation object opened for a query; closeImp ends the query.
  virtual OvDbImp3dSolid* openImp();
  virtual void closeImp(OvDbImp3dSolid* imp);
  const OvDbImp3dSolid& imp() const { return mImp; }
  // Puts the body in place as it stands: not owned, no change counted.
  void setBody(BODY* body) { mImp.setBody(body); }

  // The body as the host's other kernel-body entities give it: body() is
  // paired with bodyDone(); bodyForChange() needs the solid open for write
  // and counts a change; assignBody keeps, copies or takes over the body
  // (OvDbKernelBodyRecord::setBody).
  BODY* body() const;
  void bodyDone() const;
  Vorn::ErrorStatus bodyForChange(BODY*& body);
  Vorn::ErrorStatus assignBody(BODY* body);
  uint32_t numChanges() const { return mRecord.numChanges(); }
  const OvDbKernelBodyRecord& bodyRecord() const { return mRecord; }
  Vorn::ErrorStatus subentIdOf(const ENTITY* entity, OvDbSubentId& id) const;
  ENTITY* entityOf(const OvDbSubentId& id) const;

  // The mass properties of the solid's body: volume, centroid, moments and
  // products of inertia, principal moments and axes, radii of gyration and
  // extents. The host computes them with its modeler; without one
  // installed the answer is eNotApplicable.
  virtual Vorn::ErrorStatus getMassProp(double& volume, OvGePoint3d& centroid, double momInertia[3],
                                        double prodInertia[3], double prinMoments[3], OvGeVector3d prinAxes[3],
                                        double radiiGyration[3], OvDbExtents& extents) const;

  // The solid's editing operations, which the host does with its modeler
  // (without one installed: null, eNotApplicable, or 0 for the update).
  // The kernel face of a face sub-entity id of the solid's body.
  virtual FACE* faceOfSubentId(const OvDbSubentId& id) const;
  // Takes the body (eInvalidInput for null); the one held before is not freed.
  virtual Vorn::ErrorStatus takeBody(BODY* body);
  // A copy of the solid's body, the caller's.
  virtual Vorn::ErrorStatus copyBody(BODY*& copy) const;
  // Combines the other solid's body into this one's (the other's is used up).
  virtual Vorn::ErrorStatus booleanOper(OvDb::BoolOperType operation, OvDb3dSolid* other);
  // Brings the implementation up to date with the body; nonzero on failure.
  virtual int updateImplementation();

  // A solid made with new is null while the host's
  // allocation fails (standin::host::test::failSolidAllocations).
  static void* operator new(size_t size) noexcept;
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* p) noexcept;

 private:
  OvDbImp3dSolid mImp;
  OvDbKernelBodyRecord mRecord;
};
