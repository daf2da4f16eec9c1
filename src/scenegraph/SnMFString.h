#pragma once
// SnMFString: a list of texts; SnMFUrl, the list type of URL fields, behaves the same;
// SnMFStringWithFileLocation, the Script node's url list, also remembers where its first value
// stood in the file (for messages about inline script code).

#include "base/ArrayNew.h"
#include "scenegraph/MF.h"
#include "scenegraph/SnNodePool.h"
#include "scenegraph/SnSFString.h"

// A world's string lists are mostly a few short strings each, one list in every instance of a
// PROTO: their blocks come from the node pool, which costs no call of the general allocator.
struct SnStringListBlocks {
    static void* allocate(std::size_t bytes) { return SnNodePool::allocate(bytes); }
    static void release(void* place, std::size_t bytes) { SnNodePool::release(place, bytes); }
};

class SnMFString : public MF<SnSFString, GString, ArrayNew<GString, SnStringListBlocks>> {
    RT_DECLARE_TYPE(SnMFString);

public:
    using MF::MF;

    SnFieldClass getFieldType() const override { return SnMFStringClass; }
    SnFieldClass getSFFieldType() const override { return SnSFStringClass; }
    bool read1Value(SnTextParser* parser, int index) override;  // one quoted string
    int readValuesInPlace(SnTextParser* parser, int index) override;
    int io1Value(AStream& s, int index) override;  // written quoted; reading fails
    bool get1String(GString& text, int index) const override;
    // Copies the text into the element; neither clears default nor notifies.
    bool set1String(const char* text, int index) override;

    // In a list of "name=value" strings, the value of the first string whose name is name
    // ("" for a string that is the name alone); false, value unchanged, when none matches.
    bool GetParameter(const char* name, GString& value) const;
};

class SnMFUrl : public SnMFString {
public:
    using SnMFString::SnMFString;
};

class SnMFStringWithFileLocation : public SnMFString {
public:
    using SnMFString::SnMFString;

    bool read1Value(SnTextParser* parser, int index) override;
    // The first value is read by read1Value, which notes where it stands.
    int readValuesInPlace(SnTextParser* parser, int index) override;
    const GString& getLocation() const { return location; }

private:
    GString location;  // file and line of value 0
};
