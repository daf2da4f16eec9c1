/*
 * Holds a byte string and converts it to and from Base64 for parsing, writing and text access.
 * Parsing fills the value silently, while set and assignment also clear the default flag and
 * notify.
 */
#include "scenegraph/SnSFBlob.h"

#include <cstring>

#include "base/AStream.h"
#include "scenegraph/SnFieldComponents.h"
#include "scenegraph/SnTextParser.h"

SnSFBlob::SnSFBlob()
{
    // Multi-byte values are stored reversed only on a big-endian host.
    value.reverseBytes = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
}

bool SnSFBlob::readValue(SnTextParser* parser)
{
    GString text;
    if (!parser->read(text))
        return false;
    value.decodeBase64(text, text.getLength());
    return true;
}

int SnSFBlob::ioValue(AStream& s)
{
    if (!SnStreamWrites(s))
        return false;
    GString text;
    value.encodeBase64(&text);
    return SnWriteQuoted(s, text);
}

bool SnSFBlob::get(GString& text) const
{
    value.encodeBase64(&text);
    return true;
}

bool SnSFBlob::set(const char* text)
{
    value.decodeBase64(text, text ? int(strlen(text)) : 0);
    setDefault(false);
    OnChanged();
    return true;
}

SnField& SnSFBlob::operator=(const SnField& other)
{
    // Self-assignment skips the copy but still clears the default flag and notifies.
    if (&other != this)
        value = static_cast<const SnSFBlob&>(other).value;
    setDefault(false);
    OnChanged();
    return *this;
}

// Bytes are not blended: t = 0.49 copies from, t = 0.5 already copies to.
int SnSFBlob::InterpolateFrom(SnField* from, SnField* to, float t)
{
    *this = *(t < 0.5f ? from : to);
    return 1;
}
