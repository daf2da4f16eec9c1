/*
 * Parses, writes and switches a boolean kept as a byte of 0 or 1. Parsing stores the value without
 * notifying, while text access, assignment and interpolation change it through setValue, which
 * clears the default flag and notifies. Input that is not understood leaves the old value in
 * place.
 */
#include "scenegraph/SnSFBool.h"

#include <cstring>

#include "base/AStream.h"
#include "scenegraph/SnFieldComponents.h"
#include "scenegraph/SnReadError.h"
#include "scenegraph/SnTextParser.h"

void SnSFBool::setValue(bool v)
{
    value = v;
    setDefault(false);
    OnChanged();
}

bool SnSFBool::readValue(SnTextParser* parser)
{
    int number = 0;
    // The number is tried first, which relies on a failed number read leaving a word such as TRUE
    // in place for the name read below.
    if (parser->read(number)) {
        if (number != 0 && number != 1) {
            SnReadError::post(parser, SnReadErrorSyntax,
                              "Illegal value for SFBool field: %d (must be 0 or 1)", number);
            return false;
        }
        value = (unsigned char)number;
        return true;
    }
    GName name;
    if (!parser->read(name, true))
        return false;
    const char* word = name.getString();
    if (!strcmp(word, "TRUE") || !strcmp(word, "true")) {
        value = 1;
        return true;
    }
    if (!strcmp(word, "FALSE") || !strcmp(word, "false")) {
        value = 0;
        return true;
    }
    SnReadError::post(parser, SnReadErrorSyntax,
                      "Unknown value (\"%s\") for SFBool field (must be TRUE or FALSE)", word);
    return false;
}

int SnSFBool::ioValue(AStream& s)
{
    if (!SnStreamWrites(s))
        return false;
    if (SnStreamWritesXML(s))
        return SnWriteToken(s, value ? "true" : "false");
    return SnWriteToken(s, value ? "TRUE" : "FALSE");
}

bool SnSFBool::get(GString& text) const
{
    // Upper case whatever the file format; only ioValue has an XML spelling.
    text = value ? "TRUE" : "FALSE";
    return true;
}

bool SnSFBool::set(const char* text)
{
    if (!text)
        return false;
    if (!strcmp(text, "TRUE") || !strcmp(text, "true"))
        setValue(true);
    else if (!strcmp(text, "FALSE") || !strcmp(text, "false"))
        setValue(false);
    else
        return false;
    return true;
}

SnField& SnSFBool::operator=(const SnField& other)
{
    setValue(static_cast<const SnSFBool&>(other).value != 0);
    return *this;
}

int SnSFBool::InterpolateFrom(SnField* from, SnField* to, float t)
{
    // From t = 0.5 on the value is that of to. Comparing first means a run of steps on the same
    // side of the middle notifies at most once.
    const unsigned char v = static_cast<SnSFBool*>(t < 0.5f ? from : to)->value;
    if (v != value)
        setValue(v != 0);
    return 1;
}
