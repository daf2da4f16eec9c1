#include "io/SnXMLExpatDriver.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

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

}  // namespace

// One parse: the expat parser, and the first exception a handler threw.
struct SnXMLExpatDriver::Session {
    SnXMLExpatDriver& driver;
    XML_Parser parser;
    std::exception_ptr failure;
    Attributes attributes;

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

SnXMLExpatDriver::SnXMLExpatDriver(Handler& c, bool l) : content(c), lexical(l) { }

int SnXMLExpatDriver::getLineNumber() const
{
    return session ? int(XML_GetCurrentLineNumber(session->parser)) : 0;
}

int SnXMLExpatDriver::getColumnNumber() const
{
    return session ? int(XML_GetCurrentColumnNumber(session->parser)) : 0;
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
