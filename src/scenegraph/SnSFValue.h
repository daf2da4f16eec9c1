#pragma once
// SnSFValue: the shared body of the numeric single-value field classes (numbers, vectors,
// colours, rotations, matrices). A class derives as
//     class SnSFVec3f : public SnSFValue<SnSFVec3f, Point3<float>>
// and states, as static members:
//     fieldClass      its SnFieldClass code
//     getFormat       the printf format of get, one conversion per component
//     getCapacity     the string capacity get formats into
//     setKeepsOnFail  true: set replaces the value only when a number was read (one-number
//                     classes); false: set stores what it scanned and notifies in every case
// and may hide the static hooks Interpolate (the interpolation rule) and PrepareScan (run on the
// value before reading or scanning text into it).

#include "scenegraph/SnFieldComponents.h"
#include "scenegraph/SnSField.h"

template <class Self, class V> class SnSFValue : public SnSField {
    static_assert(alignof(V) <= alignof(void*), "fields are placed at a pointer's alignment");

public:
    using Value = V;

    const V& getValue() const { return value; }
    // Direct access for code that fills the value in place; nothing is notified.
    V& editValue() { return value; }
    // Assigns, clears the default flag and notifies once.
    void setValue(const V& v)
    {
        value = v;
        setDefault(false);
        OnChanged();
    }

    SnFieldClass getFieldType() const override { return Self::fieldClass; }

    bool readValue(SnTextParser* parser) override
    {
        Self::PrepareScan(value);
        return SnValueText<V>::read(parser, value);
    }
    int ioValue(AStream& s) override { return SnValueText<V>::io(s, value); }
    bool get(GString& text) const override
    {
        return SnValueText<V>::format(text, Self::getCapacity, Self::getFormat, value);
    }
    bool set(const char* text) override
    {
        constexpr int n = SnComponents<V>::count;
        if (Self::setKeepsOnFail) {
            V scanned = value;
            if (SnValueText<V>::scan(text, scanned) < n)
                return false;
            setValue(scanned);
            return true;
        }
        Self::PrepareScan(value);
        const int read = SnValueText<V>::scan(text, value);
        setDefault(false);
        OnChanged();
        return read == n;
    }
    SnField& operator=(const SnField& other) override
    {
        setValue(static_cast<const SnSFValue&>(other).value);
        return *this;
    }
    SnSFValue& operator=(const SnSFValue& other)
    {
        setValue(other.value);
        return *this;
    }
    int InterpolateFrom(SnField* from, SnField* to, float t) override
    {
        Self::Interpolate(value, static_cast<SnSFValue*>(from)->value,
                          static_cast<SnSFValue*>(to)->value, t);
        setDefault(false);
        OnChanged();
        return 1;
    }

    // Hooks with their usual behaviour.
    static void Interpolate(V& out, const V& from, const V& to, float t)
    {
        SnValueText<V>::interpolate(out, from, to, t);
    }
    static void PrepareScan(V&) { }
    static constexpr bool setKeepsOnFail = false;

protected:
    SnSFValue() : value() { }
    explicit SnSFValue(const V& v) : value(v) { }

    V value;
};
