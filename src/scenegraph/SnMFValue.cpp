/*
 * Reads a counted run of packed values onto the end of a numeric list. The kind byte is checked
 * first, then the list grows block by block through the caller's grow, and each value is copied
 * straight into its place from source or, when source is empty, from the parser.
 */
#include "scenegraph/SnMFValue.h"

#include <algorithm>
#include <climits>

#include "scenegraph/SnNode.h"
#include "scenegraph/SnReadError.h"
#include "scenegraph/SnTextParser.h"

namespace {

// Values are appended in blocks of about this many bytes.
constexpr int runBlockBytes = 64 * 1024;

}  // namespace

bool SnReadBinaryRun(SnMField& field, SnTextParser* parser, int kind, int expectedKind, int count,
                     int elementSize, unsigned char* (*grow)(SnMField&, int),
                     const SnBinarySource& source)
{
    SnNode* owner = field.getOwner();
    const char* ownerType = owner ? owner->GetType() : "";
    if (kind != expectedKind) {
        SnReadError::post(parser, SnReadErrorSyntax,
                          "%s::binary values in wrong format for %s field.", ownerType,
                          field.GetType());
        return false;
    }
    const int oldCount = field.getNum();
    int read = 0;
    // A negative count, or one that would take the list past INT_MAX values, fails before anything
    // grows.
    bool ok = count >= 0 && count <= INT_MAX - oldCount;
    // For 12-byte elements this is 65536 / 12 = 5461 values a block; an element larger than a
    // block still gets 1.
    const int block = std::max(1, runBlockBytes / elementSize);
    while (ok && read < count) {
        const int n = std::min(count - read, block);
        // Growing may move the storage, so the address is taken anew for each block.
        unsigned char* data = grow(field, oldCount + read + n);
        for (int k = 0; k < n; ++k, ++read) {
            // A parser over text in memory has no byte stream: readBinary fails there too.
            unsigned char* element = data + int64_t(oldCount + read) * elementSize;
            if (source ? !source(element, elementSize)
                       : !parser->readBinary(element, elementSize, 1)) {
                ok = false;
                break;
            }
        }
    }
    if (ok)
        return true;
    // The last grow sized the list for a whole block. With 2 old values and 5 arrived, it is cut
    // back to 7.
    field.makeRoom(oldCount + read, false);
    const char* fieldName =
        owner ? owner->getFieldName(owner->getFieldIndex(&field)).getString() : "";
    SnReadError::post(parser, SnReadErrorSyntax, "%s::Couldn't read binary value of %s field %s",
                      ownerType, field.GetType(), fieldName);
    return false;
}
