#pragma once
// Replaces the values of a multiple-valued field with a literal list.

#include <initializer_list>

#include "scenegraph/SnMFNumber.h"

inline void setInts(SnMFInt32& field, std::initializer_list<int> values)
{
    field.editValues().Resize(0);
    for (int v : values)
        field.editValues().Append(v);
}

inline void setFloats(SnMFFloat& field, std::initializer_list<float> values)
{
    field.editValues().Resize(0);
    for (float f : values)
        field.editValues().Append(f);
}
