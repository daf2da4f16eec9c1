#pragma once
// SnNodeFactory: creates nodes by the type name written in a file ("Transform"). The same node
// classes serve VRML97, X3D and the browser's own extensions; only the factories' name tables
// differ.

class GName;
class SnNode;

class SnNodeFactory {
public:
    // The object made by entry code of the by-code table; null when there is none.
    virtual SnNode* createInstance(int code) = 0;
    // A new, unreferenced node of the class registered under typeName, or null.
    virtual SnNode* createInstance(const GName& typeName) = 0;
    virtual ~SnNodeFactory() = default;
};
