#include "scenegraph/SnTextParser.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdlib.h>
#include <string>
#include <strings.h>

#include "base/GLocale.h"
#include "base/GReporter.h"
#include "base/Ref.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnNameSpace.h"
#include "scenegraph/SnReadError.h"

namespace {

const char endOfInput = (char)0xFF;

// Accepted header lines, searched in order; a row matches when the first line begins with its
// text. The version is the reader's own scale: below 2 VRML 1, 2 VRML97, 3 MPEG-4, 4 and up X3D.
const struct {
    const char* text;
    float version;
} VrmlEncodingHeader[] = {
    {"#VRML V1.0 ascii", 1.0f}, {"#VRML V1.1 utf8", 1.1f}, {"#VRML V2.0 utf8", 2.0f},
    {"#X3D V3.0 utf8", 4.0f},   {"#X3D V3.1 utf8", 4.1f},  {"#X3D V3.2 utf8", 4.2f},
    {"#X3D V3.3 utf8", 4.3f},   {"#X3D V4.0 utf8", 5.0f},  {"#MPEG-4 V1.0 utf8", 3.0f},
    {"#MPEG-4", 3.0f},
};

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
inline bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline int hexValue(char c)
{
    return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Blanks, commas, LF, CR LF and '#' comments ended by either, counting lines. Answers where it
// stopped; ok tells whether the character there is one the reader may take as it stands (not
// the window's end, a lone CR, '/', a comment it cannot finish here, or the byte 0xFF, which the
// character road drops).
inline const unsigned char* skipBlanks(const unsigned char* p, const unsigned char* limit,
                                       int& line, bool& ok)
{
    // Most often one space, then what the reader takes.
    if (*p == ' ' && SnTakenAsItStands[p[1]]) {
        ok = true;
        return p + 1;
    }
    for (;;) {
        const unsigned char c = *p;
        if (c == ' ' || c == '\t' || c == ',') {
            ++p;
        } else if (c == '\n') {
            ++line;
            ++p;
        } else if (c == '\r' && p[1] == '\n') {
            ++line;  // CR LF is one LF
            p += 2;
        } else if (c == '#') {
            const unsigned char* q = p + 1;
            for (; *q != '\n' && *q != '\r'; ++q)
                if (q == limit) {
                    ok = false;
                    return p;
                }
            if (*q == '\r' && q[1] != '\n') {
                ok = false;
                return p;  // a lone CR, or one whose LF is not yet read
            }
            ++line;
            p = q + (*q == '\r' ? 2 : 1);
        } else {
            // A zero is the window's end only at limit.
            ok = SnTakenAsItStands[c] || (c == 0 && p != limit);
            return p;
        }
    }
}

// Where the name whose first character is at p ends: the zero at the text's end stops it. One
// loop for each rule, so that the class test is against a constant.
inline const unsigned char* nameEnd(const unsigned char* p, bool vrml2)
{
    const unsigned char* q = p + 1;
    if (vrml2)
        while (GName::identClass[*q] & GName::continuesVrml97)
            ++q;
    else
        while (GName::identClass[*q] & GName::continuesOther)
            ++q;
    return q;
}

}  // namespace

SnTextParser::SnTextParser()
{
    line = 1;
    pushNameSpace(new SnNameSpace);
    nodeFactory = SnDB::nodeFactory;
    fieldFactory = SnDB::fieldFactory;
}

SnTextParser::~SnTextParser()
{
    // The one name space the constructor made; readers pop every one they pushed. It goes
    // with this reference unless someone else holds it.
    Ref<SnNameSpace> own = popNameSpace();
    own.Clear();
    nodeFactory = nullptr;
}

// ---- input

void SnTextParser::setFilePointer(GCharInputStream* in)
{
    input = in;
    line = 1;
    lastErrorLine = -1;
    lastErrorCode = 0;
    headerChecked = false;
    ok = true;
    clearPutBack();
}

void SnTextParser::setString(const char* text, bool expectHeader)
{
    GString copy(text);  // text may lie inside the put-back string
    setStringByMove(copy, expectHeader);
}

void SnTextParser::setStringByMove(GString& text, bool expectHeader)
{
    input = nullptr;
    line = 1;
    lastErrorCode = 0;
    headerChecked = !expectHeader;
    ok = true;
    setPutBack(std::move(text));
    text = "";
}

void SnTextParser::setStringView(const char* text, bool expectHeader)
{
    GString none;
    setStringByMove(none, expectHeader);
    putBackText = text;
    putBackLength = (int)std::strlen(text);
}

void SnTextParser::setPutBack(GString&& text)
{
    aheadFrom = nullptr;
    putBackString = std::move(text);
    putBackText = putBackString.getString();
    // A zero byte ends the text for the character road, and so it does for the in-place road.
    putBackLength = (int)std::strlen(putBackText);
    putBackPos = 0;
}

void SnTextParser::clearPutBack()
{
    aheadFrom = nullptr;
    putBackString = "";
    putBackText = putBackString.getString();
    putBackLength = 0;
    putBackPos = -1;
}

// ---- header

bool SnTextParser::checkHeader()
{
    headerChecked = true;
    char c = endOfInput;
    const bool got = get(c);
    if (!got || c != '#') {
        if (got)
            putBack(c);
        if (fileName && !std::strstr(fileName, "blank.qz3"))
            SnReadError::post(this, SnReadErrorHeader,
                              "File does not have a valid header string\nThis can be caused by:\n"
                              " - corrupt VRML/X3D file\n - file not found error on server\n");
        ok = false;
        return false;
    }
    char header[256];
    int length = 0;
    header[length++] = '#';
    while (get(c)) {
        if (c == '\n' || c == '\r') {
            endLine(c);
            break;
        }
        if (length == 255) {
            putBack(c);  // the rest of a long line is read as scene text
            break;
        }
        header[length++] = c;
    }
    if (header[length - 1] == '\r')
        --length;
    header[length] = 0;

    float version = 0;
    for (const auto& row : VrmlEncodingHeader)
        if (strncasecmp(header, row.text, std::strlen(row.text)) == 0) {
            version = row.version;
            break;
        }
    if (version == 0) {
        // A plain comment is read as VRML97 text; a header line of an encoding or version not
        // in the table would be misread under those rules, so it is refused by name.
        if (strncasecmp(header, "#VRML ", 6) != 0 && strncasecmp(header, "#X3D ", 5) != 0)
            return true;
        SnReadError::post(this, SnReadErrorHeader,
                          "Unsupported header \"%s\": the versions read are #VRML V2.0 utf8 and "
                          "#X3D V3.0 to V4.0 utf8",
                          header);
        ok = false;
        return false;
    }
    vrml2 = version >= 2;
    if (version >= 4)
        x3d = true;
    if (vrml2)
        return true;
    SnReadError::post(this, SnReadErrorHeader, "VRML 1.0 support is not available in this version");
    ok = false;
    return false;
}

// ---- characters

bool SnTextParser::getSlow(char& c)
{
    aheadFrom = nullptr;  // the window may be refilled, or the put-back string dropped
    if (putBackPos >= 0) {
        if (putBackPos < putBackLength && putBackText[putBackPos] != 0) {
            c = putBackText[putBackPos++];
            return true;  // returned as stored, no CR handling
        }
        clearPutBack();
    }
    if (!headerChecked && !checkHeader()) {
        c = endOfInput;
        return false;
    }
    unsigned char b;
    if (!input || input->end || !input->readByte(b)) {
        c = endOfInput;
        return false;
    }
    if (b != '\r') {
        c = (char)b;
        return true;
    }
    // CR LF is one LF; a lone CR stays CR and the byte after it is read again.
    unsigned char after;
    if (input->readByte(after)) {
        if (after == '\n') {
            c = '\n';
            return true;
        }
        if (!input->unreadByte())
            putBackSlow((char)after);
    }
    c = '\r';
    return true;
}

void SnTextParser::putBackSlow(char c)
{
    if (putBackPos == 0) {
        const char prefix[2] = {c, 0};
        GString joined(prefix);
        joined += putBackText;
        setPutBack(std::move(joined));
        return;
    }
    const char text[2] = {c, 0};
    setPutBack(GString(text));
}

void SnTextParser::putBack(const char* text)
{
    const int length = (int)std::strlen(text);
    if (length == 0)
        return;
    if (putBackPos >= length) {
        putBackPos -= length;
        return;
    }
    // A word just read from the read-ahead window steps back over itself there.
    if (putBackPos < 0 && input && input->next - input->window >= length &&
        std::memcmp(input->next - length, text, (size_t)length) == 0 &&
        !std::memchr(text, '\r', (size_t)length)) {
        input->next -= length;
        return;
    }
    GString joined(text);
    if (putBackPos >= 0)
        joined += putBackText + putBackPos;
    setPutBack(std::move(joined));
}

bool SnTextParser::eof() const
{
    const bool pending =
        putBackPos >= 0 && putBackPos < putBackLength && putBackText[putBackPos] != 0;
    return !pending && (!input || (input->end && input->next == input->limit));
}

// A byte stream delivers CR LF as one LF already; text in memory (the put-back string) does not,
// so a CR there takes the LF after it along to count one line.
void SnTextParser::endLine(char c)
{
    ++line;
    char next;
    if (c == '\r' && get(next) && next != '\n')
        putBack(next);
}

bool SnTextParser::skipBlockComment()
{
    char c;
    bool star = false;
    while (get(c)) {
        if (star && c == '/')
            return true;
        star = c == '*';
        if (c == '\n' || c == '\r')
            endLine(c);
    }
    SnReadError::post(this, SnReadErrorSyntax, "EOF during /* comment");
    return false;
}

inline __attribute__((always_inline)) bool SnTextParser::skipBlanksInPlace()
{
    bool ok;
    setSpanNext(skipBlanks(spanNext(), spanLimit(), line, ok));
    return ok;
}

// skipWhiteSpace with its in-place road inlined, for the readers of this file.
inline __attribute__((always_inline)) bool SnTextParser::skipWhiteSpaceHere()
{
    return (inPlace() && skipBlanksInPlace()) || skipWhiteSpace();
}

bool SnTextParser::skipWhiteSpace()
{
    if (inPlace() && skipBlanksInPlace())
        return true;
    if (!headerChecked && !checkHeader())
        return false;
    char c;
    for (;;) {
        if (!get(c))
            return true;
        switch (c) {
        case ' ':
        case '\t':
        case ',':
            break;
        case '\n':
        case '\r':
            endLine(c);
            break;
        case '#':
            for (;;) {
                if (!get(c))
                    return true;
                if (c == '\n' || c == '\r')
                    break;
            }
            endLine(c);
            break;
        case '/': {
            char next = endOfInput;
            if (!get(next) || next != '*') {
                putBack(next);
                putBack('/');
                return true;
            }
            if (!skipBlockComment())
                return true;
            break;
        }
        default:
            putBack(c);
            return true;
        }
    }
}

bool SnTextParser::readSlow(char& c)
{
    // In place the character that ends the blanks is taken as it stands.
    if (inPlace() && skipBlanksInPlace()) {
        const unsigned char* p = spanNext();
        c = (char)*p;
        setSpanNext(p + 1);
        return true;
    }
    if (!skipWhiteSpace()) {
        c = endOfInput;
        return false;
    }
    return get(c);
}

bool SnTextParser::peekSlow(char& c)
{
    // In place the character is looked at where the blanks end: reading and putting back would
    // leave the input there too.
    if (inPlace() && skipBlanksInPlace()) {
        c = (char)*spanNext();
        return true;
    }
    if (!readSlow(c))
        return false;
    putBack(c);
    return true;
}

// ---- names and strings

bool SnTextParser::collectName(char first, GName& name)
{
    char text[256];
    int length = 0;
    text[length++] = first;
    char c;
    while (get(c)) {
        if (!GName::isIdentChar(c, vrml2)) {
            putBack(c);
            break;
        }
        if (length < 255)
            text[length++] = c;  // the rest of a longer name is read and dropped
    }
    text[length] = 0;
    name = GName(text);
    return !name.isEmpty();
}

// A name straight from the text: scanned by the character table, hashed, and looked up once.
// Leaves the text as it is (false) when the first character is not one a name may start with
// here, or when the name may run on past the window's end.
bool SnTextParser::readNameInPlace(bool start, GName& name)
{
    const unsigned char* const p = spanNext();
    const unsigned char mask = start ? (vrml2 ? GName::startsVrml97 : GName::startsOther)
                                     : (vrml2 ? GName::continuesVrml97 : GName::continuesOther);
    if (!(GName::identClass[*p] & mask))
        return false;  // also the zero at the text's end
    const unsigned char* q = nameEnd(p, vrml2);
    if (q == spanOpen())
        return false;
    const int length = q - p < 255 ? (int)(q - p) : 255;  // the rest of a longer name is dropped
    const char* text = reinterpret_cast<const char*>(p);
    name = lookUpName(text, length);
    setSpanNext(q);
    return true;
}

bool SnTextParser::nextNameIsNoneOf(const GName* words, int count)
{
    const unsigned char* p;
    if (__builtin_expect(input && putBackPos < 0 && headerChecked, 1)) {
        // A byte stream's window, the blanks skipped here; what they leave goes the full road.
        bool ok;
        p = skipBlanks(input->next, input->limit, line, ok);
        input->next = p;
        if (!ok && (!skipWhiteSpace() || !inPlace()))
            return false;
        p = spanNext();
    } else {
        if (!inPlace() || !skipWhiteSpaceHere() || !inPlace())
            return false;
        p = spanNext();
    }
    if (p != aheadFrom) {
        if (!(GName::identClass[*p] & (vrml2 ? GName::startsVrml97 : GName::startsOther)))
            return false;
        const unsigned char* q = nameEnd(p, vrml2);
        if (q == spanOpen() || q - p >= 255)
            return false;
        // Looked up once: the words are told apart by their entries, and the read that takes
        // the name next (or a second look at it) finds it kept.
        const int length = (int)(q - p);
        if (const uint64_t word = input ? shortNameWord(p, length, input->limit) : 0) {
            ShortName* pair = shortNamePair(shortNames, word);
            const SnNameEntry* kept = keptShortName(pair, word);
            aheadEntry = kept ? kept : keepShortName(pair, word, p, length);
        } else {
            aheadEntry = lookUpName(reinterpret_cast<const char*>(p), length).getEntry();
        }
        aheadFrom = p;
        aheadTo = q;
    }
    const GName name(aheadEntry);
    for (int i = 0; i < count; ++i)
        if (words[i] == name)
            return false;
    return true;
}

inline __attribute__((always_inline)) int SnTextParser::nameCacheSlot(const char* text, int length)
{
    // Type, field and keyword names come back all the time: most are answered from the cache,
    // without the table's keyed hash and lock. A file can only make this cache miss, never a
    // probe grow. The slot from the length and the first and last bytes, a word or two of them:
    // names that share one only cost a miss.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto word = [p](int i, auto w) {
        std::memcpy(&w, p + i, sizeof w);
        return (uint64_t)w;
    };
    uint64_t w;
    if (length >= 8)
        w = word(0, uint64_t()) * 0x9E3779B97F4A7C15ULL ^ word(length - 8, uint64_t());
    else if (length >= 4)
        w = word(0, uint32_t()) | word(length - 4, uint32_t()) << 32;
    else
        w = p[0] | (uint64_t)p[length >> 1] << 8 | (uint64_t)p[length - 1] << 16;
    return (int)(((w ^ (uint64_t)length) * 0x9E3779B97F4A7C15ULL) >> 56 & (nameCacheSize - 1));
}

inline __attribute__((always_inline)) uint64_t
SnTextParser::shortNameWord(const unsigned char* p, int length, const unsigned char* limit)
{
    // The 8 bytes loaded lie in the window, its zero at limit included; those past the name
    // are masked off.
    if (length > 8 || limit - p < 7)
        return 0;
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return length == 8 ? w : w & ((uint64_t(1) << (8 * length)) - 1);
}

// The pair of slots a short name may be kept in: two, so that two names read by turns that
// share a pair (a PROTO's field names, say) do not put each other out every time.
inline __attribute__((always_inline)) SnTextParser::ShortName*
SnTextParser::shortNamePair(ShortName* names, uint64_t word)
{
    return names + ((word * 0x9E3779B97F4A7C15ULL) >> 56 & (nameCacheSize - 2));
}

// The entry of a short name kept in its pair, or null.
inline __attribute__((always_inline)) const SnNameEntry*
SnTextParser::keptShortName(const ShortName* pair, uint64_t word)
{
    if (pair[0].word == word)
        return pair[0].entry;
    return pair[1].word == word ? pair[1].entry : nullptr;
}

// A short name its pair did not hold goes first in the pair, the one that was first second;
// takeNewShortName reads it from the window's next character up to q.
const SnNameEntry* SnTextParser::keepShortName(ShortName* pair, uint64_t word,
                                               const unsigned char* p, int length)
{
    pair[1] = pair[0];
    pair[0] = {word, internName(reinterpret_cast<const char*>(p), length)};
    return pair[0].entry;
}

bool SnTextParser::takeNewShortName(GName& name, ShortName* pair, uint64_t word,
                                    const unsigned char* q)
{
    const unsigned char* p = input->next;
    name = GName(keepShortName(pair, word, p, (int)(q - p)));
    input->next = q;
    return true;
}

// The name [p, q) of the window, which starts at the window's next character and ends before its
// end: found by its word when short, else in the cache; a miss is taken new out of line.
inline __attribute__((always_inline)) bool
SnTextParser::takeWindowName(GName& name, const unsigned char* p, const unsigned char* q)
{
    if (const uint64_t word = shortNameWord(p, (int)(q - p), input->limit)) {
        ShortName* pair = shortNamePair(shortNames, word);
        const SnNameEntry* kept = keptShortName(pair, word);
        if (__builtin_expect(!kept, 0))
            return takeNewShortName(name, pair, word, q);
        name = GName(kept);
        input->next = q;
        return true;
    }
    const int length = q - p < 255 ? (int)(q - p) : 255;  // the rest is dropped
    const char* text = reinterpret_cast<const char*>(p);
    const SnNameEntry*& cached = nameCache[nameCacheSlot(text, length)];
    if (__builtin_expect(!(cached && cached->holds(text, length)), 0))
        return takeNewName(name, cached, q);
    name = GName(cached);
    input->next = q;
    return true;
}

// Answered inline where a name is read: most names are found in the cache, and a call would
// cost as much as the look-up.
inline __attribute__((always_inline)) GName SnTextParser::lookUpName(const char* text, int length)
{
    const SnNameEntry*& cached = nameCache[nameCacheSlot(text, length)];
    if (__builtin_expect(cached && cached->holds(text, length), 1))
        return GName(cached);
    return GName(cached = internName(text, length));
}

const SnNameEntry* SnTextParser::internName(const char* text, int length)
{
    return SnNameEntry::insert(text, length, SnNameEntry::hashOf(text, length));
}

// Blanks, a name and its look-up in one pass over the text in place. Answers whether it settled
// the read: a name read, or none standing where a name could start (left unread, as the
// character road leaves it); found tells which. Whatever else it leaves past the blanks.
inline __attribute__((always_inline)) bool SnTextParser::takeNameInPlace(unsigned char first,
                                                                         GName& name, bool& found)
{
    bool ok;
    const unsigned char* const p = skipBlanks(spanNext(), spanLimit(), line, ok);
    setSpanNext(p);
    if (!ok)
        return false;
    if (!(GName::identClass[*p] & first)) {
        found = false;
        return true;
    }
    const unsigned char* q = nameEnd(p, vrml2);
    if (q == spanOpen())
        return false;
    const int length = q - p < 255 ? (int)(q - p) : 255;  // the rest of a longer name is dropped
    name = lookUpName(reinterpret_cast<const char*>(p), length);
    setSpanNext(q);
    found = true;
    return true;
}

bool SnTextParser::readNodeName(GName& name)
{
    // The window road of read(GName&), for a name that may start with a digit.
    if (__builtin_expect(input && putBackPos < 0 && headerChecked, 1)) {
        GCharInputStream& in = *input;
        bool ok;
        const unsigned char* p = skipBlanks(in.next, in.limit, line, ok);
        in.next = p;
        if (ok) {
            if (!(GName::identClass[*p] & (vrml2 ? GName::continuesVrml97 : GName::continuesOther)))
                return true;  // a character no name holds is left unread, the name as it was
            const unsigned char* q = nameEnd(p, vrml2);
            if (q != in.limit) {
                return takeWindowName(name, p, q);
            }
        }
    }
    return readNodeNameSlow(name);
}

bool SnTextParser::readNodeNameSlow(GName& name)
{
    bool found;
    if (inPlace() &&
        takeNameInPlace(vrml2 ? GName::continuesVrml97 : GName::continuesOther, name, found))
        return true;  // a character no name holds is left unread, the name as it was
    if (!skipWhiteSpaceHere())
        return false;
    if (inPlace() && readNameInPlace(false, name))
        return true;
    char c;
    if (!get(c))
        return true;
    if (!GName::isIdentChar(c, vrml2)) {
        putBack(c);
        return true;
    }
    collectName(c, name);
    return true;
}

// The road of nearly every name, an identifier in a byte stream's window, kept lean: it calls
// nothing and keeps nothing past a call, so that it saves no registers. It passes spaces, commas,
// tabs and LF itself; anything else (a comment, a CR, the window's end, a character the reader
// does not take as it stands) goes on to readNameSlow from where this stopped, which is where
// the blank skip of the full road would be at that point too.
bool SnTextParser::read(GName& name, bool identifier)
{
    if (__builtin_expect(identifier && input && putBackPos < 0 && headerChecked, 1)) {
        GCharInputStream& in = *input;
        const unsigned char* p = in.next;
        if (p == aheadFrom) {
            name = GName(aheadEntry);
            in.next = aheadTo;
            return true;
        }
        unsigned char c = *p;
        for (;; c = *++p) {
            if (c == ' ' || c == ',' || c == '\t')
                continue;
            if (c != '\n')
                break;
            ++line;
        }
        in.next = p;
        if (SnTakenAsItStands[c]) {
            if (!(GName::identClass[c] & (vrml2 ? GName::startsVrml97 : GName::startsOther)))
                return noName(name);
            const unsigned char* q = nameEnd(p, vrml2);
            if (q != in.limit) {
                return takeWindowName(name, p, q);
            }
        }
        return readNameSlow(name, true);
    }
    return readNameSlow(name, identifier);
}

// No name stands where one was asked for: the character there is left unread.
bool SnTextParser::noName(GName& name)
{
    name = GName();
    return false;
}

// A name the cache did not hold, at the window's next character up to q: interned and kept in
// the cache slot.
bool SnTextParser::takeNewName(GName& name, const SnNameEntry*& cached, const unsigned char* q)
{
    const unsigned char* p = input->next;
    const int length = q - p < 255 ? (int)(q - p) : 255;
    name = GName(cached = internName(reinterpret_cast<const char*>(p), length));
    input->next = q;
    return true;
}

bool SnTextParser::readNameSlow(GName& name, bool identifier)
{
    if (!identifier) {
        GString s;
        if (!read(s))
            return false;
        name = GName(s.getString());
        return true;
    }
    if (aheadFrom && inPlace() && spanNext() == aheadFrom) {
        name = GName(aheadEntry);
        setSpanNext(aheadTo);
        return true;
    }
    bool found;
    if (inPlace() &&
        takeNameInPlace(vrml2 ? GName::startsVrml97 : GName::startsOther, name, found)) {
        if (!found)
            name = GName();
        return found;
    }
    if (!skipWhiteSpaceHere())
        return false;
    if (inPlace() && readNameInPlace(true, name))
        return true;
    char c;
    if (!get(c)) {
        name = GName();
        return false;
    }
    if (!GName::isIdentStartChar(c, vrml2)) {
        putBack(c);
        name = GName();
        return false;
    }
    return collectName(c, name);
}

// A quoted string of plain characters and LF straight from the text; anything else (a backslash,
// CR, a zero byte, the window's end before the closing quote) leaves it to the character road.
namespace {

// A plain quoted string at p: where it ends, past its closing quote, with the lines it spans
// added to lines; null for one the character road reads (an escape, a CR, or a zero: the
// window's end among them). Plain characters are passed by one table look-up each; the few
// that stop the scan are sorted out after it.
inline const unsigned char* scanPlainString(const unsigned char* p, int& lines)
{
    if (*p != '"')
        return nullptr;
    static constexpr struct StopTable {
        bool at[256] = {};
        constexpr StopTable()
        {
            at[(unsigned char)'"'] = at['\\'] = at['\r'] = at['\n'] = at[0] = true;
        }
    } stops;
    int spanned = 0;
    const unsigned char* q = p + 1;
    for (;; ++q) {
        while (!stops.at[*q])
            ++q;
        const unsigned char c = *q;
        if (c == '"')
            break;
        if (c != '\n')
            return nullptr;  // a backslash, CR or zero
        ++spanned;
    }
    lines += spanned;
    return q + 1;
}

}  // namespace

// The plain string whose quote stands at p in place, its lines counted on from lines: taken into
// s with the text up to its end (true), or nothing changed.
inline __attribute__((always_inline)) bool SnTextParser::takePlainStringAt(const unsigned char* p,
                                                                           int lines, GString& s)
{
    const unsigned char* end = scanPlainString(p, lines);
    if (!end)
        return false;
    s.Assign(reinterpret_cast<const char*>(p + 1), (int)(end - p - 2));
    line = lines;
    setSpanNext(end);
    return true;
}

bool SnTextParser::readStringInPlace(GString& s)
{
    return takePlainStringAt(spanNext(), line, s);
}

int SnTextParser::takeStringsInPlace(StringSpan* spans, int max)
{
    if (!inPlace())
        return 0;
    const unsigned char* const limit = spanLimit();
    const unsigned char* p = spanNext();
    int lines = line;
    int n = 0;
    while (n < max) {
        bool ok;
        p = skipBlanks(p, limit, lines, ok);
        if (!ok)
            break;
        const unsigned char* end = scanPlainString(p, lines);
        if (!end)
            break;
        spans[n++] = {reinterpret_cast<const char*>(p + 1), (int)(end - p - 2)};
        p = end;
    }
    setSpanNext(p);
    line = lines;
    return n;
}

bool SnTextParser::takeStringInPlace(GString& s)
{
    const unsigned char* p = spanNext();
    int lines = line;
    bool ok;
    p = skipBlanks(p, spanLimit(), lines, ok);
    return ok && takePlainStringAt(p, lines, s);
}

bool SnTextParser::read(GString& s)
{
    return (inPlace() && takeStringInPlace(s)) || readStringSlow(s);
}

bool SnTextParser::readStringSlow(GString& s)
{
    if (!skipWhiteSpaceHere())
        return false;
    if (inPlace() && readStringInPlace(s))
        return true;
    s = "";
    char c;
    if (!get(c))
        return false;

    // Characters are collected in a buffer that grows geometrically and handed over once, so
    // reading takes time in proportion to the length.
    std::string text;
    auto add = [&](char ch) {
        if (ch)  // a zero byte would end the string where it is used
            text.push_back(ch);
    };
    auto flush = [&]() { s.Assign(text.data(), (int)text.size()); };

    if (c == '"') {
        while (get(c) && c != '"') {
            if (c == '\\') {
                char next;
                if (!get(next)) {
                    add(c);
                    break;
                }
                if (next == '"' || next == '\\') {
                    add(next);
                    continue;
                }
                add(c);
                putBack(next);  // read again normally
                continue;
            }
            if (c == '\r') {
                char next;
                if (get(next)) {
                    if (next == '\n')
                        c = '\n';
                    else
                        putBack(next);
                }
            }
            if (c == '\n' || c == '\r')
                ++line;
            add(c);
        }
        flush();  // an unterminated string ends at the end of input
        return true;
    }

    SnReadError::post(this, SnReadErrorSyntax, "String constant not quoted with %c", '"');
    putBack(c);
    char end = endOfInput;
    bool any = false;
    while (get(c)) {
        if (std::strchr(" \t\n\v\f\r}],#", c)) {
            end = c;
            putBack(c);
            break;
        }
        add(c);
        any = true;
    }
    flush();
    if (!any) {
        SnReadError::post(this, SnReadErrorSyntax, "Identifier expected %c", end);
        return false;
    }
    return true;
}

// ---- numbers

bool SnTextParser::readUnsignedIntegerString(char* buf, int size)
{
    int length = 0;
    auto keep = [&](char ch) {
        if (length < size)
            buf[length] = ch;
        ++length;
    };
    char c;
    if (!get(c))
        return false;
    bool hex = false;
    if (c == '0') {
        keep(c);
        char next;
        if (get(next) && (next == 'x' || next == 'X')) {
            keep(next);
            hex = true;
        } else
            putBack(next);
    } else if (isDigit(c)) {
        keep(c);
    } else {
        putBack(c);
        return false;
    }
    const int digitsFrom = length;
    while (get(c)) {
        if (hex ? !isHexDigit(c) : !isDigit(c)) {
            putBack(c);
            break;
        }
        keep(c);
    }
    if (hex && length == digitsFrom)
        return false;  // "0x" needs at least one digit
    if (length >= size)
        return false;
    buf[length] = 0;
    return true;
}

bool SnTextParser::scanUnsigned(uint64_t& value, int maxLength)
{
    // The digits of readUnsignedIntegerString, converted on the way (saturating at the 64-bit
    // limit); maxLength counts a "0x" prefix.
    char c;
    if (!get(c))
        return false;
    uint64_t v = 0;
    int length = 1;
    bool hex = false;
    if (c == '0') {
        char next;
        if (get(next) && (next == 'x' || next == 'X')) {
            hex = true;
            length = 2;
        } else
            putBack(next);
    } else if (isDigit(c))
        v = (uint64_t)(c - '0');
    else {
        putBack(c);
        return false;
    }
    const int digitsFrom = length;
    const uint64_t base = hex ? 16 : 10;
    while (get(c)) {
        if (hex ? !isHexDigit(c) : !isDigit(c)) {
            putBack(c);
            break;
        }
        const unsigned digit = (unsigned)hexValue(c);
        v = v > (UINT64_MAX - digit) / base ? UINT64_MAX : v * base + digit;
        ++length;
    }
    if ((hex && length == digitsFrom) || length > maxLength)
        return false;
    value = v;
    return true;
}

bool SnTextParser::readSigned(int64_t& v, int maxLength)
{
    if (!skipWhiteSpace())
        return false;
    char c;
    bool negative = false;
    if (get(c)) {
        if (c == '-' || c == '+')
            negative = c == '-';
        else
            putBack(c);
    }
    uint64_t magnitude;
    if (!scanUnsigned(magnitude, maxLength))
        return false;
    if (negative)
        v = magnitude > (uint64_t)INT64_MAX ? INT64_MIN : -(int64_t)magnitude;
    else
        v = magnitude > (uint64_t)INT64_MAX ? INT64_MAX : (int64_t)magnitude;
    return true;
}

bool SnTextParser::read(int& v)
{
    if (inPlace() && readInPlace(v))
        return true;
    int64_t value;
    if (!readSigned(value, 61))
        return false;
    v = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : (int)value;
    return true;
}

bool SnTextParser::read(uint32_t& v)
{
    uint64_t value;
    if (!skipWhiteSpace() || !scanUnsigned(value, 62))
        return false;
    v = value > UINT32_MAX ? UINT32_MAX : (uint32_t)value;
    return true;
}

namespace {

// Characters of a zero-terminated string; the terminator ends the number like any other non-digit.
struct StringChars {
    const unsigned char*& next;
    bool get(char& c)
    {
        c = (char)*next;
        if (!c)
            return false;
        ++next;
        return true;
    }
    void putBack(char) { --next; }
};

struct ParserChars {
    SnTextParser& parser;
    bool get(char& c) { return parser.get(c); }
    void putBack(char c) { parser.putBack(c); }
};

// The decimal digits and exponent of a real number as they are scanned, for the exact short path.
struct RealDigits {
    uint64_t mantissa = 0;   // significant digits, leading zeros dropped
    int significant = 0;     // how many digits mantissa holds
    bool truncated = false;  // more than 19 significant digits
    int scale = 0;           // fraction digits taken into mantissa
    int exponent = 0;
    bool negative = false;

    void addDigit(int d, bool fraction)
    {
        if (mantissa == 0 && d == 0) {
            scale += fraction;  // a leading zero only shifts the point
            return;
        }
        if (significant == 19) {
            truncated = true;
            return;
        }
        mantissa = mantissa * 10 + (uint64_t)d;
        ++significant;
        scale += fraction;
    }
};

constexpr int kExponentCap = 100000;  // far beyond any double; keeps the sum from overflowing

// A real number as scanned character by character: its digits, and its text for the general
// conversion. Short texts stay in the fixed buffer; a longer one (any number of digits is valid)
// moves to the string.
struct RealText : RealDigits {
    static constexpr int kBuffer = 72;
    char text[kBuffer];
    int n = 0;
    std::string longText;

    void push(char c)
    {
        if (!longText.empty() || n == kBuffer - 1) {
            if (longText.empty())
                longText.assign(text, (size_t)n);
            longText += c;
            return;
        }
        text[n++] = c;
    }
    const char* begin() const { return longText.empty() ? text : longText.data(); }
    const char* end() const { return longText.empty() ? text + n : begin() + longText.size(); }

    void digit(char c, bool fraction)
    {
        push(c);
        addDigit(c - '0', fraction);
    }
};

// Collects a real number: an optional sign, integer digits, an optional '.' with fraction digits
// (one digit at least on either side), an optional exponent. Any number of digits is read. The
// character after it is put back; on failure what was consumed stays consumed.
template <class Chars> bool scanReal(Chars& in, RealText& r)
{
    char c;
    bool got = in.get(c);
    if (got && (c == '-' || c == '+')) {
        r.negative = c == '-';
        if (r.negative)
            r.push(c);  // from_chars takes no '+'
        got = in.get(c);
    }
    int digits = 0;
    while (got && isDigit(c)) {
        ++digits;
        r.digit(c, false);
        got = in.get(c);
    }
    int fraction = 0;
    if (got && c == '.') {
        r.push(c);
        got = in.get(c);
        while (got && isDigit(c)) {
            ++fraction;
            r.digit(c, true);
            got = in.get(c);
        }
    }
    if (digits + fraction == 0) {
        if (got)
            in.putBack(c);
        return false;
    }
    if (got && (c == 'e' || c == 'E')) {
        r.push(c);
        got = in.get(c);
        bool negativeExponent = false;
        if (got && (c == '-' || c == '+')) {
            negativeExponent = c == '-';
            r.push(c);
            got = in.get(c);
        }
        int exponentDigits = 0;
        while (got && isDigit(c)) {
            ++exponentDigits;
            r.push(c);
            if (r.exponent < kExponentCap)
                r.exponent = r.exponent * 10 + (c - '0');
            got = in.get(c);
        }
        if (exponentDigits == 0) {
            if (got)
                in.putBack(c);
            return false;
        }
        if (negativeExponent)
            r.exponent = -r.exponent;
    }
    if (got)
        in.putBack(c);
    if (r.longText.empty())
        r.text[r.n] = 0;
    return true;
}

// Up to 15 significant digits and a power of ten up to 22 are exact doubles, so one
// multiplication or division of the two gives the correctly rounded value (Clinger's fast
// path), the same that the general conversion gives.
const double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool exactShortValue(const RealDigits& r, double& v)
{
    if (r.truncated || r.significant > 15)
        return false;
    const int e = r.exponent - r.scale;
    if (e < -22 || e > 22)
        return false;
    double value = (double)r.mantissa;
    value = e >= 0 ? value * kPowersOfTen[e] : value / kPowersOfTen[-e];
    v = r.negative ? -value : value;
    return true;
}

// The value of a scanned number: exact for short ones, else correctly rounded in the "C" locale;
// beyond the range of a double, the largest finite value of its sign (or as near zero as it gets).
bool realValue(const RealText& r, double& v)
{
    if (exactShortValue(r, v))
        return true;
    double value = 0;
    const auto result = std::from_chars(r.begin(), r.end(), value);
    if (result.ec == std::errc::result_out_of_range) {
        const std::string text(r.begin(), r.end());
        value = strtod_l(text.c_str(), nullptr, GCLocaleScope::cLocale());
        if (std::isinf(value))
            value = std::copysign(DBL_MAX, value);
    } else if (result.ec != std::errc() || result.ptr != r.end())
        return false;
    v = value;
    return true;
}

// ---- the in-place road over the read-ahead window or text in memory, [p, limit)
//
// Each scanner answers where the text it took ends, or null when it leaves the text to the
// character road: the text runs to the window's end (open: more of it may follow), or it is
// anything but the common case. A character after a number is looked at, never consumed. The
// text holds a zero at limit, which stops every scan: reaching limit is then tested once, not at
// every byte. Text in memory ends at limit (open is null), so a number may end there.

// The character that ends a number in place must be seen (or the text end there), and must be
// one the character road would put back the same way.
inline bool endsInPlace(const unsigned char* p, const unsigned char* open)
{
    return p != open && *p != 0xFF;
}

inline bool isDigit(unsigned char c)
{
    return (unsigned)(c - '0') < 10;
}

// With 15 digits or fewer in all, every digit is significant enough for the exact short path,
// which then gives what the character road's digit count gives; more digits, and exponents past
// it, take the general conversion, which rounds the same text the same way.
// Inlined into the runs, where a call per number would cost as much as the number.
#define IN_PLACE_INLINE inline __attribute__((always_inline))

// Long mantissas and large exponents: the general conversion on the text in place; beyond a
// double's range the character road saturates. Out of line, so that the common number's scan
// stays small where it is inlined.
// A number scanned in place: where its text ends (null: left to the character road) and its
// value. Answered by value, so that the value stays in a register on its way to the store.
struct ScannedReal {
    const unsigned char* end;
    double value;
};

__attribute__((noinline)) ScannedReal convertInPlace(const unsigned char* text,
                                                     const unsigned char* end, bool toFloat)
{
    text += *text == '+';  // the general conversion takes no '+'
    double value = 0;
    const auto result = std::from_chars((const char*)text, (const char*)end, value);
    if (result.ec != std::errc() || result.ptr != (const char*)end)
        return {nullptr, 0};
    if (toFloat && (value > FLT_MAX || value < -FLT_MAX))
        return {nullptr, 0};  // beyond a float's range: left to the character road, which warns
    return {end, value};
}

// The bytes that end a number with no exponent where endsInPlace holds without a look at open:
// all but an exponent's letter, the zero (at the window's end, or in the text) and 0xFF.
inline constexpr std::array<bool, 256> kEndsPlainNumber = [] {
    std::array<bool, 256> at {};
    for (auto& ends : at)
        ends = true;
    for (unsigned char c : {'e', 'E', '\0', '\xFF'})
        at[c] = false;
    return at;
}();

// toFloat: the number is to be a float. The short path's values (below 1e37) all are in range.
template <bool toFloat>
IN_PLACE_INLINE ScannedReal scanRealInPlace(const unsigned char* p, const unsigned char* open)
{
    const unsigned char* const text = p;
    const bool negative = *p == '-';
    p += negative || *p == '+';
    uint64_t mantissa = 0;  // wraps past 19 digits, and is then not used
    uint64_t d;             // a digit's value in 64 bits, so that the loops take no extensions
    const unsigned char* from = p;
    for (; (d = (uint64_t)*p - '0') < 10; ++p)
        mantissa = mantissa * 10 + d;
    int digits = (int)(p - from);
    int fraction = 0;
    if (d == (uint64_t)('.' - '0')) {  // the byte that stopped the digits, without a new look
        from = ++p;
        for (; (d = (uint64_t)*p - '0') < 10; ++p)
            mantissa = mantissa * 10 + d;
        fraction = (int)(p - from);
        digits += fraction;
    }
    if (digits == 0)
        return {nullptr, 0};
    // Most numbers end at a byte that ends them as it stands, with no exponent: one look settles
    // both, and the power of ten is the fraction's.
    if (kEndsPlainNumber[*p]) {
        if (digits <= 15) {  // and so is the fraction's count
            const double value = (double)(int64_t)mantissa / kPowersOfTen[fraction];
            return {p, negative ? -value : value};
        }
        return convertInPlace(text, p, toFloat);
    }
    // At the window's end *p is its zero: no exponent, and endsInPlace refuses it.
    int exponent = 0;
    if ((*p | 0x20) == 'e') {
        ++p;
        bool negativeExponent = false;
        if (*p == '-' || *p == '+') {
            negativeExponent = *p == '-';
            ++p;
        }
        from = p;
        for (; isDigit(*p); ++p)
            if (exponent < kExponentCap)
                exponent = exponent * 10 + (*p - '0');
        if (p == from)
            return {nullptr, 0};
        if (negativeExponent)
            exponent = -exponent;
    }
    if (!endsInPlace(p, open))
        return {nullptr, 0};
    const int e = exponent - fraction;
    if (digits <= 15 && e >= -22 && e <= 22) {
        double value = (double)(int64_t)mantissa;  // below 10^15
        value = e >= 0 ? value * kPowersOfTen[e] : value / kPowersOfTen[-e];
        return {p, negative ? -value : value};
    }
    return convertInPlace(text, p, toFloat);
}

IN_PLACE_INLINE const unsigned char* scanInPlace(const unsigned char* p, const unsigned char* open,
                                                 double& v)
{
    const ScannedReal r = scanRealInPlace<false>(p, open);
    if (r.end)
        v = r.value;
    return r.end;
}

// A value beyond a float's range is left to the character road, which warns.
IN_PLACE_INLINE const unsigned char* scanInPlace(const unsigned char* p, const unsigned char* open,
                                                 float& v)
{
    const ScannedReal r = scanRealInPlace<true>(p, open);
    if (r.end)
        v = (float)r.value;
    return r.end;
}

// A signed decimal integer of at most 61 digits, saturating as the character road does; a '0x'
// prefix is left to it.
IN_PLACE_INLINE const unsigned char* scanInPlace(const unsigned char* p, const unsigned char* open,
                                                 int& v)
{
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    if (!isDigit(*p) || (*p == '0' && (p[1] | 0x20) == 'x'))
        return nullptr;
    uint64_t magnitude = 0;  // wraps past 19 digits, and is then taken again
    uint64_t d;
    const unsigned char* const from = p;
    for (; (d = (uint64_t)*p - '0') < 10; ++p)
        magnitude = magnitude * 10 + d;
    if (!endsInPlace(p, open) || p - from > 61)
        return nullptr;
    if (p - from > 19) {  // 19 digits cannot overflow; past them the magnitude saturates
        magnitude = 0;
        const unsigned char* q = from;
        for (; q - from < 19; ++q)
            magnitude = magnitude * 10 + (unsigned)(*q - '0');
        for (; q != p; ++q) {
            const unsigned digit = (unsigned)(*q - '0');
            magnitude = magnitude > (UINT64_MAX - digit) / 10 ? UINT64_MAX : magnitude * 10 + digit;
        }
    }
    int64_t value;
    if (negative)
        value = magnitude > (uint64_t)INT64_MAX ? INT64_MIN : -(int64_t)magnitude;
    else
        value = magnitude > (uint64_t)INT64_MAX ? INT64_MAX : (int64_t)magnitude;
    v = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : (int)value;
    return p;
}

#undef IN_PLACE_INLINE

}  // namespace

template <class T> bool SnTextParser::readInPlace(T& v)
{
    if (!skipBlanksInPlace())
        return false;
    const unsigned char* end = scanInPlace(spanNext(), spanOpen(), v);
    if (!end)
        return false;
    setSpanNext(end);
    return true;
}

template <class T> int SnTextParser::readRun(T* dst, int perValue, int maxValues)
{
    if (!inPlace())
        return 0;
    // The common sizes of a value with a fixed count, so that the compiler unrolls its loop.
    switch (perValue) {
    case 1:
        return readRunOf<T, 1>(dst, 1, maxValues);
    case 2:
        return readRunOf<T, 2>(dst, 2, maxValues);
    case 3:
        return readRunOf<T, 3>(dst, 3, maxValues);
    case 4:
        return readRunOf<T, 4>(dst, 4, maxValues);
    default:
        return readRunOf<T, 0>(dst, perValue, maxValues);
    }
}

template <class T, int N> int SnTextParser::readRunOf(T* dst, int perValue, int maxValues)
{
    if (N)
        perValue = N;
    // Position and line count stay local while the values are stored, which may alias them.
    const unsigned char* const limit = spanLimit();
    const unsigned char* const open = spanOpen();
    const unsigned char* p = spanNext();
    int lines = line;
    int n = 0;
    while (n < maxValues) {
        bool ok;
        p = skipBlanks(p, limit, lines, ok);
        if (!ok)
            break;
        // A value is taken whole or not at all: the character road reads it from its start.
        const unsigned char* q = p;
        int valueLines = lines;
        T* out = dst + (ptrdiff_t)n * perValue;
        int k = 0;
#pragma GCC unroll 4
        for (; k < perValue; ++k) {
            if (k > 0) {
                q = skipBlanks(q, limit, valueLines, ok);
                if (!ok)
                    break;
            }
            const unsigned char* end = scanInPlace(q, open, out[k]);
            if (!end)
                break;
            q = end;
        }
        if (k < perValue)
            break;
        p = q;
        lines = valueLines;
        ++n;
    }
    setSpanNext(p);
    line = lines;
    return n;
}

int SnTextParser::readRunInPlace(float* dst, int perValue, int maxValues)
{
    return readRun(dst, perValue, maxValues);
}
int SnTextParser::readRunInPlace(double* dst, int perValue, int maxValues)
{
    return readRun(dst, perValue, maxValues);
}
int SnTextParser::readRunInPlace(int32_t* dst, int perValue, int maxValues)
{
    static_assert(sizeof(int32_t) == sizeof(int), "32-bit integers are read as int");
    return readRun(reinterpret_cast<int*>(dst), perValue, maxValues);
}

bool SnTextParser::readReal(double& v)
{
    RealText r;
    ParserChars chars {*this};
    if (!scanReal(chars, r))
        return false;
    return realValue(r, v);
}

bool SnScanReal(const char*& text, double& v)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == ',')
        ++p;
    RealText r;
    const unsigned char* next = reinterpret_cast<const unsigned char*>(p);
    StringChars chars {next};
    if (!scanReal(chars, r) || !realValue(r, v))
        return false;
    text = reinterpret_cast<const char*>(next);
    return true;
}

float SnClampToFloat(double v, bool& clamped)
{
    clamped = v > FLT_MAX || v < -FLT_MAX;
    return clamped ? std::copysign(FLT_MAX, v) : (float)v;
}

bool SnTextParser::read(double& v)
{
    if (inPlace() && readInPlace(v))
        return true;
    double value;
    if (!skipWhiteSpace() || !readReal(value))
        return false;
    v = value;
    return true;
}

bool SnTextParser::read(float& v)
{
    if (inPlace() && readInPlace(v))
        return true;
    double value;
    if (!read(value))
        return false;
    bool clamped;
    v = SnClampToFloat(value, clamped);
    if (clamped && report && reporter)
        reporter->Warning("%s: line %d: %g is beyond the range of a float; %g taken\n",
                          fileName ? fileName : "(input)", messageLine(), value, (double)v);
    return true;
}

// ---- raw bytes

bool SnTextParser::readBinary(void* dst, int size, int count)
{
    if (size < 0 || count < 0)
        return false;
    const int64_t total = (int64_t)size * count;
    if (!input || input->end)
        return false;
    aheadFrom = nullptr;  // the window is refilled
    return input->readRaw(dst, (size_t)total);
}

void SnTextParser::getLocationString(GString& out) const
{
    out.FormatN(0, "line %3d", messageLine());
}
