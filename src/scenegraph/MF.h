#pragma once
// MF<SFType, ValueType, ArrayType>: the storage and element operations of every multi-value
// field class. The list of values lives in a growable array (Array for plain values, ArrayNew for
// strings); elements are handed out as, and set from, single-value fields of class SFType.
//
// The storage operations (makeRoom, makeRoomExpand, allocValues) never notify; set, set1 and
// operator= each clear the default flag and notify exactly once.

#include <algorithm>

#include "scenegraph/SnMField.h"
#include "scenegraph/SnSField.h"

template <class SFType, class ValueType, class ArrayType> class MF : public SnMField {
    static_assert(alignof(ArrayType) <= alignof(void*),
                  "fields are placed at a pointer's alignment");

public:
    using SFClass = SFType;
    using Value = ValueType;
    using Storage = ArrayType;
    using SnMField::set;

    MF() = default;
    explicit MF(int n) { values.Resize(n, false, true); }

    // Storage
    int getNum() const override { return values.getLength(); }
    int getMaxNum() const override { return values.getCapacity(); }
    void makeRoom(int n, bool zero) override { values.Resize(n, zero, false); }
    void allocValues(int n, bool zero) override { values.Resize(n, zero, true); }
    // Sets the count to n; a growing list takes capacity in steps (doubling up to 1023 values,
    // then at least 1024 or a quarter more); exact trims the capacity to n.
    void makeRoomExpand(int n, bool zero, bool exact) override;

    // Elements
    const ValueType& operator[](int i) const { return values[i]; }
    const ValueType* getValues() const { return values.getData(); }
    // Direct access for code that fills the list in place; nothing is notified.
    ArrayType& editValues() { return values; }
    const ArrayType& getArray() const { return values; }

    // The list becomes the one value / element index takes the value (an index out of range
    // changes nothing but still notifies).
    int set(SnSField* value) override;
    int set1(int index, SnSField* value) override;
    int set1(int index, const ValueType& value);
    // A new unowned field holding a copy of element index; null out of range.
    SnSField* get1Field(int index) override;
    SnField& operator=(const SnField& other) override;
    MF& operator=(const MF& other)
    {
        *this = static_cast<const SnField&>(other);
        return *this;
    }

protected:
    void changed()
    {
        setDefault(false);
        OnChanged();
    }

    ArrayType values;
};

template <class SFType, class ValueType, class ArrayType>
void MF<SFType, ValueType, ArrayType>::makeRoomExpand(int n, bool zero, bool exact)
{
    if (exact) {
        values.Resize(n, zero, true);
        return;
    }
    const int capacity = values.getCapacity();
    if (n <= capacity) {
        values.Resize(n, false, false);
        return;
    }
    const int count = values.getLength();
    const int grown =
        n <= 1023 ? std::max(n, 2 * capacity) : std::max({n, count + 1024, count + count / 4});
    values.Resize(grown, zero, false);
    values.Resize(n, false, false);
}

template <class SFType, class ValueType, class ArrayType>
int MF<SFType, ValueType, ArrayType>::set(SnSField* value)
{
    const int before = getNum();
    makeRoom(1, true);
    values[0] = static_cast<SFType*>(value)->getValue();
    sizeChanged(before);
    changed();
    return 1;
}

template <class SFType, class ValueType, class ArrayType>
int MF<SFType, ValueType, ArrayType>::set1(int index, SnSField* value)
{
    if (index >= 0 && index < getNum())
        values[index] = static_cast<SFType*>(value)->getValue();
    changed();
    return 1;
}

template <class SFType, class ValueType, class ArrayType>
int MF<SFType, ValueType, ArrayType>::set1(int index, const ValueType& value)
{
    if (index >= 0 && index < getNum())
        values[index] = value;
    changed();
    return 1;
}

template <class SFType, class ValueType, class ArrayType>
SnSField* MF<SFType, ValueType, ArrayType>::get1Field(int index)
{
    if (index < 0 || index >= getNum())
        return nullptr;
    SFType* field = new SFType;
    field->setValue(getArray()[index]);  // clears default; notifies nobody (no owner yet)
    return field;
}

template <class SFType, class ValueType, class ArrayType>
SnField& MF<SFType, ValueType, ArrayType>::operator=(const SnField& other)
{
    const int before = getNum();
    if (&other != this) {
        const ArrayType& source = static_cast<const MF&>(other).values;
        const int n = source.getLength();
        values.Resize(n, false, false);
        for (int i = 0; i < n; ++i)
            values[i] = source[i];
    }
    sizeChanged(before);
    changed();
    return *this;
}
