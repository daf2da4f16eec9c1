#pragma once
// Compaction of indexed shells: a copy that holds only the tuples the faces
// use and only the positions, normals, colours and texture coordinates those
// tuples use, renumbered in ascending order of their old index.

class GShellI;

// Fills target (a new GShellI, or GPolylineI for a polyline source, when
// null) and answers it. With mergePositions the source's tuples are first
// pointed at the highest-indexed equal position. With withFaceAttributes the
// face normals, face colours and the unlit flag come along.
GShellI* CompressShell(GShellI* source, GShellI* target, int withFaceAttributes,
                       int mergePositions);
