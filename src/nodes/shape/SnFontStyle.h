#pragma once
// SnFontStyle: the FontStyle node: the family, style, size, spacing, justification, directions
// and language of a Text node's strings. It draws nothing; GetTextLayout turns its layout fields
// into a TextLayout record.

#include "nodes/shape/TextLayout.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"

class SnFontStyle : public SnAttribute {
    SN_NODE_DECLARE(SnFontStyle);

public:
    SnFontStyle();

    // Overwrites the justification (recognised words only), directions, character height and
    // spacing of the record; an empty justify leaves the justification as the caller set it.
    // Answers 1.
    int GetTextLayout(TextLayout& layout) const;

    SnMFString family;
    SnSFBool horizontal {true};  // read by nothing: lines are always horizontal
    SnMFString justify;
    SnSFString language;
    SnSFBool leftToRight {true};
    SnSFFloat size;
    SnSFFloat spacing;
    SnSFString style;
    SnSFBool topToBottom {true};
};
