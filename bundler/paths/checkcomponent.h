// The outside per-drawing check component: created once per process by its
// class id and cached; asked whether a drawing is flagged and to carry its
// data from a source file to a target.
#pragma once

#include <string>

struct IDrawingCheckComponent;

namespace OvDwgDepends {

// The cached component with a reference of the caller's own; false when none
// could be created (creation is tried again on the next call).
bool getCheckComponent(IDrawingCheckComponent** component);
// True when the component answers the query with a value other than 0.
bool isFlaggedByCheckComponent(const std::u16string& path);
// Reads the source's values and writes them for the target; true when both
// succeed.
bool transferCheckData(const std::u16string& source, const std::u16string& target);
// Releases and forgets the cached component.
void releaseCheckComponent();

}  // namespace OvDwgDepends
