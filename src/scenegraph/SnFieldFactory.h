#pragma once
// SnFieldFactory: creates field objects by the type name written in a file ("SFVec3f"). Readers
// never construct fields by class; which names a factory knows decides the file's dialect.

class GName;
class SnField;

class SnFieldFactory {
public:
    // The object made by entry code of the by-code table; null when there is none.
    virtual SnField* createInstance(int code) = 0;
    // A new, unreferenced field of the class registered under typeName, or null.
    virtual SnField* createInstance(const GName& typeName) = 0;
    virtual ~SnFieldFactory() = default;
};
