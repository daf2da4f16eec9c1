#pragma once
// Text helpers shared by the resource tests.

#include <string>

#include "base/GString.h"

inline std::string Str(const GString& s)
{
    return s.c_str();
}

// Hashed cache names carry "~" and 12 hex digits before the extension; this strips them.
inline std::string WithoutHash(const std::string& name)
{
    const size_t tilde = name.rfind('~');
    if (tilde == std::string::npos || tilde + 13 > name.size())
        return name;
    return name.substr(0, tilde) + name.substr(tilde + 13);
}
