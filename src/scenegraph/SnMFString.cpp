#include "scenegraph/SnMFString.h"

#include <cstring>
#include <new>

#include "base/AStream.h"
#include "scenegraph/SnFieldComponents.h"
#include "scenegraph/SnTextParser.h"

bool SnMFString::read1Value(SnTextParser* parser, int index)
{
    return parser->read(values[index]);
}

int SnMFString::readValuesInPlace(SnTextParser* parser, int index)
{
    // A run's strings are found before they are stored, so a short list takes its storage in
    // one step.
    enum { chunk = 16 };
    SnTextParser::StringSpan spans[chunk];
    int i = index;
    for (;;) {
        const int n = parser->takeStringsInPlace(spans, chunk);
        if (n == 0)
            break;
        // A first run shorter than a chunk is most often the whole list: it takes storage of its
        // exact size at once, each string made from its text where it lies.
        if (i == 0 && n < chunk && values.getLength() == 0) {
            values.Build(n, [&spans](GString* place, int k) {
                new (place) GString(spans[k].text, spans[k].length);
            });
        } else {
            makeRoomExpand(i + n, false, false);
            for (int k = 0; k < n; k++)
                values[i + k].Assign(spans[k].text, spans[k].length);
        }
        i += n;
        if (n < chunk)
            break;
    }
    return i - index;
}

int SnMFString::io1Value(AStream& s, int index)
{
    return SnStreamWrites(s) && SnWriteQuoted(s, getArray()[index]);
}

bool SnMFString::get1String(GString& text, int index) const
{
    if (!holds(index))
        return false;
    text = values[index];
    return true;
}

bool SnMFString::set1String(const char* text, int index)
{
    if (!holds(index))
        return false;
    values[index] = GString(text);
    return true;
}

bool SnMFString::GetParameter(const char* name, GString& value) const
{
    if (!name)
        return false;
    const size_t n = strlen(name);
    for (int i = 0; i < getNum(); ++i) {
        const char* text = values[i];
        if (strncmp(text, name, n) != 0)
            continue;
        if (text[n] == '=') {
            value = text + n + 1;
            return true;
        }
        if (text[n] == '\0') {
            value = "";
            return true;
        }
    }
    return false;
}

bool SnMFStringWithFileLocation::read1Value(SnTextParser* parser, int index)
{
    if (index == 0)
        parser->getLocationStringEx(location);
    return SnMFString::read1Value(parser, index);
}

int SnMFStringWithFileLocation::readValuesInPlace(SnTextParser* parser, int index)
{
    return index == 0 ? 0 : SnMFString::readValuesInPlace(parser, index);
}
