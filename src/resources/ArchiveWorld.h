#pragma once
// The world of an unpacked archive: which of its files a reader opens in its place, and the
// folder that the world's relative names resolve in.

#include <string>

// The world file in folder (an unpacked archive): breadth-first from the top, a few folders
// deep (archives often wrap everything in a folder or two). Among the worlds of the shallowest
// level that has any, the first in the order of the archive's entries (archive, when given and
// still there) is taken, else the first by name. Symbolic links are never followed. Empty when
// the folder holds no world.
std::string FindArchiveWorld(const std::string& folder, const std::string& archive);

// The folder, with its trailing '/', in which the names of folder's world resolve: the world's
// own folder inside it, or folder itself when it holds no world.
std::string ArchiveWorldFolder(const std::string& folder, const std::string& archive);
