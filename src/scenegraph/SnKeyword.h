#pragma once
// SnKeyword: the words of the classic-encoding syntax, interned once at start-up so that readers
// compare a word with a keyword by identity.

#include "base/GName.h"

class SnKeyword {
public:
    static const GName null, fields, def, use, proto, externProto, route, to, is, True, False;
    static const GName field, exposedField, at, by, script, protoInstance, component, export_,
        import_, meta, eventIn, eventOut;
    static const GName profile, as, initializeOnly, inputOnly, outputOnly, inputOutput;
};
