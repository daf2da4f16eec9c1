#pragma once
// VsValue: the value of script expressions, variables, arguments and results; VsContext: what a
// running script call hands down to every node it evaluates.
//
// A value is a tagged 8-byte payload. Numbers, constant texts and the shared constants copy
// without allocation; nodes and field objects carry one counted reference; owned texts are
// copied. There is no boolean: true and false are the numbers 1 and 0.

#include <cstdint>

#include "base/GString.h"

class SnNode;
class SnScript;
class VsField;
class VsFunctionCall;

struct VsContext {
    VsFunctionCall* call;  // the running call: its frame, return value and message context
    SnScript* script;      // the Script node whose code runs
    void* reserved;        // always null
    int depth;             // nesting of script calls: 0 for a call made by the host
};

class VsValue {
public:
    enum Tag : uint8_t {
        Undefined = 1,
        Number = 2,
        ConstantText = 3,  // borrowed: the producer keeps the text alive
        OwnedText = 6,     // a GString owned by the value
        Node = 7,          // one reference on the node
        FieldObject = 8,   // one reference on the script object
        Null = 9,
        Error = 10
    };

    VsValue() : pointer(nullptr), tag(Undefined) { }
    explicit VsValue(double d) : number(d), tag(Number) { }
    VsValue(VsField* field);
    VsValue(const VsValue& other) : tag(other.tag)
    {
        if (tag <= ConstantText)
            number = other.number;
        else
            copyPayload(other);
    }
    // Moving takes the payload over and leaves the source undefined.
    VsValue(VsValue&& other) noexcept : number(other.number), tag(other.tag)
    {
        other.tag = Undefined;
        other.pointer = nullptr;
    }
    VsValue& operator=(VsValue&& other) noexcept
    {
        if (this == &other)
            return *this;
        if (tag > ConstantText)
            release();
        tag = other.tag;
        number = other.number;
        other.tag = Undefined;
        other.pointer = nullptr;
        return *this;
    }
    ~VsValue()
    {
        if (tag > ConstantText)
            release();
    }

    VsValue& operator=(const VsValue& other)
    {
        if (this == &other)
            return *this;
        if (tag > ConstantText)
            release();
        tag = other.tag;
        if (tag <= ConstantText)
            number = other.number;
        else
            copyPayload(other);
        return *this;
    }
    VsValue& operator=(VsField* field);

    // Releases the payload; the value becomes undefined.
    void destruct()
    {
        if (tag > ConstantText)
            release();
        tag = Undefined;
        pointer = nullptr;
    }

    // Writers that release the previous payload first.
    void setNumber(double d)
    {
        if (tag > ConstantText)
            release();
        tag = Number;
        number = d;
    }
    void setConstantText(const char* text);
    void setOwnedText(const char* text, int length = -1);  // copies the text
    void setNode(SnNode* node);                            // takes a reference

    bool isNumber() const { return tag == Number; }
    bool isUndefined() const { return tag == Undefined; }
    bool isFieldObject() const { return tag == FieldObject; }
    bool isString() const;  // constant text, owned text, SFString object
    double getNumber() const { return number; }
    VsField* getFieldObject() const { return tag == FieldObject ? field : nullptr; }

    bool getBool(VsContext* ctx) const
    {
        if (tag == Number)
            return number != 0 || number != number;
        return getBoolSlow(ctx);
    }
    // The text of the value; false (output untouched) when it has none.
    bool getString(VsContext* ctx, GString& out) const;
    // Only texts and SFString objects give their text; others empty the output and answer false.
    bool getStringNoConversion(VsContext* ctx, GString& out) const;
    // An SFString object's own string, without copying; false and untouched otherwise.
    bool getStringByRef(VsContext* ctx, const GString*& out) const;
    SnNode* getNode(VsContext* ctx) const;
    // The equality of ==.
    bool isEqual(const VsValue& other, VsContext* ctx) const;

    static const VsValue nothing, zero, null, error, btrue, bfalse;

    union {
        double number;
        const char* text;
        GString* string;
        SnNode* node;
        VsField* field;
        void* pointer;
    };
    uint8_t tag;

private:
    struct TagOnly { };
    VsValue(Tag t, TagOnly) : pointer(nullptr), tag(t) { }
    void copyPayload(const VsValue& other);
    void release();
    bool getBoolSlow(VsContext* ctx) const;
    bool isNullLike(VsContext* ctx) const;
};
