#pragma once
// SnParser: the state that the scene readers share: where messages point (file name and line),
// how they are reported, the scene being filled, the node and field factories, and the PROTO
// whose body is being read.

#include "base/GString.h"

class GReporter;
class SnFieldFactory;
class SnNodeFactory;
class SnProto;
class SnScene;

class SnParser {
public:
    SnParser();
    virtual ~SnParser();

    // "line %3d" when there is a line; with none the text is left as it was.
    virtual void getLocationString(GString& out) const;
    // The file name for messages followed by ":%3d" with the line when there is one.
    void getLocationStringEx(GString& out) const;

    const char* fileName = nullptr;        // not owned
    bool report = true;                    // messages are formatted and reported only while set
    int line = -1;                         // -1: no line
    int lastErrorLine = -1;
    int lastErrorCode = 0;
    GReporter* reporter = nullptr;
    bool vrml2 = true;                     // the classic text follows the VRML97 rules
    bool x3d = false;                      // messages say "X3D"
    SnScene* scene = nullptr;              // the scene root being filled
    SnNodeFactory* nodeFactory = nullptr;
    SnFieldFactory* fieldFactory = nullptr;
    SnProto* proto = nullptr;              // the PROTO whose body is being read

    SnParser(const SnParser&) = delete;
    SnParser& operator=(const SnParser&) = delete;
};
