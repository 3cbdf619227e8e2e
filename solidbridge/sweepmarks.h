// The marks a sweep leaves on the end faces of the body it made.
#pragma once

class ENTITY;

// Removes the named attributes "sweep_start_face" and "sweep_end_face" from
// every face of a body; does nothing for null or another kind of entity.
void removeSweepEndcapFaceAttribs(ENTITY* entity);
