#pragma once
// SnMField: the base of the multi-value field classes and the list operations they share:
// reading a bracketed list in the classic text encoding, reading and writing through a text
// stream, and conversion to and from text. The storage and the element operations are the
// classes' own.

#include "scenegraph/SnField.h"

class SnSField;

class SnMField : public SnField {
    RT_DECLARE_ABSTRACT_TYPE(SnMField);

public:
    using SnField::set;

    // Storage.
    virtual void makeRoom(int n, bool init) = 0;                   // n values
    virtual void makeRoomExpand(int n, bool init, bool trim) = 0;  // n values; exact room on trim
    virtual void allocValues(int n, bool init) = 0;
    virtual int getNum() const = 0;
    virtual int getMaxNum() const = 0;

    // Reading one value, or a run of binary-coded values appended after the values in the list.
    virtual bool read1Value(SnTextParser* parser, int index) = 0;
    virtual bool readValueListBinary(SnTextParser* parser, int kind, int count);
    // Appends, after the index values the list holds, as many whole values as the parser can
    // read in place, and answers how many; the base reads none.
    virtual int readValuesInPlace(SnTextParser* parser, int index);

    // One value through a stream or as text; the base answers 0.
    virtual int io1Value(AStream& s, int index);
    virtual bool get1String(GString& text, int index) const;
    virtual bool set1String(const char* text, int index);

    // Element access as single-value fields.
    virtual int set(SnSField* value) = 0;
    virtual int set1(int index, SnSField* value) = 0;
    virtual SnSField* get1Field(int index) = 0;

    // Whether index names an element; the one-value text operations refuse any other.
    bool holds(int index) const { return index >= 0 && index < getNum(); }

    // A value, or a bracketed list of values ("[" ... "]"); a single value may stand alone.
    bool readValue(SnTextParser* parser) override;
    // Values appended up to endChar (not consumed), or to the end of the input with -1.
    bool readValueList(SnTextParser* parser, int endChar);
    int ioValue(AStream& s) override;
    bool get(GString& text) const override;
    bool set(const char* text) override;

protected:
    // A list that no longer holds before values changes what a walk over its owner costs: noted
    // as a change of the scene's structure.
    void sizeChanged(int before) const;
    // The owner's type name and this field's name, empty without an owner.
    const char* ownerTypeName() const;
    const char* fieldName() const;
    bool readFailed(SnTextParser* parser, int index);
};
