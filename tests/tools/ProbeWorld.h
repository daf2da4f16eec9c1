#pragma once
// The probe's road for one world: read it as the player would, write it with the scene writer.
// The probe's read and write commands run on these, and so do tests that check many worlds in
// one process.

#include "base/GString.h"
#include "resources/GFileFormat.h"

class ProbeReporter;
class SnScene;

// Fetches (for URLs), unpacks and identifies the request, then reads it into scene, by the
// player's road. Answers whether the world was read; message holds the first error otherwise.
bool ProbeReadWorld(const char* name, ProbeReporter& reporter, SnScene* scene, GString& message);

// The writer's format code of an encoding name (vrml97, x3d, x3dv, mpeg4); 0 for another name.
GFileFormat ProbeEncodingFormat(const char* name);

// Writes scene in format to output (standard output when null). Answers whether all of it was
// written; message says why not.
bool ProbeWriteScene(SnScene* scene, GFileFormat format, const char* output, GString& message);
