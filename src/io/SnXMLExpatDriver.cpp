#include "io/SnXMLExpatDriver.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <Poco/SAX/SAXException.h>

namespace {

// Separates namespace URI, local name and prefix in the names expat reports.
constexpr char kNameSeparator = '\t';

struct Name {
    std::string uri, local, qname;
};

// "uri\tlocal\tprefix", "uri\tlocal" or "local", as expat reports names with namespaces on.
Name SplitName(const XML_Char* reported)
{
    Name name;
    const char* first = std::strchr(reported, kNameSeparator);
    if (!first) {
        name.local = name.qname = reported;
        return name;
    }
    name.uri.assign(reported, first);
    const char* second = std::strchr(first + 1, kNameSeparator);
    if (!second) {
        name.local = name.qname = first + 1;
        return name;
    }
    name.local.assign(first + 1, second);
    name.qname = std::string(second + 1) + ":" + name.local;
    return name;
}

// The first needle at or after p before end, or null.
const char* Find(const char* p, const char* end, const char* needle)
{
    const size_t n = std::strlen(needle);
    while (p < end && (p = static_cast<const char*>(std::memchr(p, needle[0], size_t(end - p))))) {
        if (size_t(end - p) < n)
            return nullptr;
        if (std::memcmp(p, needle, n) == 0)
            return p;
        ++p;
    }
    return nullptr;
}

bool StartsWith(const char* p, const char* end, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return size_t(end - p) >= n && std::memcmp(p, prefix, n) == 0;
}

// Whether the document is UTF-8 (or ASCII), whose bytes below 0x80 are the characters they look
// like and whose columns count the bytes that start a character: no byte order mark of UTF-16,
// and no other encoding declared.
bool IsUtf8(const char* p, const char* end)
{
    if (StartsWith(p, end, "\xEF\xBB\xBF"))
        p += 3;
    if (end - p >= 2 && (p[0] == 0 || p[1] == 0 || (p[0] & 0xFE) == 0xFE))
        return false;
    if (!StartsWith(p, end, "<?xml") || end - p < 6 || !std::isspace((unsigned char)p[5]))
        return true;
    const char* close = Find(p, end, "?>");
    if (!close)
        return false;
    const char* name = Find(p, close, "encoding");
    if (!name)
        return true;
    name += 8;
    while (name < close && (std::isspace((unsigned char)*name) || *name == '='))
        ++name;
    if (name == close || (*name != '"' && *name != '\''))
        return false;
    const char* nameEnd =
        static_cast<const char*>(std::memchr(name + 1, *name, size_t(close - name - 1)));
    if (!nameEnd)
        return false;
    std::string encoding(name + 1, nameEnd);
    for (char& c : encoding)
        c = char(std::toupper((unsigned char)c));
    return encoding == "UTF-8" || encoding == "US-ASCII";
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The qualified name of the attribute whose value opens at quote inside the tag at start, as
// [begin, end), or an empty range where the bytes before it are not name = quote.
std::pair<const char*, const char*> AttributeName(const char* start, const char* quote)
{
    const char* p = quote;
    while (p > start && IsBlank(p[-1]))
        --p;
    if (p == start || p[-1] != '=')
        return {quote, quote};
    --p;
    while (p > start && IsBlank(p[-1]))
        --p;
    const char* nameEnd = p;
    while (p > start && !IsBlank(p[-1]) && p[-1] != '"' && p[-1] != '\'')
        --p;
    if (p == start || p == nameEnd)
        return {quote, quote};
    return {p, nameEnd};
}

bool IsNamespaceDeclaration(const char* name, const char* end)
{
    const size_t n = size_t(end - name);
    return (n == 5 && std::memcmp(name, "xmlns", 5) == 0) ||
        (n > 5 && std::memcmp(name, "xmlns:", 6) == 0);
}

// The bytes of an attribute value by what the scan does with them: plain characters expat
// takes as they stand, LF and TAB (made spaces), the quotes (plain, but the value's own one
// ends it), and anything else (a reference, '<', CR, a control or non-ASCII byte), which
// leaves the value to expat.
enum ValueByte : unsigned char { kPlain, kLineFeed, kTab, kQuote, kOther };
struct ValueBytes {
    unsigned char at[256];
    constexpr ValueBytes() : at()
    {
        for (int c = 0; c < 256; ++c)
            at[c] = c >= 0x20 && c < 0x7F ? kPlain : kOther;
        at[int('<')] = at[int('&')] = kOther;
        at[int('\n')] = kLineFeed;
        at[int('\t')] = kTab;
        at[int('"')] = at[int('\'')] = kQuote;
    }
};
constexpr ValueBytes kValueBytes;

// The bytes a start tag's scan stops at: its end, a quote, and the zero after the window.
struct TagBytes {
    bool at[256];
    constexpr TagBytes() : at() { at[int('>')] = at[int('"')] = at[int('\'')] = at[0] = true; }
};
constexpr TagBytes kTagBytes;

}  // namespace

// One parse: the expat parser, the window and the notes of its piece, and the first exception a
// handler threw.
struct SnXMLExpatDriver::Session {
    // An attribute value taken out of its tag: where the tag opens in what expat is given (from
    // the piece's start), the attribute's qualified name and the value in the window.
    struct Handed {
        uint32_t tag;
        uint32_t name, nameLength;
        uint32_t value, valueLength;
    };
    // The bytes of a value taken out: at the window offset doc, length bytes, which expat's
    // piece lacks at offset given; through: the bytes taken out of the piece up to its end.
    struct Removed {
        uint32_t doc, length, given, through;
    };

    SnXMLExpatDriver& driver;
    XML_Parser parser;
    std::exception_ptr failure;
    Attributes attributes;

    // The window: the document's bytes from docBase, of which used are read.
    std::unique_ptr<char[]> window;
    char* text = nullptr;  // the piece's bytes: the window's, or expat's buffer when read whole
    bool handing = true;   // long values may be taken out of their tags
    size_t scanFrom = 0;   // where the next scan of the piece starts (what is before is scanned)
    bool tabsBlanked = false;
    size_t capacity = 0, used = 0;
    uint64_t docBase = 0;
    uint64_t givenBase = 0;  // expat's byte index of the piece's first byte
    size_t pieceLength = 0;  // the window's bytes in the piece being parsed
    bool following = true;   // the scan follows the markup (else the bytes go to expat as they are)
    bool noted = false;      // a value was blanked or taken out somewhere in the document

    // The notes of the piece: the window offsets of the LFs made spaces, in order.
    std::vector<uint32_t> blanked;
    uint64_t blankedBefore = 0;  // those of the pieces before
    std::vector<Removed> removed;
    std::vector<Handed> handed;
    size_t nextHanded = 0;
    size_t noteCap = 0;
    bool notesFull = false;
    std::vector<std::pair<char*, char*>> values;  // of the start tag being scanned
    // The column at the window's start, and the last one told in this piece (offset, column).
    int baseColumn = 0;
    int64_t toldAt = -1;
    int toldColumn = 0;

    explicit Session(SnXMLExpatDriver& d)
        : driver(d), parser(XML_ParserCreateNS(nullptr, kNameSeparator))
    {
        if (!parser)
            throw std::bad_alloc();
        XML_SetReturnNSTriplet(parser, 1);
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &Session::StartElement, &Session::EndElement);
        XML_SetCharacterDataHandler(parser, &Session::Characters);
        XML_SetProcessingInstructionHandler(parser, &Session::ProcessingInstruction);
        XML_SetNamespaceDeclHandler(parser, &Session::StartPrefix, &Session::EndPrefix);
        XML_SetSkippedEntityHandler(parser, &Session::SkippedEntity);
        if (driver.lexical) {
            XML_SetCdataSectionHandler(parser, &Session::StartCData, &Session::EndCData);
            XML_SetCommentHandler(parser, &Session::Comment);
        }
        // No external entity handler: expat then never opens a DTD or entity file.
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
        driver.session = this;
    }
    ~Session()
    {
        driver.session = nullptr;
        XML_ParserFree(parser);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs a handler; its exception stops the parser and waits to be rethrown.
    template <typename F> static void Guard(void* data, F&& step)
    {
        auto* self = static_cast<Session*>(data);
        if (self->failure)
            return;
        try {
            step(*self);
        } catch (...) {
            self->failure = std::current_exception();
            XML_StopParser(self->parser, XML_FALSE);
        }
    }

    static void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** atts)
    {
        Guard(data, [&](Session& s) {
            s.attributes.assign(atts);
            if (s.nextHanded < s.handed.size())
                s.HandOver();
            Name n = SplitName(name);
            s.driver.content.startElement(n.uri, n.local, n.qname, s.attributes);
        });
    }
    static void XMLCALL EndElement(void* data, const XML_Char* name)
    {
        Guard(data, [&](Session& s) {
            Name n = SplitName(name);
            s.driver.content.endElement(n.uri, n.local, n.qname);
        });
    }
    static void XMLCALL Characters(void* data, const XML_Char* text, int length)
    {
        Guard(data, [&](Session& s) { s.driver.content.characters(text, 0, length); });
    }
    static void XMLCALL ProcessingInstruction(void* data, const XML_Char* target,
                                              const XML_Char* text)
    {
        Guard(data, [&](Session& s) { s.driver.content.processingInstruction(target, text); });
    }
    static void XMLCALL StartPrefix(void* data, const XML_Char* prefix, const XML_Char* uri)
    {
        Guard(data, [&](Session& s) {
            s.driver.content.startPrefixMapping(prefix ? prefix : "", uri ? uri : "");
        });
    }
    static void XMLCALL EndPrefix(void* data, const XML_Char* prefix)
    {
        Guard(data, [&](Session& s) { s.driver.content.endPrefixMapping(prefix ? prefix : ""); });
    }
    static void XMLCALL SkippedEntity(void* data, const XML_Char* name, int)
    {
        Guard(data, [&](Session& s) { s.driver.content.skippedEntity(name); });
    }
    static void XMLCALL StartCData(void* data)
    {
        Guard(data, [&](Session& s) { s.driver.content.startCDATA(); });
    }
    static void XMLCALL EndCData(void* data)
    {
        Guard(data, [&](Session& s) { s.driver.content.endCDATA(); });
    }
    static void XMLCALL Comment(void* data, const XML_Char* text)
    {
        Guard(data, [&](Session& s) { s.driver.content.comment(text, 0, int(std::strlen(text))); });
    }

    // The values taken out of the tag being reported, given back to its attributes.
    void HandOver()
    {
        const XML_Index at = XML_GetCurrentByteIndex(parser) - XML_Index(givenBase);
        while (nextHanded < handed.size() && XML_Index(handed[nextHanded].tag) < at)
            ++nextHanded;
        for (; nextHanded < handed.size() && XML_Index(handed[nextHanded].tag) == at;
             ++nextHanded) {
            const Handed& h = handed[nextHanded];
            const int i = attributes.find(text + h.name, h.nameLength);
            if (i >= 0)
                attributes.entries[size_t(i)].value = text + h.value;
        }
    }

    // ---- the scan of a window

    // Makes the LFs (not of a CR LF) and TABs of [p, close) spaces, noting the LFs, as long as
    // the notes have room.
    void BlankValue(char* p, char* close)
    {
        for (char* lf = p;
             lf < close && (lf = static_cast<char*>(std::memchr(lf, '\n', size_t(close - lf))));
             ++lf) {
            if (lf[-1] == '\r')
                continue;
            if (blanked.size() >= noteCap) {
                notesFull = true;
                return;
            }
            *lf = ' ';
            blanked.push_back(uint32_t(lf - text));
        }
        for (char* tab = p;
             tab < close && (tab = static_cast<char*>(std::memchr(tab, '\t', size_t(close - tab))));
             ++tab) {
            *tab = ' ';
            tabsBlanked = true;
        }
    }

    // The LFs and TABs of the value [value, close) made spaces; a long value of plain bytes is
    // taken out of the tag at tag, whose offset in expat's piece is given.
    void ScanValue(char* tag, uint32_t given, char* value, char* close)
    {
        const size_t length = size_t(close - value);
        if (length < kLongValue || !handing) {
            BlankValue(value, close);
            return;
        }
        char* p = value;
        for (;; ++p) {
            while (kValueBytes.at[(unsigned char)*p] == kPlain)
                ++p;
            const unsigned char kind = kValueBytes.at[(unsigned char)*p];
            if (p == close || kind == kOther)
                break;
            if (kind == kLineFeed) {
                if (blanked.size() >= noteCap) {
                    notesFull = true;
                    return;
                }
                *p = ' ';
                blanked.push_back(uint32_t(p - text));
            } else if (kind == kTab) {
                *p = ' ';
                tabsBlanked = true;
            }
        }
        if (p != close) {
            BlankValue(p, close);
            return;
        }
        const auto name = AttributeName(tag + 1, value - 1);
        // Namespace declarations are expat's own, and never reach the handler.
        if (name.first == name.second || IsNamespaceDeclaration(name.first, name.second))
            return;
        const uint32_t through = (removed.empty() ? 0 : removed.back().through) + uint32_t(length);
        removed.push_back({uint32_t(value - text), uint32_t(length),
                           uint32_t(value - text) - (through - uint32_t(length)), through});
        handed.push_back({given, uint32_t(name.first - text), uint32_t(name.second - name.first),
                          uint32_t(value - text), uint32_t(length)});
        noted = true;
    }

    // Scans the window's first n bytes: the values of every start tag it holds whole are
    // blanked or taken out. Answers where the piece ends: after the last markup held whole (all
    // n bytes in the last piece, or once the scan no longer follows the markup).
    size_t ScanWindow(size_t n, bool last)
    {
        char* const end = text + n;
        if (docBase == 0 && !IsUtf8(text, end))
            following = false;
        // A window beyond what the notes' offsets reach goes to expat as it is.
        if (n > (size_t(1) << 30))
            following = false;
        if (!following)
            return n;
        // Four bytes a line: a value with a line every few bytes stays on expat's own road.
        noteCap = n / 8;
        notesFull = false;
        char* p = text + scanFrom;
        scanFrom = 0;
        while (p < end) {
            char* const open = static_cast<char*>(std::memchr(p, '<', size_t(end - p)));
            if (!open)
                return last ? n : size_t(p - text);
            const char* next = nullptr;
            if (StartsWith(open, end, "<!--")) {
                next = Find(open + 4, end, "-->");
                next = next ? next + 3 : nullptr;
            } else if (StartsWith(open, end, "<![CDATA[")) {
                next = Find(open + 9, end, "]]>");
                next = next ? next + 3 : nullptr;
            } else if (StartsWith(open, end, "<!")) {
                // A declaration: its quoted literals may hold '>'; a '[' opens a subset, which
                // the scan does not follow.
                for (const char* q = open + 2; q < end && !next; ++q) {
                    if (*q == '"' || *q == '\'') {
                        q = static_cast<const char*>(std::memchr(q + 1, *q, size_t(end - q - 1)));
                        if (!q)
                            break;
                    } else if (*q == '[') {
                        following = false;
                        return n;
                    } else if (*q == '>') {
                        next = q + 1;
                    }
                }
            } else if (StartsWith(open, end, "<?")) {
                next = Find(open + 2, end, "?>");
                next = next ? next + 2 : nullptr;
            } else if (StartsWith(open, end, "</")) {
                next = static_cast<const char*>(std::memchr(open, '>', size_t(end - open)));
                next = next ? next + 1 : nullptr;
            } else if (open + 1 < end) {
                // A start tag: found whole first, so that a tag cut by the window's end is
                // scanned once, from its start, in the next window.
                values.clear();
                for (char* q = open + 1; q < end && !next; ++q) {
                    while (!kTagBytes.at[(unsigned char)*q])  // the zero at the end stops it
                        ++q;
                    if (q == end)
                        break;
                    if (*q == '>') {
                        next = q + 1;
                    } else if (*q == '"' || *q == '\'') {
                        char* close =
                            static_cast<char*>(std::memchr(q + 1, *q, size_t(end - q - 1)));
                        if (!close)
                            break;
                        values.emplace_back(q + 1, close);
                        q = close;
                    }
                }
                if (next && !notesFull) {
                    const uint32_t given =
                        uint32_t(open - text) - (removed.empty() ? 0 : removed.back().through);
                    for (const auto& v : values) {
                        ScanValue(open, given, v.first, v.second);
                        if (notesFull)
                            break;
                    }
                }
            }
            if (!next)
                return last ? n : size_t(open - text);
            p = text + (next - text);
        }
        return n;
    }

    // ---- positions

    // The window offset of expat's byte index at, or -1 where it lies before the piece.
    int64_t WindowOffset(XML_Index at) const
    {
        const int64_t given = int64_t(at) - int64_t(givenBase);
        if (given < 0 || !text)
            return -1;
        // The values taken out before that place.
        const auto after =
            std::upper_bound(removed.begin(), removed.end(), uint64_t(given),
                             [](uint64_t g, const Removed& r) { return g < uint64_t(r.given); });
        return given + (after == removed.begin() ? 0 : int64_t(after[-1].through));
    }

    int LinesBefore(int64_t offset) const
    {
        return int(blankedBefore +
                   size_t(std::lower_bound(blanked.begin(), blanked.end(), uint64_t(offset)) -
                          blanked.begin()));
    }

    // The column at the window offset, counted in characters since the line break before it:
    // one the document has, or an LF made a space.
    int ColumnAt(int64_t offset)
    {
        const auto after = std::lower_bound(blanked.begin(), blanked.end(), uint64_t(offset));
        const int64_t lineFeed = after == blanked.begin() ? -1 : int64_t(after[-1]);
        int64_t stop = lineFeed + 1;
        int from = 0;
        if (toldAt >= stop && toldAt <= offset) {
            stop = toldAt;
            from = toldColumn;
        } else if (lineFeed < 0) {
            from = baseColumn;
        }
        int characters = 0;
        for (int64_t i = offset; --i >= stop;) {
            if (text[i] == '\n' || text[i] == '\r') {
                from = 0;
                break;
            }
            characters += (text[i] & 0xC0) != 0x80;
        }
        toldAt = offset;
        toldColumn = from + characters;
        return toldColumn;
    }

    // ---- parsing

    void Check(XML_Status status)
    {
        if (status != XML_STATUS_ERROR)
            return;
        if (failure)
            std::rethrow_exception(failure);
        // Expat's words, with a capital as a message of ours begins.
        std::string message = XML_ErrorString(XML_GetErrorCode(parser));
        if (!message.empty())
            message[0] = char(std::toupper(static_cast<unsigned char>(message[0])));
        throw Poco::XML::SAXParseException(message, {}, driver.systemId, driver.getLineNumber(),
                                           driver.getColumnNumber());
    }

    // Room in the window for size bytes in all, keeping what it holds.
    void Reserve(size_t size)
    {
        if (size <= capacity)
            return;
        const size_t grown = std::max(size, capacity + capacity / 2);
        std::unique_ptr<char[]> larger(new char[grown + 1]);
        if (used)
            std::memcpy(larger.get(), window.get(), used);
        window = std::move(larger);
        capacity = grown;
    }

    // Reads the document through read(buffer, size) → bytes read, window by window.
    template <typename Read> void Run(Read&& read, size_t expectedSize)
    {
        driver.content.setDocumentLocator(&driver);
        driver.content.startDocument();
        // One byte past the expected size, so that the read falling short makes the piece the
        // last.
        size_t readSize = expectedSize > 0 && expectedSize < kWindow ? expectedSize + 1 : kWindow;
        bool whole = false;  // the next piece is the rest of the document, in expat's buffer
        for (;;) {
            char* buffer = nullptr;
            if (whole) {
                // Read straight into expat's buffer behind the markup carried over, with room
                // for the zero that stops the value scan.
                buffer = static_cast<char*>(XML_GetBuffer(parser, int(used + readSize + 1)));
                if (!buffer)
                    throw std::bad_alloc();
                std::memcpy(buffer, window.get(), used);
                window.reset();  // the whole document is expat's now
                capacity = 0;
                text = buffer;
                handing = false;
            } else {
                Reserve(used + readSize);
                text = window.get();
            }
            const size_t got = read(text + used, readSize);
            const bool last = got < readSize;
            const size_t n = used + got;
            text[n] = 0;
            const size_t cut = ScanWindow(n, last);
            const size_t taken = removed.empty() ? 0 : removed.back().through;
            const size_t given = cut - taken;
            // Expat counts lines and columns through every byte of a piece that is not the
            // last: a document of known size whose first window would leave most of its bytes
            // to expat (tags of short values) is read whole, as one last piece. The window goes
            // in front of the rest as it is, its LFs made spaces and noted; no value leaves it.
            if (docBase == 0 && !whole && !last && following && given > cut / 2 &&
                expectedSize > n && expectedSize <= kWholeDocument) {
                removed.clear();
                handed.clear();
                used = n;
                scanFrom = cut;
                // Values without LFs and TABs gain nothing from the scan: expat takes them whole.
                following = following && (!blanked.empty() || tabsBlanked);
                whole = true;
                readSize = expectedSize - n + 1;
                continue;
            }
            pieceLength = cut;
            if (whole) {
                // What follows the cut of a stream longer than it said goes on in windows.
                used = 0;
                if (n > cut) {
                    Reserve(n - cut);
                    std::memcpy(window.get(), text + cut, n - cut);
                }
                Check(XML_ParseBuffer(parser, int(cut), last ? XML_TRUE : XML_FALSE));
            } else if (given > 0 || last) {
                // Expat parses only a buffer it gave, also for an empty document.
                buffer = static_cast<char*>(XML_GetBuffer(parser, int(std::max<size_t>(given, 1))));
                if (!buffer)
                    throw std::bad_alloc();
                // The piece without the values taken out; each of those ends with a NUL where
                // its closing quote was, once expat has the quote.
                size_t from = 0;
                char* out = buffer;
                for (const Removed& r : removed) {
                    std::memcpy(out, text + from, r.doc - from);
                    out += r.doc - from;
                    from = r.doc + r.length;
                }
                if (cut > from)
                    std::memcpy(out, text + from, cut - from);
                for (const Handed& h : handed)
                    text[h.value + h.valueLength] = 0;
                Check(XML_ParseBuffer(parser, int(given), last ? XML_TRUE : XML_FALSE));
            }
            if (last)
                break;
            // The next window starts at the cut, with the column there.
            baseColumn = ColumnAt(int64_t(cut));
            toldAt = -1;
            blankedBefore += blanked.size();
            blanked.clear();
            removed.clear();
            handed.clear();
            nextHanded = 0;
            used = n - cut;
            if (used && !whole)
                std::memmove(window.get(), window.get() + cut, used);
            docBase += cut;
            givenBase += given;
            if (whole) {
                whole = false;
                handing = true;
                readSize = kWindow;
            } else if (following) {
                // Markup that runs on past a whole window is read with ever larger ones.
                readSize = std::max(kWindow, std::min(used, kLargestRead));
            } else if (XML_GetCurrentByteIndex(parser) >= 0 &&
                       givenBase - uint64_t(XML_GetCurrentByteIndex(parser)) > readSize / 2) {
                // Expat scans a token still open at a piece's end again with the next piece.
                readSize = std::min(readSize * 2, kLargestRead);
            }
        }
        if (failure)
            std::rethrow_exception(failure);
        driver.content.endDocument();
    }
};

void SnXMLExpatDriver::Attributes::assign(const char** pairs)
{
    entries.clear();
    names.clear();
    size_t prefixed = 0;
    for (const char** p = pairs; *p; p += 2)
        prefixed += std::strchr(*p, kNameSeparator) != nullptr;
    // Two names for each prefixed attribute, made before any is pointed at.
    names.resize(2 * prefixed);
    size_t next = 0;
    for (const char** p = pairs; *p; p += 2) {
        if (!std::strchr(*p, kNameSeparator)) {
            entries.push_back({*p, *p, p[1]});
            continue;
        }
        Name a = SplitName(*p);
        names[next] = std::move(a.local);
        names[next + 1] = std::move(a.qname);
        entries.push_back({names[next].c_str(), names[next + 1].c_str(), p[1]});
        next += 2;
    }
}

int SnXMLExpatDriver::Attributes::getIndex(const char* qname) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (std::strcmp(entries[i].qname, qname) == 0)
            return int(i);
    return -1;
}

int SnXMLExpatDriver::Attributes::find(const char* qname, size_t length) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (std::strncmp(entries[i].qname, qname, length) == 0 && entries[i].qname[length] == 0)
            return int(i);
    return -1;
}

SnXMLExpatDriver::SnXMLExpatDriver(Handler& c, bool l) : content(c), lexical(l) { }

// Expat counts no line at an LF that was made a space or taken out with its value, nor the
// characters of a value taken out: the lines and columns are told as the document has them.
int SnXMLExpatDriver::getLineNumber() const
{
    if (!session)
        return 0;
    const int line = int(XML_GetCurrentLineNumber(session->parser));
    const XML_Index at = XML_GetCurrentByteIndex(session->parser);
    if (!session->noted && session->blankedBefore == 0 && session->blanked.empty())
        return line;
    const int64_t offset = at < 0 ? -1 : session->WindowOffset(at);
    if (offset < 0)
        return line + int(session->blankedBefore);
    return line + session->LinesBefore(offset);
}

int SnXMLExpatDriver::getColumnNumber() const
{
    if (!session)
        return 0;
    const int column = int(XML_GetCurrentColumnNumber(session->parser));
    const XML_Index at = XML_GetCurrentByteIndex(session->parser);
    if (!session->noted && session->blankedBefore == 0 && session->blanked.empty())
        return column;
    const int64_t offset = at < 0 ? -1 : session->WindowOffset(at);
    if (offset < 0 || uint64_t(offset) > session->pieceLength)
        return column;
    return session->ColumnAt(offset);
}

void SnXMLExpatDriver::parse(std::istream& in, size_t expectedSize)
{
    Session s(*this);
    s.Run(
        [&in](char* out, size_t size) {
            in.read(out, std::streamsize(size));
            return size_t(std::max<std::streamsize>(0, in.gcount()));
        },
        expectedSize);
}

void SnXMLExpatDriver::parse(const char* text, size_t length)
{
    Session s(*this);
    s.Run(
        [&text, &length](char* out, size_t size) {
            const size_t n = std::min(size, length);
            if (n)
                std::memcpy(out, text, n);
            text += n;
            length -= n;
            return n;
        },
        length);
}
