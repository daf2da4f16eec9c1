#pragma once
// SnIsFieldConnection: the link of a field value written as "=" followed by a DEF name, a dot
// and a field name. The target field takes the named field's value and follows its changes.

#include "base/GName.h"
#include "scenegraph/SnConnectionBase.h"

class SnTextParser;

class SnIsFieldConnection : public SnConnectionBase {
    RT_DECLARE_TYPE(SnIsFieldConnection);

public:
    // Reads the DEF name, "." and the field name after "="; target names the field being read,
    // for messages. Answers false after reporting what is missing.
    bool read(SnTextParser* parser, const GName& target);
    // Connects the named node's eventOut to target: the target takes its current value at once
    // and every later change. Answers -1 when the node has no such eventOut, else 1.
    int addFromConnection(SnField* target);

    SnNode* node = nullptr;  // the DEF node named in the link
    GName fieldName;
};
