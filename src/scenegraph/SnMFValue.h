#pragma once
// SnMFValue: the shared body of the numeric multi-value field classes. A class derives as
//     class SnMFVec3f : public SnMFValue<SnMFVec3f, SnSFVec3f, Point3<float>, PointArray>
// and states, as static members:
//     fieldClass, sfFieldClass   its SnFieldClass codes (list and element)
//     getFormat                  the printf format of get1String, one conversion per component
//     binaryKind                 the kind byte of its binary runs, 0 when it takes none
// and may set streamReads = false (a reading stream reads nothing through io1Value).
//
// A binary run inside a list is "$", the kind byte, a 32-bit little-endian count and the values
// packed little-endian exactly as the elements lie in memory.

#include <functional>

#include "scenegraph/MF.h"
#include "scenegraph/SnFieldComponents.h"

// Where the bytes of a binary run come from: size bytes into dst, true when all arrived. Empty:
// the parser's byte stream.
using SnBinarySource = std::function<bool(void* dst, int size)>;

// Appends a binary run of count elements of elementSize bytes to the list. Storage grows only as
// whole values arrive, so an announced count cannot make a large allocation; a short run keeps
// the values that arrived and reports. grow(n) sets the list to n values and answers the block.
bool SnReadBinaryRun(SnMField& field, SnTextParser* parser, int kind, int expectedKind, int count,
                     int elementSize, unsigned char* (*grow)(SnMField&, int),
                     const SnBinarySource& source);

template <class Self, class SFType, class V, class ArrayType>
class SnMFValue : public MF<SFType, V, ArrayType> {
    using Base = MF<SFType, V, ArrayType>;
    using Text = SnValueText<V>;

public:
    using Base::Base;

    SnFieldClass getFieldType() const override { return Self::fieldClass; }
    SnFieldClass getSFFieldType() const override { return Self::sfFieldClass; }

    bool read1Value(SnTextParser* parser, int index) override
    {
        return Text::read(parser, this->values[index]);
    }
    // Whole values read in place straight into the storage, which grows by the growth rule
    // only when it is full.
    int readValuesInPlace(SnTextParser* parser, int index) override
    {
        using C = SnComponents<V>;
        using Component = typename C::Component;
        ArrayType& storage = this->values;
        storage.Resize(index, false, false);  // storage of its own, and the count the list has
        int i = index;
        for (;;) {
            if (i == storage.getCapacity()) {
                this->makeRoomExpand(i + 1, false, false);
                storage.Resize(i, false, false);
            }
            const int room = storage.getCapacity() - i;
            const int n = SnReadComponentsInPlace(
                parser, reinterpret_cast<Component*>(storage.getData() + i), C::count, room);
            i += n;
            if (n < room)
                break;
        }
        storage.Resize(i, false, false);
        return i - index;
    }
    int io1Value(AStream& s, int index) override
    {
        if (!Self::streamReads && !SnStreamWrites(s))
            return false;
        return Text::io(s, this->values[index]);
    }
    bool get1String(GString& text, int index) const override
    {
        if (!this->holds(index))
            return false;
        return Text::format(text, 0, Self::getFormat, this->values[index]);
    }
    // Stores the numbers scanned (the rest of the element stays) and notifies in every case;
    // true when every component was scanned.
    bool set1String(const char* text, int index) override
    {
        if (!this->holds(index))
            return false;
        const int n = Text::scan(text, this->values[index]);
        this->changed();
        return n == SnComponents<V>::count;
    }
    bool readValueListBinary(SnTextParser* parser, int kind, int count) override
    {
        if (Self::binaryKind == 0)
            return SnMField::readValueListBinary(parser, kind, count);
        return readBinaryRun(parser, kind, count, SnBinarySource(), Self::binaryKind);
    }
    // A binary run of the given kind byte, checked against expectedKind.
    bool readBinaryRun(SnTextParser* parser, int kind, int count, const SnBinarySource& source,
                       int expectedKind = Self::binaryKind)
    {
        static_assert(sizeof(V) ==
                          sizeof(typename SnComponents<V>::Component) * SnComponents<V>::count,
                      "binary runs copy elements byte for byte");
        return SnReadBinaryRun(*this, parser, kind, expectedKind, count, int(sizeof(V)), &Grow,
                               source);
    }

    static constexpr bool streamReads = true;

private:
    static unsigned char* Grow(SnMField& field, int n)
    {
        SnMFValue& self = static_cast<SnMFValue&>(field);
        self.makeRoomExpand(n, false, false);
        return reinterpret_cast<unsigned char*>(self.editValues().getData());
    }
};
