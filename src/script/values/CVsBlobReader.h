#pragma once
// CVsBlobReader: unpacks the bytes of an SFBlob from its position on by a format string, for the
// script method read. Each word fills the field object an argument refers to or, for a single
// number or string with no argument left for it, gives the call's result. Every count and length
// taken from the data is checked against the bytes left and the blob's array length limit before
// anything is allocated; a run that fails keeps what it had read so far.

#include "script/VsValue.h"
#include "script/values/CVsBlobReWriBase.h"

class CVsBlobReader : public CVsBlobReWriBase {
public:
    CVsBlobReader(Blob* blob, const char* format, VsExprList* arguments, int firstArgument,
                  VsContext* context);

    // Runs the whole format string; false with the reason in errorText (possibly empty).
    // *hasResult tells whether result is the call's result; *readPastEnd that the data ran out.
    bool Execute(bool* hasResult, bool* readPastEnd);

    VsValue result;
    VsValue pendingArgument;

    static const char* const cReadPastTheEndString;
    static const char* const cInvalidArgTypeString;
    static const char* const cOnlyCertainTypesAsArgString;
    static const char* const cTerminating0MessageString;
    static const char* const cCouldNotAllocateInternalBufferString;

private:
    bool mfExecuteWord();
    bool mfExecuteLength();
    bool mfReadLength(int bits);
    bool mfExecuteString(tSFMF kind);
    bool mfReadString(tSFMF kind);
    bool mfReadBool();
    bool mfExecuteBlob();
    bool mfReadBlob(int bytes);
    // Numeric words (CVsBlobReaderNumbers.cpp).
    bool mfExecuteInteger(tSFMF kind, bool isUnsigned);
    bool mfReadInteger(tSFMF kind, int width, bool isUnsigned);
    bool mfExecuteFloat(tSFMF kind, bool isDouble);
    bool mfReadFloat(tSFMF kind, int count, bool isDouble);
    bool mfReadIntegerResult(int width, bool isUnsigned, VsValue* argument);
    bool mfReadIntegerArray(int width, bool isUnsigned);

    // The argument of an MF word: the one a length prefix took, else the next one.
    bool takeMFArgument(VsValue& out);
    int lastArgumentNumber() const { return nextArgument - 1; }
    bool readPastEnd(bool article, const char* item, bool terminatingHint = false);
    // Reads count values of size bytes into dst in host order; false, the position at the end
    // and the whole values that arrived in dst, when the data runs out.
    bool readValues(void* dst, std::size_t count, int size);
    bool enoughLeft(std::size_t count, int size) const;

    bool* hasResultOut = nullptr;
    bool* readPastEndOut = nullptr;
    bool argumentPending = false;
    bool followsPrefix = false;
    bool inLengthChain = false;
    bool hadArguments;
    bool ownHasResult = false, ownReadPastEnd = false;  // when the caller passes no flags
};
