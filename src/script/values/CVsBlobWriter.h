#pragma once
// CVsBlobWriter: packs the call's argument values into the bytes of an SFBlob at its position by
// a format string, for the SFBlob constructor and the methods write and append. It takes the
// words, layouts and targets that CVsBlobReader reads back (except the 10-bit rotation packing);
// its x word takes no number and writes a whole SFBlob argument.

#include "script/VsValue.h"
#include "script/values/CVsBlobReWriBase.h"

class CVsBlobWriter : public CVsBlobReWriBase {
public:
    using CVsBlobReWriBase::CVsBlobReWriBase;

    // Runs the whole format string; false with the reason in errorText. Bytes written before a
    // failure stay.
    bool Execute();

private:
    bool mfExecuteWord();
    bool mfWriteLength();
    bool mfWriteInteger(tSFMF kind, bool isUnsigned);
    bool mfWriteIntegerArray(int width, bool isUnsigned, const VsValue& argument);
    bool mfWriteFloat(tSFMF kind, bool isDouble);
    bool mfWriteString(tSFMF kind);
    bool mfWriteBool();
    bool mfWriteBlob();

    bool takeMFArgument(VsValue& out);
    int lastArgumentNumber() const { return nextArgument - 1; }
    // Appends n bytes at the position; false when the blob cannot grow that far.
    bool put(const void* bytes, std::size_t n);
    // An integer of size bytes in the blob's order.
    bool putInteger(double value, int size);
    // count values of size bytes given in host order.
    bool putValues(const void* values, std::size_t count, int size);

    VsValue pendingArgument;
    bool argumentPending = false;
    bool followsPrefix = false;
    bool inLengthChain = false;
};
