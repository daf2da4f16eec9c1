#pragma once
// The two evaluation frames of the interpolator family. SnValueInterpolator sends one value
// blended from two keyValues (scalar, colour, position, orientation); SnListInterpolator sends a
// list, the blend of two slices of keyValue (coordinate, normal). A class of the family names
// its value types and, where it differs from the single-value field's own rule, its blending.

#include <algorithm>

#include "nodes/animation/SnInterpolatorNode.h"
#include "scenegraph/SnFieldRegistration.h"

template <class KeyValueField, class OutputField>
class SnValueInterpolator : public SnInterpolatorNode {
public:
    using Value = typename OutputField::Value;

    int OnEvaluate(float fraction) override
    {
        const int nv = keyValue.getNum();
        if (nv == 0)
            return 0;
        Evaluation evaluation(*this);
        const int nk = key.getNum();
        int lower = 0, upper = 0;
        float t = 0;
        if (nv > 1) {
            if (nk < 2)
                findKey(fraction, nv, lower, upper, t);
            else  // surplus keys or keyValues take no part
                findKey(fraction, std::min(nk, nv), key.getValues(), lower, upper, t);
        }
        if (lower < 0)
            return 1;
        if (double(t) < 1e-8) {
            value.editValue() = keyValue[lower];
            value.setDefault(false);
            value.OnChanged();
        } else {
            OutputField::Interpolate(value.editValue(), keyValue[lower], keyValue[upper], t);
            sendBlended(value);
        }
        return 1;
    }

    KeyValueField keyValue;
    OutputField value;

protected:
    void registerOwnFields(SnFieldRegistration& registration)
    {
        registerFields(registration, keyValue, value, SnFieldKindEventOut);
    }
};

// ListField is the multi-value type of both keyValue and value; a normal list scales each
// output vector to unit length.
template <class ListField, bool unitLength> class SnListInterpolator : public SnInterpolatorNode {
public:
    using Value = typename ListField::Value;

    int OnEvaluate(float fraction) override
    {
        const int nv = keyValue.getNum();
        if (nv == 0)
            return 0;
        Evaluation evaluation(*this);
        auto& out = value.editValues();
        if (nv == 1) {
            out.Resize(1, false, false);
            out[0] = keyValue[0];
            value.setDefault(false);
            value.OnChanged();
            return 1;
        }
        const int nk = key.getNum();
        int lower = 0, upper = 0, slice = 1;
        float t = 0;
        if (nk < 2) {
            findKey(fraction, nv, lower, upper, t);  // each keyValue is one frame
            if (lower < 0)
                return 1;
        } else {
            slice = nv / nk;  // a remainder at the end of keyValue is ignored
            findKey(fraction, nk, key.getValues(), lower, upper, t);
        }
        out.Resize(slice, false, false);
        for (int j = 0; j < slice; ++j) {
            Value v;
            ListField::SFClass::Interpolate(v, keyValue[lower * slice + j],
                                            keyValue[upper * slice + j], t);
            if (unitLength) {
                const float length = v.Length();
                if (length > 0)
                    v *= 1 / length;
            }
            out[j] = v;
        }
        sendBlended(value);
        return 1;
    }

    ListField keyValue;
    ListField value;

protected:
    void registerOwnFields(SnFieldRegistration& registration)
    {
        registerFields(registration, keyValue, value, SnFieldKindEventOut);
    }
};

// A concrete member of the family: its type record and the constructor that builds its table.
#define SN_INTERPOLATOR_CLASS(Class, ...)                                                          \
    class Class : public __VA_ARGS__ {                                                             \
        SN_NODE_DECLARE(Class);                                                                    \
                                                                                                   \
    public:                                                                                        \
        Class();                                                                                   \
    }

#define SN_INTERPOLATOR_IMPLEMENT(Class)                                                           \
    SN_NODE_IMPLEMENT(Class, SnInterpolatorNode)                                                   \
    Class::Class()                                                                                 \
    {                                                                                              \
        SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);              \
        registerOwnFields(registration);                                                           \
    }
