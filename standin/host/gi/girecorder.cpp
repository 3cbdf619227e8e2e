// The recording drawers of the graphics-interface test interface.
#include <cmath>
#include <map>

#include "host/dbcoords.h"
#include "host/gidrawable.h"
#include "standin/host/gi/testing_gi.h"

namespace standin::host::test {
namespace {

// Holds the current traits as one plain value. Setters change it in place, and Impl::add copies it
// into a new primitive, so a later change leaves primitives already recorded as they were.
class RecordingTraits : public OvGiDrawableTraits2 {
 public:
  GiTraits state;

  // Index and true colour are two views of one setting. Both setters update both fields, so either
  // getter agrees with the last call.
  void setColor(uint16_t colorIndex) override {
    state.colorIndex = colorIndex;
    state.trueColor.setColorIndex(static_cast<int16_t>(colorIndex));
  }
  uint16_t color() const override { return state.colorIndex; }
  void setTrueColor(const OvCmEntityColor& color) override {
    state.trueColor = color;
    state.colorIndex = static_cast<uint16_t>(color.colorIndex());
  }
  OvCmEntityColor trueColor() const override { return state.trueColor; }
  void setLayer(const OvDbObjectId& layerId) override { state.layerId = layerId; }
  OvDbObjectId layerId() const override { return state.layerId; }
  void setLineType(const OvDbObjectId& lineTypeId) override { state.lineTypeId = lineTypeId; }
  OvDbObjectId lineTypeId() const override { return state.lineTypeId; }
  void setSelectionMarker(int64_t marker) override { state.selectionMarker = marker; }
  void setFillType(OvGiFillType fillType) override { state.fillType = fillType; }
  OvGiFillType fillType() const override { return state.fillType; }
  void setLineWeight(OvDb::LineWeight lineWeight) override { state.lineWeight = lineWeight; }
  OvDb::LineWeight lineWeight() const override { return state.lineWeight; }
  void setLineTypeScale(double scale) override { state.lineTypeScale = scale; }
  double lineTypeScale() const override { return state.lineTypeScale; }
  void setThickness(double thickness) override { state.thickness = thickness; }
  double thickness() const override { return state.thickness; }
  void setTransparency(const OvCmTransparency& transparency) override { state.transparency = transparency; }
  OvCmTransparency transparency() const override { return state.transparency; }
  void setMaterial(const OvDbObjectId& materialId) override { state.materialId = materialId; }
  OvDbObjectId materialId() const override { return state.materialId; }
  // Copies the mapper, so the caller's object may go away afterwards. Null removes the mapper.
  void setMapper(const OvGiMapper* mapper) override {
    state.mapper = mapper != nullptr ? std::optional<OvGiMapper>(*mapper) : std::nullopt;
  }
  // Points into the current state, so a later setMapper or clear affects what the pointer refers
  // to.
  const OvGiMapper* mapper() const override { return state.mapper ? &*state.mapper : nullptr; }
  void setDrawFlags(uint32_t flags) override { state.drawFlags = flags; }
  uint32_t drawFlags() const override { return state.drawFlags; }
  void setSelectionGeom(bool selectionGeom) override { state.selectionGeom = selectionGeom; }
  bool selectionGeom() const override { return state.selectionGeom; }
  // Property 0 is the one that is stored; other numbers are ignored here and read back as 0.
  void setHighlightProperty(int property, int value) override {
    if (property == 0) state.highlightSize = value;
  }
  int highlightProperty(int property) const override { return property == 0 ? state.highlightSize : 0; }
};

}  // namespace

// The state shared by the recorder and its two drawers. The drawers keep references to it, so a
// setting changed on the recorder takes effect at their next call.
struct GiRecorder::Impl {
  std::vector<GiPrimitive> primitives;
  RecordingTraits traits;
  std::vector<OvGeMatrix3d> transforms;  // the model transform stack
  OvGiRegenType regenType = kOvGiStandardDisplay;
  bool dragging = false;
  double deviation = 0.01;
  uint32_t isolines = 4;
  OvDbDatabase* database = nullptr;
  // Number of primitives after which drawing is told to abort. Negative turns this off; 0 aborts
  // from the start.
  int abortAfter = -1;
  // Number of the regenAbort query, counted from 1, that first answers true. Zero or less turns
  // this off.
  int abortFromQuery = -1;
  mutable int abortQueries = 0;
  std::map<int, double> deviations;  // by deviation type, over `deviation`
  OvGePoint3d cameraLocation{0.0, 0.0, 1.0};
  OvGePoint3d cameraTarget;
  OvGeVector3d upVector = OvGeVector3d::kYAxis;
  bool perspective = false;
  uint32_t viewportId = 1;
  std::unique_ptr<OvGiWorldDraw> world;
  std::unique_ptr<OvGiViewportDraw> viewport;

  // Multiplies in push order on the right, so the last transform pushed acts on a point first.
  // With a translation by 10 in x pushed and then a scaling by 2, the point (1, 0, 0) becomes (2,
  // 0, 0) and then (12, 0, 0).
  OvGeMatrix3d modelToWorld() const {
    OvGeMatrix3d m;
    for (const OvGeMatrix3d& t : transforms) m.postMultBy(t);
    return m;
  }
  // Looks at the count without counting a query. Geometry methods return this, so their answers
  // don't move abortFromQuery along.
  bool aborted() const { return abortAfter >= 0 && static_cast<int>(primitives.size()) >= abortAfter; }
  // Counts the query before deciding. With abortFromQuery at 3, the first two queries answer false
  // and the third and later ones true, unless the primitive limit has been reached earlier.
  bool abortQuery() const {
    ++abortQueries;
    return aborted() || (abortFromQuery > 0 && abortQueries >= abortFromQuery);
  }
  // A value set for this deviation type wins over the general one, whichever was set last.
  double deviationOf(OvGiDeviationType type) const {
    auto it = deviations.find(type);
    return it != deviations.end() ? it->second : deviation;
  }
  // Snapshots the traits and the combined transform, then leaves the geometry to the caller. The
  // reference is good until the next add, which may reallocate the vector, so callers fill it in
  // at once.
  GiPrimitive& add(GiPrimitiveKind kind) {
    GiPrimitive primitive;
    primitive.kind = kind;
    primitive.traits = traits.state;
    primitive.modelTransform = modelToWorld();
    primitives.push_back(std::move(primitive));
    return primitives.back();
  }
  OvGePoint3d world3d(const OvGePoint3d& p) const { return modelToWorld() * p; }
  // Works on a copy because transformBy changes the vector it is called on.
  OvGeVector3d worldVector(const OvGeVector3d& v) const {
    OvGeVector3d w = v;
    return w.transformBy(modelToWorld());
  }
};

namespace {

// Edges of a shell's face list: the sum of the vertex counts.
size_t shellEdges(uint32_t size, const int32_t* faces) {
  size_t edges = 0;
  for (uint32_t i = 0; i < size;) {
    // A negative count marks a hole, whose edges count too, hence the absolute value. The list {4,
    // 0, 1, 2, 3, -4, 4, 5, 6, 7} is read at positions 0 and 5 and gives 8 edges.
    uint32_t count = static_cast<uint32_t>(std::abs(faces[i]));
    edges += count;
    i += count + 1;
  }
  return edges;
}

// Counts the loops with a positive vertex count. A hole belongs to a face already counted, so the
// list of a square with a square hole gives 1. Face colours and markers are copied by this number.
size_t shellFaces(uint32_t size, const int32_t* faces) {
  size_t result = 0;
  for (uint32_t i = 0; i < size;) {
    if (faces[i] > 0) ++result;
    i += static_cast<uint32_t>(std::abs(faces[i])) + 1;
  }
  return result;
}

// Null gives an empty vector, so a reader can't tell an array that was not given from one with no
// entries. A non-null array must hold at least count values.
template <class T>
std::vector<T> copied(const T* values, size_t count) {
  return values != nullptr ? std::vector<T>(values, values + count) : std::vector<T>();
}

// Copies the optional arrays, so the caller's memory isn't needed after the call. Their lengths
// aren't passed in by the drawable; the counts come from the mesh or shell's topology and decide
// how far the arrays are read.
void recordData(GiPrimitive& p, size_t edges, size_t faces, size_t vertices, const OvGiEdgeData* edgeData,
                const OvGiFaceData* faceData, const OvGiVertexData* vertexData) {
  if (edgeData != nullptr) {
    p.edgeMarkers = copied(edgeData->selectionMarkers(), edges);
    p.edgeVisibility = copied(edgeData->visibility(), edges);
    p.edgeColors = copied(edgeData->trueColors(), edges);
  }
  if (faceData != nullptr) {
    p.faceColors = copied(faceData->trueColors(), faces);
    p.faceMarkers = copied(faceData->selectionMarkers(), faces);
  }
  if (vertexData != nullptr) {
    p.vertexNormals = copied(vertexData->normals(), vertices);
    p.vertexColors = copied(vertexData->trueColors(), vertices);
  }
}

// Both geometry interfaces record the same way.
template <class Base>
class RecordingGeometry : public Base {
 public:
  explicit RecordingGeometry(GiRecorder::Impl& recorder) : r(recorder) {}

  // Sets the pattern for the methods below: positions and directions are stored in world
  // coordinates, scalars as they were passed. Under a scaling by 2 a radius of 3 stays 3, and a
  // reader who needs the world size has to use the primitive's modelTransform. The result is the
  // abort answer, given after recording.
  bool circle(const OvGePoint3d& center, double radius, const OvGeVector3d& normal) const override {
    GiPrimitive& p = r.add(GiPrimitiveKind::kCircle);
    p.points = {r.world3d(center)};
    p.radius = radius;
    p.normal = r.worldVector(normal);
    return r.aborted();
  }
  bool circle(const OvGePoint3d& a, const OvGePoint3d& b, const OvGePoint3d& c) const override {
    r.add(GiPrimitiveKind::kCircleThroughPoints).points = {r.world3d(a), r.world3d(b), r.world3d(c)};
    return r.aborted();
  }
  bool circularArc(const OvGePoint3d& center, double radius, const OvGeVector3d& normal,
                   const OvGeVector3d& startVector, double sweepAngle, OvGiArcType arcType) const override {
    GiPrimitive& p = r.add(GiPrimitiveKind::kCircularArc);
    p.points = {r.world3d(center)};
    p.radius = radius;
    p.normal = r.worldVector(normal);
    p.startVector = r.worldVector(startVector);
    p.sweepAngle = sweepAngle;
    p.arcType = arcType;
    return r.aborted();
  }
  // Keeps the order start, point on the arc, end; readers tell them apart by position alone.
  bool circularArc(const OvGePoint3d& start, const OvGePoint3d& point, const OvGePoint3d& end,
                   OvGiArcType arcType) const override {
    GiPrimitive& p = r.add(GiPrimitiveKind::kCircularArcThroughPoints);
    p.points = {r.world3d(start), r.world3d(point), r.world3d(end)};
    p.arcType = arcType;
    return r.aborted();
  }
  // Stores the major axis in startVector. The ratio and the angles are kept as given, and the
  // minor axis isn't worked out.
  bool ellipticArc(const OvGePoint3d& center, const OvGeVector3d& normal, const OvGeVector3d& majorAxis,
                   double radiusRatio, double startAngle, double endAngle, OvGiArcType arcType) const override {
    GiPrimitive& p = r.add(GiPrimitiveKind::kEllipticArc);
    p.points = {r.world3d(center)};
    p.normal = r.worldVector(normal);
    p.startVector = r.worldVector(majorAxis);
    p.radiusRatio = radiusRatio;
    p.startAngle = startAngle;
    p.endAngle = endAngle;
    p.arcType = arcType;
    return r.aborted();
  }
  // A null array with a positive count records nothing, yet still returns the abort answer. A
  // count of 0 records a polyline without points. Without a normal, the primitive keeps its
  // default one.
  bool polyline(uint32_t count, const OvGePoint3d* points, const OvGeVector3d* normal,
                int64_t baseSubEntMarker) const override {
    if (points == nullptr && count > 0) return r.aborted();
    GiPrimitive& p = r.add(GiPrimitiveKind::kPolyline);
    for (uint32_t i = 0; i < count; ++i) p.points.push_back(r.world3d(points[i]));
    if (normal != nullptr) p.normal = r.worldVector(*normal);
    p.baseSubEntMarker = baseSubEntMarker;
    return r.aborted();
  }
  bool polygon(uint32_t count, const OvGePoint3d* points) const override {
    if (points == nullptr && count > 0) return r.aborted();
    GiPrimitive& p = r.add(GiPrimitiveKind::kPolygon);
    for (uint32_t i = 0; i < count; ++i) p.points.push_back(r.world3d(points[i]));
    return r.aborted();
  }
  // The markers, one for a point, go into edgeMarkers. The normals are not recorded.
  bool polypoint(uint32_t count, const OvGePoint3d* points, const OvGeVector3d*,
                 const int64_t* markers) const override {
    if (points == nullptr && count > 0) return r.aborted();
    GiPrimitive& p = r.add(GiPrimitiveKind::kPolypoint);
    for (uint32_t i = 0; i < count; ++i) p.points.push_back(r.world3d(points[i]));
    p.edgeMarkers = copied(markers, count);
    return r.aborted();
  }
  // Vertices are read as one flat array of rows times columns. The last flag is not recorded.
  bool mesh(uint32_t rows, uint32_t columns, const OvGePoint3d* vertices, const OvGiEdgeData* edgeData,
            const OvGiFaceData* faceData, const OvGiVertexData* vertexData, bool) const override {
    if (vertices == nullptr && rows * columns > 0) return r.aborted();
    GiPrimitive& p = r.add(GiPrimitiveKind::kMesh);
    p.rows = rows;
    p.columns = columns;
    for (uint32_t i = 0; i < rows * columns; ++i) p.points.push_back(r.world3d(vertices[i]));
    // Edges along the rows plus edges along the columns: 3 rows by 2 columns give 3 * 1 + 2 * 2 =
    // 7. The test for zero is needed because the operands are unsigned and 0 - 1 would wrap to a
    // huge count.
    size_t edges = rows > 0 && columns > 0 ? size_t(rows) * (columns - 1) + size_t(columns) * (rows - 1) : 0;
    // One face between neighbouring rows and columns, so 3 by 2 gives 2. A single row or column
    // has edges but no face.
    size_t faces = rows > 1 && columns > 1 ? size_t(rows - 1) * (columns - 1) : 0;
    recordData(p, edges, faces, size_t(rows) * columns, edgeData, faceData, vertexData);
    return r.aborted();
  }
  // Keeps the face list as passed, negative counts included; its indices refer to the recorded
  // points, which stay in the caller's order. The list must be well formed, since the edge and
  // face counts are found by stepping from one vertex count to the next.
  bool shell(uint32_t vertexCount, const OvGePoint3d* vertices, uint32_t faceListSize, const int32_t* faceList,
             const OvGiEdgeData* edgeData, const OvGiFaceData* faceData, const OvGiVertexData* vertexData,
             const ovresbuf*, bool) const override {
    if ((vertices == nullptr && vertexCount > 0) || (faceList == nullptr && faceListSize > 0)) return r.aborted();
    GiPrimitive& p = r.add(GiPrimitiveKind::kShell);
    for (uint32_t i = 0; i < vertexCount; ++i) p.points.push_back(r.world3d(vertices[i]));
    p.faceList.assign(faceList, faceList + faceListSize);
    recordData(p, shellEdges(faceListSize, faceList), shellFaces(faceListSize, faceList), vertexCount, edgeData,
               faceData, vertexData);
    return r.aborted();
  }
  // Stores the text direction in startVector. The two unnamed numbers after the height are not
  // recorded, and a null message becomes an empty string.
  bool text(const OvGePoint3d& position, const OvGeVector3d& normal, const OvGeVector3d& direction, double height,
            double, double, const WCHAR* message) const override {
    GiPrimitive& p = r.add(GiPrimitiveKind::kText);
    p.points = {r.world3d(position)};
    p.normal = r.worldVector(normal);
    p.startVector = r.worldVector(direction);
    p.height = height;
    p.text = message != nullptr ? message : u"";
    return r.aborted();
  }
  bool xline(const OvGePoint3d& a, const OvGePoint3d& b) const override {
    r.add(GiPrimitiveKind::kXline).points = {r.world3d(a), r.world3d(b)};
    return r.aborted();
  }
  bool ray(const OvGePoint3d& base, const OvGePoint3d& through) const override {
    r.add(GiPrimitiveKind::kRay).points = {r.world3d(base), r.world3d(through)};
    return r.aborted();
  }
  // Draws a nested drawable with the same world draw, so its primitives join the same list under
  // the current transforms and traits. Its worldDraw result is ignored: no viewport draw follows
  // from here.
  bool draw(OvGiDrawable* drawable) const override {
    if (drawable != nullptr && r.world != nullptr) drawable->worldDraw(r.world.get());
    return r.aborted();
  }
  // Pushes the frame of the plane with this normal, placed at the world origin. On failure nothing
  // is pushed, so a caller that gets false must not pop.
  bool pushModelTransform(const OvGeVector3d& normal) override {
    OvGeVector3d x, y;
    if (!ovdbEcs2Wcs(OvGeVector3d::kXAxis, x, normal) || !ovdbEcs2Wcs(OvGeVector3d::kYAxis, y, normal)) return false;
    OvGeMatrix3d frame;
    // The third axis is computed from the other two, which keeps the frame right-handed: x (1, 0,
    // 0) and y (0, 1, 0) give z (0, 0, 1).
    frame.setCoordSystem(OvGePoint3d::kOrigin, x, y, x.crossProduct(y));
    r.transforms.push_back(frame);
    return true;
  }
  bool pushModelTransform(const OvGeMatrix3d& transform) override {
    r.transforms.push_back(transform);
    return true;
  }
  // Answers false on an empty stack and changes nothing. Pushes and pops must balance, because a
  // transform left behind also moves what is drawn next, including the viewport draw.
  bool popModelTransform() override {
    if (r.transforms.empty()) return false;
    r.transforms.pop_back();
    return true;
  }
  OvGeMatrix3d getModelToWorldTransform() const override { return r.modelToWorld(); }
  OvGeMatrix3d getWorldToModelTransform() const override { return r.modelToWorld().inverse(); }

 protected:
  GiRecorder::Impl& r;
};

class RecordingWorldGeometry : public RecordingGeometry<OvGiWorldGeometry> {
 public:
  using RecordingGeometry::RecordingGeometry;
  void setExtents(OvGePoint3d*) const override {}
};

using RecordingViewportGeometry = RecordingGeometry<OvGiViewportGeometry>;

class RecordingContext : public OvGiContext {
 public:
  explicit RecordingContext(GiRecorder::Impl& recorder) : r(recorder) {}
  OvDbDatabase* database() const override { return r.database; }
  bool isPlotGeneration() const override { return false; }

 private:
  GiRecorder::Impl& r;
};

class RecordingViewport : public OvGiViewport {
 public:
  explicit RecordingViewport(GiRecorder::Impl& recorder) : r(recorder) {}
  // The eye looks down its -z axis from the camera, with y the up vector.
  OvGeMatrix3d getEyeToModelTransform() const override {
    // z points from the target back to the camera. With the camera straight above the target on +z
    // and up along y, x is (1, 0, 0) and y is (0, 1, 0). The up vector must not be parallel to the
    // line of sight, or the cross product has no direction to normalise.
    OvGeVector3d z = (r.cameraLocation - r.cameraTarget).normal();
    OvGeVector3d x = r.upVector.crossProduct(z).normal();
    OvGeVector3d y = z.crossProduct(x);
    OvGeMatrix3d m;
    m.setCoordSystem(r.cameraLocation, x, y, z);
    return m;
  }
  OvGeMatrix3d getModelToEyeTransform() const override { return getEyeToModelTransform().inverse(); }
  OvGePoint3d getCameraLocation() const override { return r.cameraLocation; }
  OvGePoint3d getCameraTarget() const override { return r.cameraTarget; }
  OvGeVector3d getCameraUpVector() const override { return r.upVector; }
  bool isPerspective() const override { return r.perspective; }
  uint32_t viewportId() const override { return r.viewportId; }

 private:
  GiRecorder::Impl& r;
};

// Common part of the world and viewport draws. Both refer to one Impl, so traits and transforms
// set during the world draw are still in force in the viewport draw that may follow.
template <class Base, class Geometry>
class RecordingDraw : public Base {
 public:
  explicit RecordingDraw(GiRecorder::Impl& recorder) : r(recorder), mGeometry(recorder), mContext(recorder) {}
  OvGiRegenType regenType() const override { return r.regenType; }
  // Goes through abortQuery, so asking has a side effect: it raises the query count.
  bool regenAbort() const override { return r.abortQuery(); }
  OvGiSubEntityTraits& subEntityTraits() const override { return r.traits; }
  OvGiGeometry* rawGeometry() const override { return const_cast<Geometry*>(&mGeometry); }
  bool isDragging() const override { return r.dragging; }
  OvGiContext* context() override { return &mContext; }
  uint32_t numberOfIsolines() const override { return r.isolines; }
  // Depends on the deviation type alone; the point makes no difference.
  double deviation(OvGiDeviationType type, const OvGePoint3d&) const override { return r.deviationOf(type); }

 protected:
  GiRecorder::Impl& r;
  // Mutable because geometry() is const but must hand out an object whose transform stack can be
  // changed.
  mutable Geometry mGeometry;
  RecordingContext mContext;
};

class RecordingWorldDraw : public RecordingDraw<OvGiWorldDraw, RecordingWorldGeometry> {
 public:
  using RecordingDraw::RecordingDraw;
  OvGiWorldGeometry& geometry() const override { return mGeometry; }
};

class RecordingViewportDraw : public RecordingDraw<OvGiViewportDraw, RecordingViewportGeometry> {
 public:
  explicit RecordingViewportDraw(GiRecorder::Impl& recorder) : RecordingDraw(recorder), mViewport(recorder) {}
  OvGiViewportGeometry& geometry() const override { return mGeometry; }
  OvGiViewport& viewport() const override { return mViewport; }
  // The sequence number and the viewport id are the same value here, both set through setViewport.
  int32_t sequenceNumber() const override { return static_cast<int32_t>(r.viewportId); }
  bool isValidId(uint32_t viewportId) const override { return viewportId == r.viewportId; }
  OvDbObjectId viewportObjectId() const override { return OvDbObjectId::kNull; }

 private:
  mutable RecordingViewport mViewport;
};

}  // namespace

// Impl has to exist first, since both drawers are built with a reference to it. It lives on the
// heap and owns them, so the reference holds as long as they do.
GiRecorder::GiRecorder() : mImpl(std::make_unique<Impl>()) {
  mImpl->world = std::make_unique<RecordingWorldDraw>(*mImpl);
  mImpl->viewport = std::make_unique<RecordingViewportDraw>(*mImpl);
}

// Defined here, where Impl is a complete type, as std::unique_ptr needs in order to delete it.
GiRecorder::~GiRecorder() = default;

OvGiWorldDraw* GiRecorder::worldDraw() { return mImpl->world.get(); }
OvGiViewportDraw* GiRecorder::viewportDraw() { return mImpl->viewport.get(); }

// Attributes come first, so that the drawable's own traits are in place before it draws. Traits
// aren't reset between calls: what one drawable sets stays for the next until it is overwritten or
// clear() is called. Null is ignored.
void GiRecorder::draw(OvGiDrawable* drawable) {
  if (drawable == nullptr) return;
  drawable->setAttributes(&mImpl->traits);
  // The viewport draw runs only when the world draw answers false; its primitives are appended
  // after those of the world draw.
  if (!drawable->worldDraw(worldDraw())) drawable->viewportDraw(viewportDraw());
}

// A reference to the live list: later draws add to it and clear() empties it, so copy it to
// compare two drawings.
const std::vector<GiPrimitive>& GiRecorder::primitives() const { return mImpl->primitives; }

// Drops what was recorded, leftover transforms and traits. Settings such as regen type,
// deviations, viewport and abort limits stay, as does the query count; abortAfter starts again
// from an empty list.
void GiRecorder::clear() {
  mImpl->primitives.clear();
  mImpl->transforms.clear();
  mImpl->traits.state = GiTraits();
}

void GiRecorder::setRegenType(OvGiRegenType type) { mImpl->regenType = type; }
void GiRecorder::setDragging(bool dragging) { mImpl->dragging = dragging; }
void GiRecorder::setDeviation(double deviation) { mImpl->deviation = deviation; }
void GiRecorder::setNumberOfIsolines(uint32_t count) { mImpl->isolines = count; }
void GiRecorder::setDatabase(OvDbDatabase* database) { mImpl->database = database; }
void GiRecorder::abortAfter(int count) { mImpl->abortAfter = count; }
// Restarts the count, so n is measured from this call and not from the recorder's first query.
void GiRecorder::abortFromQuery(int n) {
  mImpl->abortFromQuery = n;
  mImpl->abortQueries = 0;
}
int GiRecorder::abortQueries() const { return mImpl->abortQueries; }
// Overrides the general deviation for one type; setting the general one later does not remove it.
void GiRecorder::setDeviation(OvGiDeviationType type, double deviation) { mImpl->deviations[type] = deviation; }

void GiRecorder::setViewport(const OvGePoint3d& cameraLocation, const OvGePoint3d& cameraTarget,
                             const OvGeVector3d& upVector, bool perspective, uint32_t viewportId) {
  mImpl->cameraLocation = cameraLocation;
  mImpl->cameraTarget = cameraTarget;
  mImpl->upVector = upVector;
  mImpl->perspective = perspective;
  mImpl->viewportId = viewportId;
}

// The traits as the last draw left them, which may differ from those stored with the last
// primitive.
const GiTraits& GiRecorder::currentTraits() const { return mImpl->traits.state; }

}  // namespace standin::host::test
