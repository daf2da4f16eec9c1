#include "scenegraph/SnMFNumber.h"

bool SnMFInt32::readValueListBinary(SnTextParser* parser, int kind, int count)
{
    return SnReadBinaryRun(*this, parser, kind, binaryKind, count, int(sizeof(int32_t)),
                           [](SnMField& field, int n) {
                               SnMFInt32& self = static_cast<SnMFInt32&>(field);
                               self.makeRoomExpand(n, false, false);
                               return reinterpret_cast<unsigned char*>(self.editValues().getData());
                           });
}

SnSField* SnMFInt32::get1Field(int index)
{
    if (index < 0 || index >= getNum())
        return nullptr;
    SnSFInt32* field = new SnSFInt32;
    field->setValue(values[index]);
    return field;
}
