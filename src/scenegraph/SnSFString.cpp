/*
 * Stores text unchanged and routes assignment, text input and interpolation through setValue, so
 * each clears default and notifies.
 */
#include "scenegraph/SnSFString.h"

#include "base/AStream.h"
#include "scenegraph/SnFieldComponents.h"
#include "scenegraph/SnTextParser.h"

void SnSFString::setValue(const GString& v)
{
    value = v;
    setDefault(false);
    OnChanged();
}

bool SnSFString::readValue(SnTextParser* parser)
{
    // Parsing writes straight into value, without clearing default or notifying.
    return parser->read(value);
}

int SnSFString::ioValue(AStream& s)
{
    // The test comes first, so a stream that is not writing gets no output and the result is 0.
    return SnStreamWrites(s) && SnWriteQuoted(s, value);
}

bool SnSFString::get(GString& text) const
{
    text = value;
    return true;
}

bool SnSFString::set(const char* text)
{
    // A copy first: text may lie in the buffer the assignment frees.
    setValue(GString(text));
    return true;
}

SnField& SnSFString::operator=(const SnField& other)
{
    setValue(static_cast<const SnSFString&>(other).value);
    return *this;
}

int SnSFString::InterpolateFrom(SnField* from, SnField* to, float t)
{
    *this = *(t < 0.5f ? from : to);
    return 1;
}
