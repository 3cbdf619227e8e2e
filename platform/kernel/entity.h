// ENTITY, the base of every kernel object that can be saved, copied, rolled
// back and carry attributes; type numbers and identity levels.
#pragma once

#include "kernel/heap.h"

class ATTRIB;
class ENTITY_LIST;
class ENTITY_Visitor;
class pointer_array;

// Type numbers of the kernel's own classes. Attribute classes registered with
// restore_def get theirs at load.
enum : int {
  ENTITY_TYPE = 1,
  BODY_TYPE,
  LUMP_TYPE,
  SHELL_TYPE,
  FACE_TYPE,
  LOOP_TYPE,
  COEDGE_TYPE,
  EDGE_TYPE,
  VERTEX_TYPE,
  WIRE_TYPE,
  APOINT_TYPE,
  TRANSFORM_TYPE,
  CURVE_TYPE,
  STRAIGHT_TYPE,
  ELLIPSE_TYPE,
  INTCURVE_TYPE,
  SURFACE_TYPE,
  PLANE_TYPE,
  CONE_TYPE,
  SPHERE_TYPE,
  TORUS_TYPE,
  SPLINE_TYPE,
  ATTRIB_TYPE,
  EDGE_ENTITY_REL_TYPE,
  POINT_ENTITY_REL_TYPE,
  PCURVE_TYPE,
  FIRST_REGISTERED_TYPE = 100
};

// Derivation levels: ENTITY 0, the topology, geometry and ATTRIB classes 1.
enum : int { ENTITY_LEVEL = 0, BODY_LEVEL = 1, ATTRIB_LEVEL = 1, CURVE_LEVEL = 1, SURFACE_LEVEL = 1 };

// Why entities are scanned: for a copy, a save, or a deletion.
enum SCAN_TYPE { SCAN_COPY = 0, SCAN_SAVE = 1, SCAN_DELETE = 2, SCAN_DISTRIBUTE = 3 };

enum REVBIT { FORWARD = 0, REVERSED = 1 };

class ENTITY : public ACIS_OBJECT {
 public:
  ENTITY();
  ENTITY(const ENTITY&) = delete;
  ENTITY& operator=(const ENTITY&) = delete;

  // Type number at a derivation level: 0 (or the class's own level) gives the
  // class's own number, a lower level its ancestor's, a higher level -1, a
  // negative level counts up from the class (-1 the parent).
  virtual int identity(int level = 0) const;
  virtual const char* type_name() const;
  virtual int level() const { return ENTITY_LEVEL; }

  // Ends the entity: its attributes are lost, and it is deleted now or, inside
  // a bulletin-board transaction, when that is committed (so a roll-back can
  // bring it back).
  virtual void lose();
  bool is_lost() const { return lost_; }

  // The entity this one belongs to (a face's shell, an attribute's owner).
  virtual ENTITY* owner() const { return nullptr; }

  // Live-entity notices: the kernel calls delist when it loses or deletes
  // the entity and enlist when a roll-back brings a lost one back (a class
  // that keeps a registry of its instances enlists itself when made).
  virtual void enlist() {}
  virtual void delist() {}
  // Hands the entity to the visitor and gives its answer.
  virtual bool accept(ENTITY_Visitor& visitor);

  // Use-counted entities (shared geometry) live while entities use them.
  // None of the stand-in's classes is use-counted.
  virtual bool is_use_counted() const { return false; }
  // Loses attrib when its owner is use-counted and belongs, through its
  // chain of owners, to owner.
  static void lose_usecounted_owned_by(ATTRIB* attrib, const ENTITY* owner);

  // Attribute chain.
  ATTRIB* attrib() const { return attrib_; }
  void set_attrib(ATTRIB* first) { attrib_ = first; }
  void add_attrib(ATTRIB* a);     // appends to the chain
  void remove_attrib(ATTRIB* a);  // unlinks from the chain
  // Adds the entities this one refers to (sub-entities, attributes) to list.
  virtual void copy_scan(ENTITY_LIST& list, SCAN_TYPE reason = SCAN_COPY, bool dpcpy_skip = false) const;
  // Records the entity as changed in the open bulletin board.
  virtual void backup();

  // Save record framing: save_begin starts a record, save_common writes the
  // class's id level and fields (each class its own, then its base's),
  // save_end ends it.
  virtual void save(ENTITY_LIST& list) const;
  virtual void save_common(ENTITY_LIST& list) const;
  void save_begin(int flag = 0) const;
  void save_end(ENTITY_LIST& list) const;
  virtual void restore_common();
  virtual void fix_pointers(pointer_array& array, SCAN_TYPE reason = SCAN_SAVE);
  virtual void fix_common(pointer_array& array, SCAN_TYPE reason = SCAN_SAVE);
  virtual bool is_deepcopyable() const { return true; }
  virtual bool savable() const { return true; }

  static void fixup_copy(const ENTITY* from, ENTITY* to);

 protected:
  virtual ~ENTITY();
  friend class entity_store;

 private:
  ATTRIB* attrib_ = nullptr;
  bool lost_ = false;
};

// Visits entities through ENTITY::accept.
class ENTITY_Visitor {
 public:
  virtual ~ENTITY_Visitor() = default;
  virtual bool visit(ENTITY* e) = 0;
};

bool is_BODY(const ENTITY* e);
bool is_LUMP(const ENTITY* e);
bool is_SHELL(const ENTITY* e);
bool is_FACE(const ENTITY* e);
bool is_LOOP(const ENTITY* e);
bool is_COEDGE(const ENTITY* e);
bool is_EDGE(const ENTITY* e);
bool is_VERTEX(const ENTITY* e);
bool is_WIRE(const ENTITY* e);
bool is_ATTRIB(const ENTITY* e);
bool is_STRAIGHT(const ENTITY* e);
bool is_ELLIPSE(const ENTITY* e);
bool is_INTCURVE(const ENTITY* e);
bool is_PLANE(const ENTITY* e);
bool is_CONE(const ENTITY* e);
bool is_SPHERE(const ENTITY* e);
bool is_TORUS(const ENTITY* e);
bool is_SPLINE(const ENTITY* e);

// Entity pointers read from a save stream or copied from another entity are
// indices into an array until fix_pointers turns them back into entities.
class pointer_array {
 public:
  pointer_array(ENTITY* const* entities, int count) : entities_(entities), count_(count) {}
  // The entity an index-encoded pointer stands for; null for -1. An index
  // outside the array raises the stream's bad-pointer error.
  ENTITY* fix(ENTITY* encoded) const;
  template <class T>
  T* fix_as(T* encoded) const {
    return static_cast<T*>(fix(encoded));
  }
  int count() const { return count_; }

 private:
  ENTITY* const* entities_;
  int count_;
};

// The index-encoded form of an index (-1 for none) and back.
ENTITY* index_to_ptr(int index);
int ptr_to_index(const ENTITY* encoded);
