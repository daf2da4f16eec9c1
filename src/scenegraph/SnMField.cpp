/*
 * Reads and writes whole lists on top of the element and storage operations that the derived
 * classes supply. readValue replaces the contents with a single value or a bracketed list, while
 * readValueList appends until an ending character or the end of input. Both try readValuesInPlace
 * first where the parser allows it and fall back to read1Value, making a slot before each such
 * read and dropping it again if the read fails. set runs readValue over a string; ioValue and get
 * go the other way, one element at a time.
 */
#include "scenegraph/SnMField.h"

#include <cstring>

#include "base/AStream.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnReadError.h"
#include "scenegraph/SnTextParser.h"

RT_IMPLEMENT_ABSTRACT_TYPE(SnMField, SnField)

const char* SnMField::ownerTypeName() const
{
    const SnNode* node = getOwner();
    return node ? node->GetType() : "";
}

const char* SnMField::fieldName() const
{
    const SnNode* node = getOwner();
    return node ? node->getFieldName(node->getFieldIndex(this)).getString() : "";
}

bool SnMField::readValueListBinary(SnTextParser* parser, int, int)
{
    SnReadError::post(parser, SnReadErrorSyntax, "%s::binary values not supported for %s fields.",
                      ownerTypeName(), GetType());
    return false;
}

// Answering 0 sends both list readers on to read1Value, so a class without in-place reading needs
// no override.
int SnMField::readValuesInPlace(SnTextParser*, int)
{
    return 0;
}

int SnMField::io1Value(AStream&, int)
{
    return 0;
}

bool SnMField::get1String(GString&, int) const
{
    return false;
}

bool SnMField::set1String(const char*, int)
{
    return false;
}

// Reports the value at index (0-based) that could not be read.
bool SnMField::readFailed(SnTextParser* parser, int index)
{
    // Messages count from 1: index 2 is reported as value 3. The result is false throughout, so
    // callers can return it directly.
    if (getOwner())
        SnReadError::post(parser, SnReadErrorSyntax, "%s::Couldn't read value %d of %s field %s",
                          ownerTypeName(), index + 1, GetType(), fieldName());
    else
        SnReadError::post(parser, SnReadErrorSyntax, "%s::Couldn't read value %d of field %s", "",
                          index + 1, "");
    return false;
}

bool SnMField::readValue(SnTextParser* parser)
{
    makeRoom(0, false);
    char c;
    if (!parser->read(c) || c != '[') {
        parser->putBack(c);
        // A value without brackets gets the only slot; if it can't be read the slot goes too,
        // leaving an empty list.
        makeRoom(1, false);
        if (read1Value(parser, 0))
            return true;
        makeRoom(0, false);
        return false;
    }
    if (!parser->peek(c))
        return readFailed(parser, 0);
    if (c == ']')
        return parser->read(c);

    // i is the number of values read and the index of the next one. afterValue means that a
    // separator or the closing bracket has to be looked at before another value may start.
    int i = 0;
    bool afterValue = false;
    for (;;) {
        // Values that follow one another with only blanks between them are read in runs.
        if (parser->vrml2 && parser->readsInPlace()) {
            // A run that stops at once (n is 0) must not clear afterValue, which may still be set
            // from a value read by read1Value.
            const int n = readValuesInPlace(parser, i);
            i += n;
            afterValue = afterValue || n > 0;
        }
        if (afterValue) {
            afterValue = false;
            if (!parser->read(c))
                return readFailed(parser, i);
            if (c == ',') {
                if (!parser->read(c))
                    return readFailed(parser, i);
                if (c == ']')
                    break;  // a trailing comma
                parser->putBack(c);
                continue;
            }
            if (c == ']')
                break;
            // Commas may be left out in VRML 2 only, so "[1 2]" is read there and is an error
            // otherwise. A '}' here means that the bracket was never closed.
            if (c == '}' || !parser->vrml2) {
                SnReadError::post(parser, SnReadErrorSyntax,
                                  "Expected '%c' or '%c' but got '%c' while reading value %d", ',',
                                  ']', c, i);
                return false;
            }
            // This character begins the next value. afterValue is already false, so the next pass
            // reads a value instead of looking for a separator again.
            parser->putBack(c);
            continue;
        }
        if (!parser->peek(c))
            return readFailed(parser, i);  // the list ends inside its brackets
        if (c == '$') {
            parser->read(c);
            // A binary-coded run: kind, raw 32-bit count, packed values.
            char kind;
            int32_t count = 0;
            if (!parser->get(kind) || !parser->readBinary(&count, 4, 1) ||
                !readValueListBinary(parser, (unsigned char)kind, count)) {
                if (getOwner())
                    SnReadError::post(parser, SnReadErrorSyntax,
                                      "%s::Couldn't read binary coded values beginning at index "
                                      "%d of %s field %s",
                                      ownerTypeName(), i, GetType(), fieldName());
                else
                    SnReadError::post(parser, SnReadErrorSyntax,
                                      "%s::Couldn't read binary coded values beginning at index "
                                      "%d of field %s",
                                      "", i, "");
                return false;
            }
            // The run appended its values itself, so the position is taken from the list: 2 values
            // and then a run of 5 continue at index 7.
            i = getNum();
            if (!parser->read(c))
                return readFailed(parser, i);
            if (c == ']')
                break;
            parser->putBack(c);
            continue;
        }
        // read1Value writes into an existing element, so the slot comes first. Spare room is not
        // trimmed here, as more values may follow.
        makeRoomExpand(i + 1, false, false);
        if (!read1Value(parser, i)) {
            makeRoomExpand(i, false, false);  // the values read before stay
            return readFailed(parser, i);
        }
        i++;
        afterValue = true;
    }
    // The count is final now, so spare capacity left by the growth is given up.
    makeRoomExpand(getNum(), false, true);
    if (i < getNum())
        makeRoomExpand(i, false, false);
    return true;
}

bool SnMField::readValueList(SnTextParser* parser, int endChar)
{
    const bool toEnd = endChar == -1;
    const bool wasEofOk = parser->eofOk;
    if (toEnd)
        parser->eofOk = true;
    // A '}' or ']' ends the list whatever endChar is, and stays unread for the caller. The test
    // for endChar >= 0 keeps -1 from matching a character with that value.
    auto ends = [endChar](char ch) {
        return (endChar >= 0 && ch == (char)endChar) || ch == '}' || ch == ']';
    };
    // Every return after this point goes through finish, so the parser gets its eofOk setting back
    // on failure as well.
    auto finish = [&](bool result) {
        parser->eofOk = wasEofOk;
        if (result)
            makeRoomExpand(getNum(), false, true);
        return result;
    };

    // Values already in the list stay; new ones go in behind them.
    int i = getNum();
    char c;
    // Without a first character, reading to the end succeeds only if the input really is at its
    // end.
    if (!parser->peek(c))
        return finish(toEnd ? parser->eof() : false);
    if (endChar >= 0 && c == (char)endChar)
        return finish(true);

    const bool nodes = IsA(SnMFNode::info);
    for (;;) {
        // Values that follow one another with only blanks between them are read in runs; the
        // value a run stops before is read one at a time below.
        const int n = nodes || !parser->readsInPlace() ? 0 : readValuesInPlace(parser, i);
        // A run in place grows the storage itself; only read1Value needs a slot made for it.
        if (n == 0)
            makeRoomExpand(i + 1, false, false);
        if (n > 0 || read1Value(parser, i)) {
            i += n > 0 ? n : 1;
            if (!parser->peek(c)) {
                if (toEnd)
                    break;
                SnReadError::post(parser, SnReadErrorSyntax, "%s::Couldn't read value %d of field",
                                  ownerTypeName(), i + 1);
                return finish(false);
            }
            if (c == ',') {
                parser->read(c);
                if (!parser->peek(c)) {
                    if (toEnd)
                        break;
                    continue;  // the next value reports the end of input
                }
                // A trailing comma before endChar is accepted. A '}' or ']' after a comma is not
                // tested here: the next read fails on it and the check after that failure ends the
                // list.
                if (endChar >= 0 && c == (char)endChar)
                    break;
                continue;
            }
            // ROUTE, PROTO, IMPORT and EXPORT statements between the nodes of a list were read
            // by the node's own read, after the node.
            if (ends(c))
                break;
            continue;
        }
        // Takes away the slot that got no value. The failure is an error only if neither the
        // permitted end of input nor an ending character explains it.
        makeRoomExpand(getNum() - 1, false, true);
        if (!parser->read(c)) {
            if (toEnd)
                break;
        } else {
            parser->putBack(c);
            if (ends(c))
                break;
        }
        SnReadError::post(parser, SnReadErrorSyntax, "%s::Couldn't read value %d of field",
                          ownerTypeName(), i + 1);
        return finish(false);
    }
    return finish(true);
}

int SnMField::ioValue(AStream& s)
{
    if (s.getDirection() == AStream::reading) {
        // A single value, or the empty list "[ ]".
        if (s.Skip() != '[') {
            makeRoom(1, false);
            return io1Value(s, 0) > 0;
        }
        s.getc();
        s.Skip();
        s.getc();
        makeRoom(0, false);
        return 1;
    }
    const int n = getNum();
    if (n == 0) {
        s.Sep('[');
        s.Sep(']');
        return 1;
    }
    // One value is written without brackets, a form that the reading branch above takes back.
    if (n == 1)
        return io1Value(s, 0) > 0;
    s.Sep('[');
    s.depth++;
    for (int i = 0; i < n; i++) {
        if (io1Value(s, i) <= 0)
            return 0;
        if (i + 1 < n) {
            s.Sep(',');
            // The break follows values 0, 4, 8 and so on, so 10 values stand in lines of 1, 4, 4
            // and 1.
            if (i % 4 == 0)
                s.nl();
        }
    }
    s.depth--;
    s.Sep(']');
    return 1;
}

bool SnMField::get(GString& text) const
{
    const int n = getNum();
    if (n == 0) {
        text = "[]";
        return true;
    }
    if (n == 1)
        return get1String(text, 0);
    GString result("[");
    // Elements without text are skipped, so first, not i, decides on the comma: "", "a", "b" give
    // "[a, b]".
    bool first = true;
    for (int i = 0; i < n; i++) {
        GString value;
        get1String(value, i);
        if (value.isEmpty())
            continue;
        if (!first)
            result += ", ";
        result += value;
        first = false;
    }
    result += "]";
    text = result;
    return true;
}

bool SnMField::set(const char* text)
{
    makeRoom(0, false);
    if (!text)
        text = "";
    // Only this exact text makes the list default again; "[ ]" goes through the parser and counts
    // as a set value.
    if (std::strcmp(text, "[]") == 0) {
        setDefault(true);
        OnChanged();
        return true;
    }
    SnTextParser parser;
    parser.setString(text, false);
    parser.version = 2.0f;
    parser.vrml2 = true;
    // The old values are gone even if the text can't be read, so the default flag is cleared and
    // the change notified in both cases.
    const bool result = readValue(&parser);
    setDefault(false);
    OnChanged();
    return result;
}

void SnMField::sizeChanged(int before) const
{
    // before is the count the caller took ahead of its change; overwriting values without changing
    // their number notes nothing.
    if (getNum() != before)
        if (SnNode* node = getOwner())
            SnNode::noteStructureChange(node);
}
