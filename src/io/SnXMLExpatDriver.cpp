#include "io/SnXMLExpatDriver.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <deque>
#include <new>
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

// Turns the LF (not of a CR LF) and TAB bytes of [value, end) into spaces, noting where the LFs
// were; false when the notes would pass their cap.
bool BlankValue(char* text, char* value, char* end, std::deque<uint32_t>& lines, size_t cap)
{
    for (char* p = value;
         p < end && (p = static_cast<char*>(std::memchr(p, '\n', size_t(end - p)))); ++p) {
        if (p[-1] == '\r')
            continue;
        if (lines.size() >= cap)
            return false;
        *p = ' ';
        lines.push_back(uint32_t(p - text));
    }
    for (char* p = value;
         p < end && (p = static_cast<char*>(std::memchr(p, '\t', size_t(end - p)))); ++p)
        *p = ' ';
    return true;
}

// The qualified name of the attribute whose value opens at quote inside the tag at start, or
// nothing where the bytes before it are not name = quote.
std::string AttributeName(const char* start, const char* quote)
{
    const char* p = quote;
    while (p > start && IsBlank(p[-1]))
        --p;
    if (p == start || p[-1] != '=')
        return {};
    --p;
    while (p > start && IsBlank(p[-1]))
        --p;
    const char* nameEnd = p;
    while (p > start && !IsBlank(p[-1]) && p[-1] != '"' && p[-1] != '\'')
        --p;
    if (p == start || p == nameEnd)
        return {};
    return std::string(p, nameEnd);
}

// Moves the closing quote of [value, close) before the spaces that end the value, noted in
// trailing for the tag at tag, so that expat sees a value without blanks at its end; false
// where that could change what expat makes of the tag.
bool TrimValue(char* text, char* tag, char* value, char* close, char* end,
               std::vector<SnXMLExpatDriver::TrailingBlanks>& trailing)
{
    // Short values gain little, and keep the notes few.
    constexpr size_t kShortest = 64;
    if (size_t(close - value) < kShortest || close[-1] != ' ' || close + 1 == end ||
        !(IsBlank(close[1]) || close[1] == '>' || close[1] == '/') ||
        std::memchr(value, '\r', size_t(close - value)) ||
        std::memchr(value, '&', size_t(close - value)))
        return false;
    std::string name = AttributeName(tag + 1, value - 1);
    // Namespace declarations never reach the handler, so nothing could give their blanks back.
    if (name.empty() || name == "xmlns" || name.compare(0, 6, "xmlns:") == 0)
        return false;
    char* spaces = close;
    while (spaces > value && spaces[-1] == ' ')
        --spaces;
    const char quote = *close;
    std::memset(spaces + 1, ' ', size_t(close - spaces));
    *spaces = quote;
    trailing.push_back({uint32_t(tag - text), std::move(name), uint32_t(close - spaces)});
    return true;
}

// Expat reports every LF and TAB of an attribute value as a space, but reads a value holding
// one, or blanks at its end, token by token, a call per blank and per line; in place of it the
// same spaces are written into the document before the parse, and blanks that end a long value
// are moved past its closing quote (given back to the value when its tag is reported), so that
// expat takes each such value whole. The places of the LFs are kept in lines, for the lines and
// columns of events and errors. Markup the scan does not follow (an internal DTD subset, an
// unfinished construct) ends it; so does an encoding other than UTF-8. Only values of start tags
// are touched: comments, CDATA sections, processing instructions and text keep their bytes.
void BlankAttributeLines(char* text, size_t length, std::deque<uint32_t>& lines,
                         std::vector<SnXMLExpatDriver::TrailingBlanks>& trailing)
{
    char* const end = text + length;
    if (!IsUtf8(text, end))
        return;
    // Four bytes a line: a value with a line every few bytes stays on expat's own road.
    const size_t cap = length / 8;
    char* p = text;
    while (p < end && (p = static_cast<char*>(std::memchr(p, '<', size_t(end - p))))) {
        const char* next = nullptr;
        if (StartsWith(p, end, "<!--")) {
            next = Find(p + 4, end, "-->");
            next = next ? next + 3 : nullptr;
        } else if (StartsWith(p, end, "<![CDATA[")) {
            next = Find(p + 9, end, "]]>");
            next = next ? next + 3 : nullptr;
        } else if (StartsWith(p, end, "<!")) {
            // A declaration: its quoted literals may hold '>'; a '[' opens a subset, not followed.
            for (const char* q = p + 2; q < end && !next; ++q) {
                if (*q == '"' || *q == '\'') {
                    q = static_cast<const char*>(std::memchr(q + 1, *q, size_t(end - q - 1)));
                    if (!q)
                        return;
                } else if (*q == '[') {
                    return;
                } else if (*q == '>') {
                    next = q + 1;
                }
            }
        } else if (StartsWith(p, end, "<?")) {
            next = Find(p + 2, end, "?>");
            next = next ? next + 2 : nullptr;
        } else if (StartsWith(p, end, "</")) {
            next = static_cast<const char*>(std::memchr(p, '>', size_t(end - p)));
            next = next ? next + 1 : nullptr;
        } else {
            for (char* q = p + 1; q < end && !next; ++q) {
                if (*q == '>') {
                    next = q + 1;
                } else if (*q == '"' || *q == '\'') {
                    char* close = static_cast<char*>(std::memchr(q + 1, *q, size_t(end - q - 1)));
                    if (!close || !BlankValue(text, q + 1, close, lines, cap))
                        return;
                    TrimValue(text, p, q + 1, close, end, trailing);
                    q = close;
                }
            }
        }
        if (!next)
            return;
        p = text + (next - text);
    }
}

}  // namespace

// One parse: the expat parser, and the first exception a handler threw.
struct SnXMLExpatDriver::Session {
    SnXMLExpatDriver& driver;
    XML_Parser parser;
    std::exception_ptr failure;
    Attributes attributes;
    // A document parsed in one piece, and where LFs of its attribute values became spaces.
    const char* text = nullptr;
    std::deque<uint32_t> blankedLines;     // grows without copying what it holds
    std::vector<TrailingBlanks> trailing;  // in the order of their tags
    size_t nextTrailing = 0;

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
            if (s.nextTrailing < s.trailing.size())
                s.GiveBackTrailing();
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

    // Parses one piece of text, or the bytes just read into expat's buffer; a failure throws.
    void Feed(const char* bytes, size_t length, bool last)
    {
        Check(XML_Parse(parser, bytes, int(length), last ? XML_TRUE : XML_FALSE));
    }
    void FeedBuffer(size_t length, bool last)
    {
        Check(XML_ParseBuffer(parser, int(length), last ? XML_TRUE : XML_FALSE));
    }
    // The blanks moved out of the values of the tag being reported.
    void GiveBackTrailing()
    {
        const XML_Index at = XML_GetCurrentByteIndex(parser);
        while (nextTrailing < trailing.size() && XML_Index(trailing[nextTrailing].tag) < at)
            ++nextTrailing;
        for (; nextTrailing < trailing.size() && XML_Index(trailing[nextTrailing].tag) == at;
             ++nextTrailing)
            attributes.appendSpaces(trailing[nextTrailing].name, trailing[nextTrailing].spaces);
    }

    // The whole document, just read into expat's buffer.
    void FeedWhole(char* buffer, size_t length)
    {
        text = buffer;
        BlankAttributeLines(buffer, length, blankedLines, trailing);
        FeedBuffer(length, true);
    }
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

    // The size of the chunk after one of size, with fed bytes parsed so far. The chunks grow
    // only while the text since the last event (a token still open, which the next chunk scans
    // again) fills more than half of one; short tokens keep them small enough for the cache.
    size_t NextChunk(size_t size, size_t fed) const
    {
        const XML_Index at = XML_GetCurrentByteIndex(parser);
        if (at < 0 || fed - size_t(at) > size / 2)
            return std::min(size * 2, kLargestChunk);
        return size;
    }

    void Begin()
    {
        driver.content.setDocumentLocator(&driver);
        driver.content.startDocument();
    }
    void End()
    {
        if (failure)
            std::rethrow_exception(failure);
        driver.content.endDocument();
    }
};

void SnXMLExpatDriver::Attributes::assign(const char** pairs)
{
    entries.clear();
    names.clear();
    valuesUsed = 0;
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

void SnXMLExpatDriver::Attributes::appendSpaces(const std::string& qname, size_t count)
{
    const int i = getIndex(qname.c_str());
    if (i < 0)
        return;
    // The strings are kept from tag to tag, so that their storage is taken once.
    if (valuesUsed == values.size())
        values.emplace_back();
    std::string& value = values[valuesUsed++];
    value.assign(entries[size_t(i)].value).append(count, ' ');
    entries[size_t(i)].value = value.c_str();
}

int SnXMLExpatDriver::Attributes::getIndex(const char* qname) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (std::strcmp(entries[i].qname, qname) == 0)
            return int(i);
    return -1;
}

SnXMLExpatDriver::SnXMLExpatDriver(Handler& c, bool l) : content(c), lexical(l) { }

// Expat counts no line at an LF that was made a space: the lines and columns are told as the
// document has them.
int SnXMLExpatDriver::getLineNumber() const
{
    if (!session)
        return 0;
    const int line = int(XML_GetCurrentLineNumber(session->parser));
    const std::deque<uint32_t>& blanked = session->blankedLines;
    const XML_Index at = XML_GetCurrentByteIndex(session->parser);
    if (blanked.empty() || at <= 0)
        return line;
    return line +
        int(std::lower_bound(blanked.begin(), blanked.end(), uint64_t(at)) - blanked.begin());
}

int SnXMLExpatDriver::getColumnNumber() const
{
    if (!session)
        return 0;
    const int column = int(XML_GetCurrentColumnNumber(session->parser));
    const std::deque<uint32_t>& blanked = session->blankedLines;
    const XML_Index at = XML_GetCurrentByteIndex(session->parser);
    if (blanked.empty() || at <= 0)
        return column;
    const auto after = std::lower_bound(blanked.begin(), blanked.end(), uint64_t(at));
    if (after == blanked.begin())
        return column;
    // The characters since that LF, unless a line break that expat saw comes after it.
    const char* lineStart = session->text + after[-1];
    int characters = 0;
    for (const char* p = session->text + at; --p > lineStart;) {
        if (*p == '\n' || *p == '\r')
            return column;
        characters += (*p & 0xC0) != 0x80;
    }
    return characters;
}

void SnXMLExpatDriver::parse(std::istream& in, size_t expectedSize)
{
    Session s(*this);
    s.Begin();
    // One byte past the expected size, so that the read falling short makes the piece the last.
    size_t size =
        expectedSize > 0 && expectedSize < kWholeDocument ? expectedSize + 1 : kFirstChunk;
    size_t fed = 0;
    for (;;) {
        // Read straight into expat's own buffer: no copy of ours in between.
        auto* buffer = static_cast<char*>(XML_GetBuffer(s.parser, int(size)));
        if (!buffer)
            throw std::bad_alloc();
        in.read(buffer, std::streamsize(size));
        const auto got = size_t(std::max<std::streamsize>(0, in.gcount()));
        const bool last = got < size;
        if (last && fed == 0)
            s.FeedWhole(buffer, got);
        else
            s.FeedBuffer(got, last);
        if (last)
            break;
        fed += got;
        size = s.NextChunk(size, fed);
    }
    s.End();
}

void SnXMLExpatDriver::parse(const char* text, size_t length)
{
    Session s(*this);
    s.Begin();
    if (length > 0 && length <= kWholeDocument) {
        auto* buffer = static_cast<char*>(XML_GetBuffer(s.parser, int(length)));
        if (!buffer)
            throw std::bad_alloc();
        std::memcpy(buffer, text, length);
        s.FeedWhole(buffer, length);
        s.End();
        return;
    }
    // Expat copies what it is given into its buffer: a large text goes in chunks, as a stream
    // is read, so that buffer stays small.
    size_t size = length <= kWholeDocument ? std::max(length, size_t(1)) : kFirstChunk;
    size_t fed = 0;
    do {
        const size_t piece = std::min(length, size);
        s.Feed(text, piece, piece == length);
        text += piece;
        length -= piece;
        fed += piece;
        size = s.NextChunk(size, fed);
    } while (length > 0);
    s.End();
}
