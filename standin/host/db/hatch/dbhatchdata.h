// The state behind OvDbHatch, shared by the hatch's source files.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "host/dbhatch.h"
#include "host/gecurve2d.h"

struct OvDbHatch::Data {
  // Whether a stored number is a value of the enumeration (readers refuse others).
  static bool isStyle(int value) { return value >= kNormal && value <= kIgnore; }
  static bool isPatternType(int value) { return value >= kUserDefined && value <= kCustomDefined; }
  static bool isGradientType(int value) { return value >= kPreDefinedGradient && value <= kUserDefinedGradient; }
  static bool isObjectType(int value) { return value == kHatchObject || value == kGradientObject; }

  struct Loop {
    int32_t type = 0;
    bool isPolyline = true;
    std::vector<OvGePoint2d> vertices;
    std::vector<double> bulges;  // empty or one per vertex
    std::vector<std::unique_ptr<OvGeCurve2d>> edges;
    std::vector<int> edgeTypes;

    Loop copy() const;
    bool hasArcs() const;
    // At least two vertices, all finite, and no bulges or one finite bulge
    // per vertex: what appendLoop takes.
    bool isValidPolyline() const;
    // The loop as a closed polygon (arcs and splines tessellated).
    std::vector<OvGePoint2d> polygon() const;
  };

  struct Definition {
    double angle = 0.0;
    double baseX = 0.0;
    double baseY = 0.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    std::vector<double> dashes;
  };

  struct Line {
    OvGePoint2d start;
    OvGePoint2d end;
  };

  std::vector<Loop> loops;
  double elevation = 0.0;
  OvGeVector3d normal = OvGeVector3d::kZAxis;
  bool associative = false;
  HatchStyle style = kNormal;
  HatchObjectType objectType = kHatchObject;

  HatchPatternType patternType = kPreDefined;
  OvString patternName;
  bool solid = false;
  double patternAngle = 0.0;
  double patternScale = 1.0;
  double patternSpace = 1.0;
  bool patternDouble = false;
  // The pattern at angle 0 and scale 1; the definitions are these turned and
  // scaled (user-defined patterns are made from the angle and spacing).
  std::vector<Definition> base;
  std::vector<Definition> definitions;

  GradientPatternType gradientType = kPreDefinedGradient;
  OvString gradientName;
  double gradientAngle = 0.0;
  float gradientShift = 0.0f;
  bool gradientOneColor = false;
  float shadeTint = 0.0f;
  std::vector<OvCmColor> gradientColors;
  std::vector<float> gradientValues;

  std::vector<Line> lines;
  bool evaluated = false;

  std::vector<std::vector<OvGePoint2d>> polygons() const;
  // The loops that take part in the fill by the hatch style.
  std::vector<std::vector<OvGePoint2d>> fillPolygons() const;
  void rebuildDefinitions();
  void invalidateLines();
  // The base that gives the definitions at the current angle and scale.
  void setDefinitionsAsGiven(std::vector<Definition> given);
};

namespace standin::host::db {

// The built-in predefined patterns; false for a name it does not know.
bool predefinedPattern(const WCHAR* name, std::vector<OvDbHatch::Data::Definition>& base);
// Even-odd containment of a point in a polygon.
bool insidePolygon(const std::vector<OvGePoint2d>& polygon, const OvGePoint2d& point);
double polygonArea(const std::vector<OvGePoint2d>& polygon);

}  // namespace standin::host::db
