#pragma once
// SnSFPath: a field holding a node path (SnPath), the answer of a find-node request. It is read
// from a node list and printed as text; it has no stream form.

#include "scenegraph/SnPath.h"
#include "scenegraph/SnSField.h"

class SnSFPath : public SnSField {
    RT_DECLARE_TYPE(SnSFPath);

public:
    SnSFPath() = default;

    const SnPath& getValue() const { return path; }
    SnPath& editValue() { return path; }  // no notification

    SnFieldClass getFieldType() const override { return SnSFPathClass; }
    virtual int getNodeType() const { return 38; }
    virtual int MapNodeType(int i) const { return i < 1 ? -1 : i - 1; }

    // A node list (bracketed, or one node) becomes the path; nothing is notified.
    bool readValue(SnTextParser* parser) override;
    // "[Type{} -> Type{}]"; "[]" (true) for an empty path, else false.
    bool get(GString& text) const override;
    // Copies the elements and the layer index; the default flag and connections stay.
    SnField& operator=(const SnField& other) override;
    SnSFPath& operator=(const SnSFPath& other)
    {
        *this = static_cast<const SnField&>(other);
        return *this;
    }
    int InterpolateFrom(SnField* from, SnField* to, float t) override;

private:
    SnPath path;
};

// The path field the browser answers a find-node request with.
class SnEventOutSFPath : public SnSFPath {
    RT_DECLARE_TYPE(SnEventOutSFPath);
};
