/*
 * Gives the 32-bit list its binary reader and wraps single elements as SnSFInt32, with null for an
 * index out of range.
 */
#include "scenegraph/SnMFNumber.h"

bool SnMFInt32::readValueListBinary(SnTextParser* parser, int kind, int count)
{
    return readBinaryRun(parser, kind, count, SnBinarySource(), binaryKind);
}

SnSField* SnMFInt32::get1Field(int index)
{
    if (index < 0 || index >= getNum())
        return nullptr;
    SnSFInt32* field = new SnSFInt32;
    field->setValue(values[index]);
    return field;
}
