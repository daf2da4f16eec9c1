/*
 * Converts list elements to and from words. Parsing goes through a temporary SnSFBool, so the list
 * takes the same words as the single field, while the words written are chosen here.
 */
#include "scenegraph/SnMFBool.h"

#include "base/AStream.h"
#include "scenegraph/SnFieldComponents.h"

bool SnMFBool::read1Value(SnTextParser* parser, int index)
{
    SnSFBool word;
    const bool ok = word.readValue(parser);
    // Stored even when the read fails; only the result tells the caller.
    values[index] = word.getValue();
    return ok;
}

int SnMFBool::io1Value(AStream& s, int index)
{
    if (!SnStreamWrites(s))
        return false;
    // XML has the lower-case words, as SFBool writes them there.
    if (SnStreamWritesXML(s))
        return SnWriteToken(s, values[index] ? "true" : "false");
    return SnWriteToken(s, values[index] ? "TRUE" : "FALSE");
}

bool SnMFBool::get1String(GString& text, int index) const
{
    if (!holds(index))
        return false;
    text = values[index] ? "TRUE" : "FALSE";
    return true;
}

bool SnMFBool::set1String(const char* text, int index)
{
    SnSFBool word;
    if (!holds(index) || !word.set(text))
        return false;
    // Reached only after both index and word pass, so a refused word leaves the old element.
    values[index] = word.getValue();
    changed();
    return true;
}
