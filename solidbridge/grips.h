// Vertices that sit alone on a closed periodic edge (the vertex of a full
// circle), which have no position of their own to show.
#pragma once

class VERTEX;

// True when the vertex's edge is closed on this one vertex, its coedge (and
// a partner, if any) is alone in its loop or wire, and its curve is periodic.
bool isSolitaryVertex(VERTEX* vertex);
