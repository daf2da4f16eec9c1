#pragma once
// SnXMLExpatDriver: runs expat over an XML document and hands its events to a SAX content
// handler (and, when given, a lexical handler for CDATA sections and comments).
//
// Input is fed in chunks that double in size as the document grows. Expat scans a token that
// is still open at the end of a chunk again with the next one, so fixed small chunks make one
// long attribute value cost time quadratic in its length; doubling chunks keep every document
// linear. Element and attribute names reach the handler split into namespace URI, local name
// and qualified name. External entities are never opened.

#include <cstddef>
#include <exception>
#include <istream>
#include <string>

#include <Poco/SAX/Locator.h>

namespace Poco::XML {
class ContentHandler;
class LexicalHandler;
}  // namespace Poco::XML

class SnXMLExpatDriver : public Poco::XML::Locator {
public:
    // The first chunk read from a stream, and the largest.
    static constexpr size_t kFirstChunk = 64 * 1024;
    static constexpr size_t kLargestChunk = 16 * 1024 * 1024;

    explicit SnXMLExpatDriver(Poco::XML::ContentHandler& content,
                              Poco::XML::LexicalHandler* lexical = nullptr);

    // The name errors and the locator give the document.
    void setSystemId(const std::string& id) { systemId = id; }

    // Reads the whole document. A syntax error throws Poco::XML::SAXParseException with expat's
    // message and position; an exception thrown by a handler stops the parse and is rethrown.
    void parse(std::istream& in);
    void parse(const char* text, size_t length);

    // Locator: the position of the event being handled.
    std::string getPublicId() const override { return {}; }
    std::string getSystemId() const override { return systemId; }
    int getLineNumber() const override;
    int getColumnNumber() const override;

private:
    struct Session;
    friend struct Session;

    Poco::XML::ContentHandler& content;
    Poco::XML::LexicalHandler* lexical;
    std::string systemId;
    Session* session = nullptr;  // the parse under way
};
