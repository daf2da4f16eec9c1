#pragma once
// SnXMLExpatDriver: runs expat over an XML document and hands its events to a handler, in the
// roles of a SAX content handler and, when asked, a lexical handler (CDATA sections, comments).
//
// A document of known size is read into expat's buffer whole and parsed in one piece; others
// are fed in chunks small enough to stay in the cache. Expat scans a token that is still open at
// the end of a chunk again with the next one, so fixed chunks would make one long attribute
// value cost time quadratic in its length: the chunks double while such a token fills much of
// one, which keeps every document linear. In a document read whole, the LFs and TABs of
// attribute values are made the spaces expat would make of them before it parses, so that it
// takes such a value in one piece; lines and columns are still told as the document has them.
// Element names reach the handler split into namespace URI, local name and qualified name.
// Attributes reach it as expat's own strings, through a view that copies no value (but one that
// had blanks at its end): an attribute may hold megabytes. External entities are never opened.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <istream>
#include <string>
#include <vector>

#include <Poco/SAX/Locator.h>

class SnXMLExpatDriver : public Poco::XML::Locator {
public:
    // The attributes of one start tag, valid while the handler's startElement runs. Names and
    // values point into expat's own storage, except the qualified name of a prefixed attribute,
    // which is joined here, and a value whose ending blanks were moved out of it before the
    // parse, which is copied here with them.
    class Attributes {
    public:
        int getLength() const { return int(entries.size()); }
        const char* getLocalName(int i) const { return entries[size_t(i)].local; }
        const char* getQName(int i) const { return entries[size_t(i)].qname; }
        const char* getValue(int i) const { return entries[size_t(i)].value; }
        // The index of the attribute of that qualified name, or -1.
        int getIndex(const char* qname) const;

    private:
        friend class SnXMLExpatDriver;
        struct Entry {
            const char* local;
            const char* qname;
            const char* value;
        };
        // Takes expat's NUL-ended list of name and value pairs.
        void assign(const char** pairs);
        // Gives the attribute of that qualified name count spaces more at the end of its value.
        void appendSpaces(const std::string& qname, size_t count);

        std::vector<Entry> entries;
        std::vector<std::string> names;  // local and qualified names of prefixed attributes
        // Values given back their blanks, the first valuesUsed of them this tag's; a deque keeps
        // them in place as it grows.
        std::deque<std::string> values;
        size_t valuesUsed = 0;
    };

    // Spaces that ended an attribute value in the document, moved past its closing quote before
    // the parse: the tag's offset, the attribute's qualified name and how many.
    struct TrailingBlanks {
        uint32_t tag;
        std::string name;
        uint32_t spaces;
    };

    // The events of a document. The lexical ones reach it only when the driver is told so.
    class Handler {
    public:
        virtual ~Handler() = default;
        virtual void setDocumentLocator(const Poco::XML::Locator*) { }
        virtual void startDocument() { }
        virtual void endDocument() { }
        virtual void startElement(const std::string& uri, const std::string& localName,
                                  const std::string& qname, const Attributes& attributes) = 0;
        virtual void endElement(const std::string& uri, const std::string& localName,
                                const std::string& qname) = 0;
        virtual void characters(const char[], int /*start*/, int /*length*/) { }
        virtual void processingInstruction(const std::string&, const std::string&) { }
        virtual void startPrefixMapping(const std::string&, const std::string&) { }
        virtual void endPrefixMapping(const std::string&) { }
        virtual void skippedEntity(const std::string&) { }
        virtual void startCDATA() { }
        virtual void endCDATA() { }
        virtual void comment(const char[], int /*start*/, int /*length*/) { }
    };

    // The chunk read from a stream while tokens are short, and the largest.
    static constexpr size_t kFirstChunk = 1024 * 1024;
    static constexpr size_t kLargestChunk = 16 * 1024 * 1024;
    // A document of known size up to this is parsed in one final piece: expat counts lines and
    // columns through every byte of a piece that is not the last, and only on request in it.
    static constexpr size_t kWholeDocument = 64 * 1024 * 1024;

    // lexical: CDATA sections and comments are reported too.
    explicit SnXMLExpatDriver(Handler& handler, bool lexical = false);

    // The name errors and the locator give the document.
    void setSystemId(const std::string& id) { systemId = id; }

    // Reads the whole document. A syntax error throws Poco::XML::SAXParseException with expat's
    // message and position; an exception thrown by a handler stops the parse and is rethrown.
    // expectedSize: the bytes the stream is said to hold (0: unknown), a hint only.
    void parse(std::istream& in, size_t expectedSize = 0);
    void parse(const char* text, size_t length);

    // Locator: the position of the event being handled.
    std::string getPublicId() const override { return {}; }
    std::string getSystemId() const override { return systemId; }
    int getLineNumber() const override;
    int getColumnNumber() const override;

private:
    struct Session;
    friend struct Session;

    Handler& content;
    bool lexical;
    std::string systemId;
    Session* session = nullptr;  // the parse under way
};
