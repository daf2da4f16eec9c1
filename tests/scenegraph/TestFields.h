/*
 * Implements value-holding fields on the scene graph's field interfaces. The single-value classes
 * keep one public number; the list keeps its ints in a vector and trades single elements with
 * callers as TestSFInt objects. Assignment and TestSFInt::setValue store the value first, then
 * clear the default state, then call OnChanged, so whatever that call reaches already sees the new
 * value. The casts are unchecked, so callers must pass a field of the matching class.
 */
#pragma once
// Small field classes for the scene-graph tests: a single integer and a list of integers.

#include <string>
#include <vector>

#include "base/AStream.h"
#include "scenegraph/SnMField.h"
#include "scenegraph/SnSField.h"
#include "scenegraph/SnTextParser.h"

class TestSFInt : public SnSField {
    RT_DECLARE_TYPE(TestSFInt);

public:
    explicit TestSFInt(int v = 0) : value(v) { }

    SnFieldClass getFieldType() const override { return SnSFInt32Class; }
    bool readValue(SnTextParser* parser) override { return parser->read(value); }
    SnField& operator=(const SnField& other) override
    {
        value = static_cast<const TestSFInt&>(other).value;
        setDefault(false);
        OnChanged();
        return *this;
    }
    bool get(GString& text) const override
    {
        text = std::to_string(value).c_str();
        return true;
    }
    // Reduces the stream's result to 1 when positive and 0 otherwise, while TestMFInt::io1Value
    // passes it on unchanged.
    int ioValue(AStream& s) override { return s.io(value) > 0; }
    int getValue() const { return value; }
    void setValue(int v)
    {
        value = v;
        setDefault(false);
        OnChanged();
    }

    int value;
};

// A class derived from TestSFInt, to test exact-type lookups.
class TestSFIntDerived : public TestSFInt {
    RT_DECLARE_TYPE(TestSFIntDerived);
};

class TestSFFloat : public SnSField {
    RT_DECLARE_TYPE(TestSFFloat);

public:
    SnFieldClass getFieldType() const override { return SnSFFloatClass; }
    bool readValue(SnTextParser* parser) override { return parser->read(value); }
    SnField& operator=(const SnField& other) override
    {
        value = static_cast<const TestSFFloat&>(other).value;
        setDefault(false);
        OnChanged();
        return *this;
    }

    float value = 0;
};

class TestMFInt : public SnMField {
    RT_DECLARE_TYPE(TestMFInt);

public:
    SnFieldClass getSFFieldType() const override { return SnSFInt32Class; }
    SnFieldClass getFieldType() const override { return SnMFInt32Class; }
    SnField& operator=(const SnField& other) override
    {
        values = static_cast<const TestMFInt&>(other).values;
        setDefault(false);
        OnChanged();
        return *this;
    }

    // Growing appends zeros and shrinking drops the tail; neither calls OnChanged.
    void makeRoom(int n, bool) override { values.resize(n); }
    void makeRoomExpand(int n, bool, bool trim) override
    {
        values.resize(n);
        // A shrinking resize keeps the vector's capacity, so getMaxNum() stays as it was unless
        // trim asks for the spare room back.
        if (trim)
            values.shrink_to_fit();
    }
    void allocValues(int n, bool) override { values.resize(n); }
    int getNum() const override { return (int)values.size(); }
    int getMaxNum() const override { return (int)values.capacity(); }
    bool read1Value(SnTextParser* parser, int index) override
    {
        return parser->read(values[index]);
    }
    int io1Value(AStream& s, int index) override { return s.io(values[index]); }
    bool get1String(GString& text, int index) const override
    {
        text = std::to_string(values[index]).c_str();
        return true;
    }
    // Replaces the whole list with one element: [4, 5] set from 9 becomes [9].
    int set(SnSField* value) override
    {
        values.assign(1, static_cast<TestSFInt*>(value)->value);
        OnChanged();
        return 1;
    }
    // The index must already be below getNum(), because the vector's operator[] neither checks nor
    // grows.
    int set1(int index, SnSField* value) override
    {
        values[index] = static_cast<TestSFInt*>(value)->value;
        OnChanged();
        return 1;
    }
    // Allocates a new field holding a copy on each call, so changing it leaves the list untouched.
    SnSField* get1Field(int index) override { return new TestSFInt(values[index]); }
    using SnMField::set;

    std::vector<int> values;
};
