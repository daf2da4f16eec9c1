#pragma once
// CVsBlobReWriBase: what packing (CVsBlobWriter) and unpacking (CVsBlobReader) of SFBlob bytes
// share: the cursor in the format string with its word grammar, the one-at-a-time evaluation of
// the call's arguments, values in the blob's byte order, and the field targets that numeric words
// fill or take.
//
// A format string is a list of words separated by blanks (any byte that is 32 or less as a signed
// char, so also 128-255). Words: B, i<bits>, I<bits>, u<bits>, U<bits>, f<k>, F<k>, d<k>, D<k>,
// s, S, x[<bytes>] and the length prefix l<bits>- directly before an MF word.

#include <cstddef>
#include <cstdint>

#include "base/GString.h"
#include "scenegraph/SnFieldType.h"

class Blob;
class SnField;
class VsField;
class VsExprList;
class VsValue;
struct Rotation;
struct VsContext;

class CVsBlobReWriBase {
public:
    CVsBlobReWriBase(Blob* blob, const char* format, VsExprList* arguments, int firstArgument,
                     VsContext* context);

    Blob* blob;
    VsContext* context;
    GStringT<char> errorText;
    const char* cursor;
    VsExprList* arguments;
    int nextArgument;
    bool atEnd = false;
    bool lastWasBlank = false;

    // Steps over blanks, never past the terminating NUL.
    void mfSkipBlanks();
    // Evaluates the next argument into *out; false with the too-few message when none is left.
    bool mfEvaluateArg(VsValue* out);

    static const char* const cTooFewArgumentsString;
    static const char* const cTooManyArgumentsString;
    static const char* const cLengthPrefixOnlyForMFString;

protected:
    enum tSFMF { SF = 1, MF = 2 };

    static bool isBlank(char c) { return static_cast<signed char>(c) <= 32; }
    bool argumentsLeft() const;
    int argumentCount() const;
    // Takes one character; the terminating NUL is answered without moving the cursor.
    char takeChar();
    // The current word has ended: a blank or the end follows.
    bool atWordEnd() const { return isBlank(*cursor); }
    bool fail(const char* format, ...);

    // The number of a word, digits up to a blank or the end.
    // i, I, u, U: the bit width (0 without digits), at most 64.
    bool parseBits(bool isUnsigned, int& bits);
    // f, F, d, D: the component count, 1 without digits.
    bool parseComponents(bool isDouble, int& count);
    // x when reading: the byte count, 0 without digits.
    bool parseBlobLength(int& bytes);
    // l: the bit width of the count, digits up to the '-', which is taken; at most 32.
    bool parseLengthBits(int& bits);
    // The digits of the current word into n, up to its end or up to stop (taken when met).
    enum DigitsResult { kDigitsEnd, kDigitsStop, kNoDigit, kDigitsTooLarge };
    DigitsResult readDigits(int64_t limit, int64_t& n, char stop = 0);

    // Values of 2, 4 or 8 bytes between host order and the blob's order, in place.
    void toBlobOrder(void* values, std::size_t count, int size) const;
    // An unsigned integer of size bytes (1 to 8) in the blob's order.
    uint64_t decodeUnsigned(const unsigned char* bytes, int size) const;
    void encodeUnsigned(uint64_t value, unsigned char* bytes, int size) const;

    // The numeric storage of an SF field or of all values of an MF field, by type code: count
    // values of components floats or doubles each. Rotations are four floats (axis, angle).
    struct Components {
        void* data = nullptr;
        int components = 0;  // per value
        int count = 0;       // values
        bool isDouble = false;
    };
    // False for a type that holds no floats or doubles. MF storage that is borrowed is made the
    // field's own first.
    static bool fieldComponents(SnField* field, SnFieldClass type, Components& out);
    // The MF types whose values words can read and write, and so that a length prefix may size.
    static bool isPackableMF(SnFieldClass type);
    // The field an argument's script object stands for; null for any other value and for a
    // field whose class is not the object's type.
    SnField* argumentField(const VsValue& value, VsField*& object) const;
    // Marks the field as no longer default and notifies its connections.
    static void changed(SnField* field);
};

// The rotation about the axis v/|v| by |v| radians; the zero vector gives axis (0, 0, 0), angle 0.
void gfRotationFrom3Floats(const float* v, Rotation* out);
