/*
 * Keeps an integer and translates it to and from names through two borrowed parallel arrays; the
 * mask variant does so for several names joined by "|". Lookups run from the front and take the
 * first match, so of two names for one value the earlier is written. Parsing changes the value
 * without notifying, while the setters, assignment and interpolation notify.
 */
#include "scenegraph/SnSFEnum.h"

#include <cstring>

#include "base/AStream.h"
#include "scenegraph/SnFieldComponents.h"
#include "scenegraph/SnReadError.h"
#include "scenegraph/SnTextParser.h"

void SnSFEnum::setValue(int v)
{
    value = v;
    setDefault(false);
    OnChanged();
}

void SnSFEnum::setEnumData(int count, const int* values, const GName* names)
{
    // A missing array or a bad count gives 0 entries, so the lookup loops never touch a null
    // array. The pointer itself is kept, as the readers test it to decide whether an unknown name
    // is reported.
    numEnums = values && names && count > 0 ? count : 0;
    enumValues = values;
    enumNames = names;
}

int SnSFEnum::findName(const GName& name) const
{
    for (int i = 0; i < numEnums; ++i)
        if (enumNames[i] == name)
            return i;
    return -1;
}

int SnSFEnum::findValue(int v) const
{
    for (int i = 0; i < numEnums; ++i)
        if (enumValues[i] == v)
            return i;
    return -1;
}

bool SnSFEnum::readValue(SnTextParser* parser)
{
    GName name;
    if (!parser->read(name, true))
        return false;
    const int i = findName(name);
    if (i >= 0)
        value = enumValues[i];
    else if (enumValues)
        SnReadError::post(parser, SnReadErrorSyntax, "Unknown SFEnum enumeration value \"%s\"",
                          name.getString());
    // An unknown name has been consumed and counts as read, so parsing can go on behind it.
    return true;
}

int SnSFEnum::ioValue(AStream& s)
{
    if (!SnStreamWrites(s))
        return false;
    const int i = findValue(value);
    // A value without a name is written as its number, so the output stays well formed.
    if (i < 0) {
        GString number;
        number.FormatN(0, "%d", value);
        return SnWriteToken(s, number);
    }
    return SnWriteToken(s, enumNames[i].getString());
}

bool SnSFEnum::get(GString& text) const
{
    const int i = findValue(value);
    // A value without a name gives empty text here, not the number that ioValue writes.
    text = i >= 0 ? enumNames[i].getString() : "";
    return true;
}

bool SnSFEnum::set(const char* text)
{
    int i = -1;
    // The i < 0 test ends the loop at the first match; a null text matches nothing.
    for (int k = 0; text && k < numEnums && i < 0; ++k)
        if (!strcmp(enumNames[k].getString(), text))
            i = k;
    if (i >= 0)
        value = enumValues[i];
    setDefault(false);
    OnChanged();
    return i >= 0;
}

SnField& SnSFEnum::operator=(const SnField& other)
{
    setValue(static_cast<const SnSFEnum&>(other).value);
    return *this;
}

int SnSFEnum::InterpolateFrom(SnField* from, SnField* to, float t)
{
    setValue(static_cast<SnSFEnum*>(t < 0.5f ? from : to)->value);
    return 1;
}

namespace {

// One entry name of a mask. The scene identifier rules let "|", "(" and ")" into names, which
// would swallow "A|C)" whole, so a mask name stops at them.
bool ReadMaskName(SnTextParser* parser, GName& name)
{
    auto ends = [](char c) { return c == '|' || c == '(' || c == ')'; };
    char c = 0;
    if (!parser->read(c))
        return false;
    if (ends(c) || !GName::isIdentStartChar(c, parser->vrml2)) {
        // The character goes back for the caller: in "()" the mask reader still has to see the ")"
        // to finish.
        parser->putBack(c);
        return false;
    }
    GString text;
    char one[2] = {0, 0};
    bool more = true;
    while (more && !ends(c) && GName::isIdentChar(c, parser->vrml2)) {
        one[0] = c;
        text += one;
        more = parser->get(c);
    }
    // When the input ended, c is an old character already in the name and must not be put back.
    if (more)
        parser->putBack(c);
    name = GName(text.getString());
    return true;
}

}  // namespace

bool SnSFBitMask::readValue(SnTextParser* parser)
{
    // Names are added with OR, so the mask has to start empty; a read that fails later leaves the
    // bits gathered so far.
    value = 0;
    char c = 0;
    if (!parser->read(c))
        return false;
    auto addName = [&](const GName& name) {
        const int i = findName(name);
        if (i >= 0)
            value |= enumValues[i];
        else if (enumValues)
            SnReadError::post(parser, SnReadErrorSyntax, "Unknown SFBitMask bit mask value \"%s\"",
                              name.getString());
    };
    if (c != '(') {
        parser->putBack(c);
        GName name;
        if (!ReadMaskName(parser, name))
            return false;
        addName(name);
        return true;
    }
    // With A = 1 and C = 4, "(A|C)" adds 1, passes the "|", adds 4 and ends at ")" with 5.
    for (;;) {
        GName name;
        // A missing name is no error: "()" gives 0, and "(A||C)" reads like "(A|C)".
        if (ReadMaskName(parser, name) && !name.isEmpty())
            addName(name);
        if (!parser->read(c)) {
            SnReadError::post(parser, SnReadErrorPrematureEnd,
                              "EOF reached before '%c' in SFBitMask value", ')');
            return false;
        }
        if (c == ')')
            return true;
        if (c != '|') {
            SnReadError::post(parser, SnReadErrorSyntax,
                              "Expected '%c' or '%c', got '%c' in SFBitMask value", '|', ')', c);
            return false;
        }
    }
}

int SnSFBitMask::ioValue(AStream& s)
{
    if (!SnStreamWrites(s))
        return false;
    // The whole value is looked up first, so an entry that stands for several bits is written by
    // its one name.
    const int exact = findValue(value);
    if (exact >= 0)
        return SnWriteToken(s, enumNames[exact].getString());
    // Several names stand in parentheses (and none as "()"), as the reader expects them.
    uint32_t remaining = uint32_t(value);
    GString names;
    int count = 0;
    for (int i = 0; i < numEnums; ++i) {
        // An entry counts only when all its bits are set: an entry of 3 is left out of a value of
        // 5.
        if ((enumValues[i] & value) != enumValues[i])
            continue;
        if (count++)
            names += "|";
        names += enumNames[i].getString();
        remaining &= ~uint32_t(enumValues[i]);
    }
    if (count != 1) {
        GString list("(");
        list += names;
        list += ")";
        names = list;
    }
    SnWriteToken(s, names);
    // False when a set bit had no name. With only A = 1 known, a value of 9 writes A and leaves 8.
    return remaining == 0;
}

SnField& SnSFBitMask::operator=(const SnField& other)
{
    return SnSFEnum::operator=(other);
}

int SnSFBitMask::InterpolateFrom(SnField* from, SnField* to, float t)
{
    // The mask switches as a whole at t = 0.5; bits are not mixed.
    return SnSFEnum::InterpolateFrom(from, to, t);
}
