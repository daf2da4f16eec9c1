#pragma once
// TexUnitSlots: one value per texture unit of a shell. Unit 0's lives in place; the other
// units' share one block made when one of them is first reached for writing. Most shells use
// one unit or none, and a world holds many shells.

#include "geometry/GVertex.h"

#include <memory>

template <class T> class TexUnitSlots {
public:
    TexUnitSlots() = default;
    TexUnitSlots(TexUnitSlots const&) = delete;
    TexUnitSlots& operator=(TexUnitSlots const&) = delete;

    // For writing: a unit past the first makes the other units' block.
    T& operator[](int unit)
    {
        if (unit == 0)
            return first;
        if (!others)
            others.reset(new T[GShellMaxTexUnits - 1]());
        return others[unit - 1];
    }
    // For reading: a unit past the first that was never reached for writing holds T().
    T const& operator[](int unit) const
    {
        if (unit == 0)
            return first;
        return others ? others[unit - 1] : Unset();
    }

    // Whether the units past the first were ever reached for writing.
    bool HasOthers() const { return others != nullptr; }
    // Every unit back to T(); the other units' block is let go.
    void Reset()
    {
        first = T();
        others.reset();
    }

private:
    static T const& Unset()
    {
        static const T value {};
        return value;
    }

    T first {};
    std::unique_ptr<T[]> others;
};
