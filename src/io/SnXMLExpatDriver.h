#pragma once
// SnXMLExpatDriver: runs expat over an XML document and hands its events to a handler, in the
// roles of a SAX content handler and, when asked, a lexical handler (CDATA sections, comments).
//
// The document is read in windows of a few megabytes, so that no more of it than that is held
// at a time. Each window is parsed up to the end of the last markup it holds whole; the markup
// cut by its end moves to the front of the next window. Before expat sees a window, the LFs and
// TABs of its attribute values are made the spaces expat would make of them, and a long value of
// plain characters (printable ASCII, no reference) is taken out of its tag and handed to the
// handler from the window: expat would otherwise scan it three times over and copy it, where it
// now parses the tag with an empty value. Lines and columns are still told as the document has
// them. A document of known size up to 64 MB whose first window is mostly tags of short values
// is read whole, as one last piece, since expat counts lines through every byte of a piece that
// is not the last.
// Markup the scan does not follow (an internal DTD subset, an encoding other than UTF-8)
// leaves the rest of the document to expat as it is, in windows that grow while a token stays
// open across them, so that one long token keeps the read linear.
// Element names reach the handler split into namespace URI, local name and qualified name.
// Attributes reach it as expat's own strings or the window's, through a view that copies no
// value: an attribute may hold megabytes. External entities are never opened.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <istream>
#include <string>
#include <vector>

#include <Poco/SAX/Locator.h>

class SnXMLExpatDriver : public Poco::XML::Locator {
public:
    // The attributes of one start tag, valid while the handler's startElement runs. Names and
    // values point into expat's own storage or into the window, except the qualified name of a
    // prefixed attribute, which is joined here.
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
        // The index of the attribute whose qualified name is the length bytes at qname, or -1.
        int find(const char* qname, size_t length) const;

        std::vector<Entry> entries;
        std::vector<std::string> names;  // local and qualified names of prefixed attributes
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

    // The bytes read at a time while the markup carried from one window to the next is shorter;
    // a window holding one token that runs on grows up to the largest read.
    static constexpr size_t kWindow = 2 * 1024 * 1024;
    static constexpr size_t kLargestRead = 64 * 1024 * 1024;
    // Attribute values of at least this many bytes are handed over from the window.
    static constexpr size_t kLongValue = 32;
    // A document of known size up to this whose first window holds mostly tags of short values
    // is read whole, as one last piece: expat counts lines and columns through every byte of a
    // piece that is not the last.
    static constexpr size_t kWholeDocument = 64 * 1024 * 1024;

    // lexical: CDATA sections and comments are reported too.
    explicit SnXMLExpatDriver(Handler& handler, bool lexical = false);

    // The name errors and the locator give the document.
    void setSystemId(const std::string& id) { systemId = id; }

    // Reads the whole document. A syntax error throws Poco::XML::SAXParseException with expat's
    // message and position; an exception thrown by a handler stops the parse and is rethrown.
    // expectedSize: the bytes the stream is said to hold (0: unknown), a hint only: a document
    // smaller than a window is then read in one piece.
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
