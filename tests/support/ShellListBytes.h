#pragma once
// A shell's face list and tuples as bytes, to tell lists bit for bit alike.

#include <string>

#include "geometry/GShellI.h"

inline std::string ShellListBytes(GShellI const& s)
{
    GFaceList const& f = s.Faces();
    Array<GVertexI> const& t = s.Tuples();
    std::string out(reinterpret_cast<const char*>(f.getData()),
                    sizeof(int) * size_t(f.getLength()));
    out += '|';
    out.append(reinterpret_cast<const char*>(t.getData()),
               sizeof(GVertexI) * size_t(t.getLength()));
    return out;
}
