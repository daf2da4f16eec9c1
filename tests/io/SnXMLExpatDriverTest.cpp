// The expat driver under the X3D reader: events with split names, CDATA, a value far longer
// than a window read whole and in few reads, the values, text and places of every event as expat
// alone makes them with markup cut at a window's end, syntax errors with their place, handler
// exceptions, and external entities that are never opened.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <expat.h>

#include <Poco/SAX/Locator.h>
#include <Poco/SAX/SAXException.h>

#include "io/SnXMLExpatDriver.h"
#include "support/ProcessTempDir.h"

namespace {

// Writes each event as one word; attribute values longer than 16 bytes by their length.
class Recorder : public SnXMLExpatDriver::Handler {
public:
    void startElement(const std::string& uri, const std::string& local, const std::string& qname,
                      const SnXMLExpatDriver::Attributes& attributes) override
    {
        log << "<" << local << "|" << uri << "|" << qname;
        for (int i = 0; i < attributes.getLength(); ++i) {
            const std::string v = attributes.getValue(i);
            log << " " << attributes.getLocalName(i) << "=";
            if (v.size() > 16)
                log << v.size() << "bytes";
            else
                log << v;
        }
        log << ">";
        if (local == "throw")
            throw std::runtime_error("handler failed");
    }
    void endElement(const std::string&, const std::string& local, const std::string&) override
    {
        log << "</" << local << ">";
    }
    void characters(const char ch[], int start, int length) override
    {
        text.append(ch + start, size_t(length));
        if (!quiet)
            log << "[" << std::string(ch + start, size_t(length)) << "]";
    }
    void startCDATA() override { log << "{"; }
    void endCDATA() override { log << "}"; }
    void comment(const char[], int, int) override { log << "(comment)"; }

    std::ostringstream log;
    std::string text;
    bool quiet = false;  // text goes only to `text`
};

std::string Events(const std::string& xml)
{
    Recorder r;
    SnXMLExpatDriver driver(r, true);
    std::istringstream in(xml);
    driver.parse(in);
    return r.log.str();
}

}  // namespace

TEST(SnXMLExpatDriver, EventsCarryLocalAndQualifiedNamesCdataAndComments)
{
    EXPECT_EQ(
        Events("<X3D a='1'><Scene/><!-- c --><Script><![CDATA[x<y]]></Script></X3D>"),
        "<X3D||X3D a=1><Scene||Scene></Scene>(comment)<Script||Script>{[x<y]}</Script></X3D>");
    EXPECT_EQ(Events("<x:X3D xmlns:x='urn:x' x:b='2'><x:Group/></x:X3D>"),
              "<X3D|urn:x|x:X3D b=2><Group|urn:x|x:Group></Group></X3D>");
}

TEST(SnXMLExpatDriver, AValueLongerThanSeveralWindowsArrivesWhole)
{
    // Spans the first window and several doublings after it.
    const size_t n = 5 * SnXMLExpatDriver::kWindow + 7;
    std::string value(n, '1');
    for (size_t i = 1; i < n; i += 2)
        value[i] = ' ';
    const std::string xml = "<Coordinate point='" + value + "'>" + value + "</Coordinate>";
    for (const bool stream : {true, false}) {
        SCOPED_TRACE(stream ? "stream" : "memory");
        Recorder r;
        r.quiet = true;
        SnXMLExpatDriver driver(r);
        std::istringstream in(xml);
        if (stream)
            driver.parse(in);
        else
            driver.parse(xml.data(), xml.size());
        EXPECT_EQ(r.log.str(),
                  "<Coordinate||Coordinate point=" + std::to_string(n) + "bytes></Coordinate>");
        EXPECT_EQ(r.text, value);
    }
}

// A stream that records the size of every read the driver asks of it.
class CountingBuf : public std::stringbuf {
public:
    explicit CountingBuf(const std::string& text) : std::stringbuf(text) { }
    std::vector<std::streamsize> asked;

protected:
    std::streamsize xsgetn(char* out, std::streamsize n) override
    {
        asked.push_back(n);
        return std::stringbuf::xsgetn(out, n);
    }
};

TEST(SnXMLExpatDriver, WindowsGrowOnlyWhileATokenStaysOpenAcrossThem)
{
    const size_t big = 6 * SnXMLExpatDriver::kWindow;
    std::string shortTags;
    while (shortTags.size() < big)
        shortTags += "<Coordinate point='1 2 3'/>\n";
    struct Case {
        const char* name;
        std::string xml;
        size_t maxReads;     // a long value is read in few, ever larger windows
        size_t largestRead;  // short tokens keep the windows small
    } cases[] = {
        {"one long value", "<X3D a='" + std::string(big, '1') + "'/>", 4, 0},
        // The same left to expat as it is, past an internal subset the scan does not follow.
        {"one long value, not followed",
         "<!DOCTYPE X3D [<!ENTITY e 'x'>]><X3D a='" + std::string(big, '1') + "'/>", 4, 0},
        {"short tags", "<X3D>" + shortTags + "</X3D>", 0, SnXMLExpatDriver::kWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        r.quiet = true;
        SnXMLExpatDriver driver(r);
        CountingBuf buf(c.xml);
        std::istream in(&buf);
        driver.parse(in);
        ASSERT_FALSE(buf.asked.empty());
        if (c.maxReads) {
            EXPECT_LE(buf.asked.size(), c.maxReads);
            EXPECT_EQ(r.log.str(), "<X3D||X3D a=" + std::to_string(big) + "bytes></X3D>");
        }
        if (c.largestRead) {
            EXPECT_EQ(size_t(*std::max_element(buf.asked.begin(), buf.asked.end())), c.largestRead);
        }
    }
}

TEST(SnXMLExpatDriver, ADocumentSmallerThanAWindowIsOneReadAndAWrongSizeLosesNothing)
{
    // One document within a window, one over three; each with an error on its last line, whose
    // place comes out the same however the document was cut into pieces.
    for (const size_t size : {SnXMLExpatDriver::kWindow / 3, 3 * SnXMLExpatDriver::kWindow}) {
        SCOPED_TRACE(size);
        const bool small = size < SnXMLExpatDriver::kWindow;
        std::string xml = "<X3D>\n";
        int lines = 1;
        while (xml.size() < size) {
            xml += "<Coordinate point='1 2 3 4 5 6 7'/>\n";
            ++lines;
        }
        const std::string good = xml + "</X3D>";
        const std::string bad = xml + "  <Scene></X3D>";
        struct Case {
            const char* name;
            size_t expected;  // the size the stream is said to hold
            size_t reads;     // 0: more than one
        } cases[] = {
            // A larger one, of short values, is read whole after its first window.
            {"exact", good.size(), small ? 1u : 2u},
            {"unknown", 0, small ? 1u : 0u},
            {"too small (a packed stream's)", good.size() / 3, 0},
            {"too large", good.size() * 2, small ? 1u : 2u},
        };
        Recorder reference;
        reference.quiet = true;
        {
            SnXMLExpatDriver driver(reference);
            driver.parse(good.data(), good.size());
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Recorder r;
            r.quiet = true;
            SnXMLExpatDriver driver(r);
            CountingBuf buf(good);
            std::istream in(&buf);
            driver.parse(in, c.expected);
            EXPECT_EQ(r.log.str(), reference.log.str());
            EXPECT_EQ(r.text, reference.text);
            if (c.reads) {
                EXPECT_EQ(buf.asked.size(), c.reads);
            } else {
                EXPECT_GT(buf.asked.size(), 1u);
            }

            Recorder failing;
            failing.quiet = true;
            SnXMLExpatDriver failingDriver(failing);
            CountingBuf badBuf(bad);
            std::istream badIn(&badBuf);
            try {
                failingDriver.parse(badIn, c.expected ? bad.size() - good.size() + c.expected : 0);
                ADD_FAILURE() << "no error";
            } catch (const Poco::XML::SAXParseException& e) {
                EXPECT_EQ(e.message().rfind("Mismatched tag", 0), 0u) << e.message();
                EXPECT_EQ(e.getLineNumber(), lines + 1);
                EXPECT_EQ(e.getColumnNumber(), 11);
            }
        }
    }
}

namespace {

// Writes every event with the place the locator gives for it, values and text whole.
class PlaceRecorder : public SnXMLExpatDriver::Handler {
public:
    void setDocumentLocator(const Poco::XML::Locator* l) override { locator = l; }
    void startElement(const std::string& uri, const std::string&, const std::string& qname,
                      const SnXMLExpatDriver::Attributes& attributes) override
    {
        place() << "<" << qname << "|" << uri;
        for (int i = 0; i < attributes.getLength(); ++i)
            log << " " << attributes.getQName(i) << "=[" << attributes.getValue(i) << "]";
        log << ">";
    }
    void endElement(const std::string&, const std::string&, const std::string& qname) override
    {
        place() << "</" << qname << ">";
    }
    // Text cut where a piece of the input ends comes in several calls: one event, at the first.
    void characters(const char ch[], int start, int length) override
    {
        if (text.empty())
            textPlace = where();
        text.append(ch + start, size_t(length));
    }
    void comment(const char ch[], int start, int length) override
    {
        place() << "(" << std::string(ch + start, size_t(length)) << ")";
    }
    void startCDATA() override { place() << "{"; }
    void endCDATA() override { place() << "}"; }
    void endDocument() override { place(); }

    // The text still pending, before an error that ends the parse.
    void flush()
    {
        if (!text.empty())
            log << " " << textPlace << " [" << text << "]";
        text.clear();
    }

    std::ostringstream log;

private:
    std::string where() const
    {
        return std::to_string(locator->getLineNumber()) + ":" +
            std::to_string(locator->getColumnNumber());
    }
    std::ostream& place()
    {
        if (!text.empty())
            log << " " << textPlace << " [" << text << "]";
        text.clear();
        return log << " " << where() << " ";
    }
    const Poco::XML::Locator* locator = nullptr;
    std::string text, textPlace;
};

// Expat alone over the whole document, logging as PlaceRecorder does: what the driver's scan
// and windows must not change.
class ExpatAlone {
public:
    explicit ExpatAlone(const std::string& xml) : parser(XML_ParserCreateNS(nullptr, '\t'))
    {
        XML_SetReturnNSTriplet(parser, 1);
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &ExpatAlone::Start, &ExpatAlone::End);
        XML_SetCharacterDataHandler(parser, &ExpatAlone::Text);
        XML_SetCommentHandler(parser, &ExpatAlone::Comment);
        XML_SetCdataSectionHandler(parser, &ExpatAlone::StartCData, &ExpatAlone::EndCData);
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
        if (XML_Parse(parser, xml.data(), int(xml.size()), XML_TRUE) == XML_STATUS_ERROR) {
            std::string message = XML_ErrorString(XML_GetErrorCode(parser));
            message[0] = char(std::toupper((unsigned char)message[0]));
            if (!text.empty())
                log << " " << textPlace << " [" << text << "]";
            log << " error " << message.substr(0, message.find(" in ")) << " " << where();
        } else {
            place();
        }
        XML_ParserFree(parser);
    }
    std::ostringstream log;

private:
    // "uri\tlocal\tprefix" as prefix:local and the uri.
    static std::string QName(const char* reported, std::string* uri = nullptr)
    {
        std::vector<std::string> parts(1);
        for (const char* p = reported; *p; ++p) {
            if (*p == '\t')
                parts.emplace_back();
            else
                parts.back() += *p;
        }
        if (uri)
            *uri = parts.size() > 1 ? parts[0] : "";
        if (parts.size() == 3)
            return parts[2] + ":" + parts[1];
        return parts.back();
    }
    static void XMLCALL Start(void* data, const char* name, const char** atts)
    {
        auto* self = static_cast<ExpatAlone*>(data);
        std::string uri;
        const std::string qname = QName(name, &uri);
        self->place() << "<" << qname << "|" << uri;
        for (const char** a = atts; *a; a += 2)
            self->log << " " << QName(a[0]) << "=[" << a[1] << "]";
        self->log << ">";
    }
    static void XMLCALL End(void* data, const char* name)
    {
        auto* self = static_cast<ExpatAlone*>(data);
        self->place() << "</" << QName(name) << ">";
    }
    static void XMLCALL Text(void* data, const char* text, int length)
    {
        auto* self = static_cast<ExpatAlone*>(data);
        if (self->text.empty())
            self->textPlace = self->where();
        self->text.append(text, size_t(length));
    }
    static void XMLCALL Comment(void* data, const char* text)
    {
        static_cast<ExpatAlone*>(data)->place() << "(" << text << ")";
    }
    static void XMLCALL StartCData(void* data) { static_cast<ExpatAlone*>(data)->place() << "{"; }
    static void XMLCALL EndCData(void* data) { static_cast<ExpatAlone*>(data)->place() << "}"; }

    std::string where() const
    {
        return std::to_string(XML_GetCurrentLineNumber(parser)) + ":" +
            std::to_string(XML_GetCurrentColumnNumber(parser));
    }
    std::ostream& place()
    {
        if (!text.empty())
            log << " " << textPlace << " [" << text << "]";
        text.clear();
        return log << " " << where() << " ";
    }
    XML_Parser parser;
    std::string text, textPlace;
};

// The events of xml and the error that ends them: read from a stream of that size, from memory,
// or from a stream said to hold a byte, which is then read in a piece of two bytes and windows
// after it.
std::string PlacedEvents(const std::string& xml, const char* road)
{
    PlaceRecorder r;
    SnXMLExpatDriver driver(r, true);
    std::istringstream in(xml);
    try {
        if (std::strcmp(road, "memory") == 0)
            driver.parse(xml.data(), xml.size());
        else
            driver.parse(in, std::strcmp(road, "whole") == 0 ? xml.size() : 1);
    } catch (const Poco::XML::SAXParseException& e) {
        r.flush();
        r.log << " error " << e.message().substr(0, e.message().find(" in ")) << " "
              << e.getLineNumber() << ":" << e.getColumnNumber();
    }
    return r.log.str();
}

void ExpectEventsAsExpatAlone(const std::string& xml)
{
    const std::string alone = ExpatAlone(xml).log.str();
    for (const char* road : {"whole", "memory", "pieces"}) {
        SCOPED_TRACE(road);
        const std::string events = PlacedEvents(xml, road);
        if (events != alone) {
            // The first difference, not megabytes of log.
            const size_t at = size_t(
                std::mismatch(events.begin(), events.end(), alone.begin(), alone.end()).first -
                events.begin());
            const size_t from = at > 200 ? at - 200 : 0;
            ADD_FAILURE() << "at " << at << ":\n"
                          << events.substr(from, 400) << "\nexpat alone:\n"
                          << alone.substr(from, 400);
        }
    }
}

}  // namespace

TEST(SnXMLExpatDriver, BlanksOfValuesComeOutAsExpatMakesThem)
{
    // The LFs and TABs of attribute values are made spaces and long plain values taken out of
    // their tags before expat parses them. Values, text and the place of every event and error
    // are those of expat alone.
    std::string longValue = "1 2 3 4 5 6 7 8 9 10";
    while (longValue.size() < 100)
        longValue += " " + longValue;
    const std::string cases[] = {
        "<a v='1\n2\t3\n\n4'>\n<b w='x'/>\n</a>",
        "<a v='" + longValue + "\n\t'>\n<b v='" + longValue + " \n'/><c v='" + longValue +
            "\n'/></a>",
        // A long value taken out where the tag would read otherwise: no blank after it, a CR, a
        // reference, a namespace declaration (whose value never reaches the handler), a prefix.
        "<a v='" + longValue + "\n'w='1'/>",
        "<a v='" + longValue + "\r\n' w='" + longValue + "&#10;\n'/>",
        "<p:a xmlns:p='urn:" + longValue + "\n' p:v='" + longValue + "\n' v='" + longValue +
            "\n'/>",
        "<a v='" + longValue + "\n' v='2'/>",
        "<a v='" + longValue + "\n'/x>",
        "<a v='" + longValue + "\"it\"s\n'><b v=\"" + longValue + "'\n\"/>\n<c/></a>",
        // A long value whose bytes expat would refuse or change stays in its tag.
        "<a v='" + longValue + "\x01'/>",
        "<a v='" + longValue + "\xff'/>",
        "<a v='" + longValue + "\xc3\xa9\n1'>\n<b/></a>",
        // Columns after values taken out on the same line, and on lines that began in one.
        "<a v='" + longValue + "' w='" + longValue + "'><b/><c v='1\n" + longValue +
            "'/><d/>\n<e/></a>",
        // CR LF and lone CR are expat's own.
        "<a v='1\r\n2\r3'>\r\n<b/>\r</a>",
        // Quotes, LFs and TABs outside start tags keep their bytes.
        "<a>it's\n\t'<!-- '\n' --><![CDATA['\n\t']]><?p '\n'?><b v='\n1'/></a>",
        "<!DOCTYPE a PUBLIC 'x>\n' \"y\">\n<a v='1\n2'>\n<b/></a>",
        // An internal subset, or an encoding other than UTF-8, stops the blanking.
        "<!DOCTYPE a [<!ENTITY e 'x\ny'>]><a v='&e;\n1'>\n<b/></a>",
        "<!DOCTYPE a [<!ATTLIST a v NMTOKENS #IMPLIED>]><a v='" + longValue + "\n'/>",
        "<?xml version='1.0' encoding='ISO-8859-1'?><a v='1\n\xa9'><b/>\n</a>",
        // Columns count characters, not bytes.
        "<?xml version='1.0' encoding='utf-8'?><a v='\xc3\xa9\n\xe4\xb8\xad'><b/>\n</a>",
        // Errors inside a value, after one, and at the end of a cut document.
        "<a v='1\n2\n3<'/>",
        "<a v='1\n2'\n\n<b/></a>",
        "<a v='1\n2'><b w='3\n4",
        "<a v='" + longValue + "\n'>\n<b/>\n</c>",
        "<a v='" + longValue + "'><b w='" + longValue,
        "",
    };
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml);
        ExpectEventsAsExpatAlone(xml);
    }
}

TEST(SnXMLExpatDriver, MarkupCutByAWindowsEndReadsAsExpatAloneReadsIt)
{
    // Each piece of markup starts just before the first window's end, after a window of values
    // with LFs (taken out, or left in their tags by a reference), and is followed by more lines
    // and an error, so that the places past the window count what came before.
    std::string longValue = "0.5 1.5 2.5\n3.5 4.5 5.5\n";
    while (longValue.size() < 200)
        longValue += longValue;
    const std::string pieces[] = {
        "<b v='" + longValue + "' w='" + longValue + "'/>",
        "<b w='1\n2' v='" + longValue + "&#10;" + longValue + "'/>",
        "<b\nv\n=\n'" + longValue + "'\n/>",
        "<!-- a comment '\n' -->",
        "<![CDATA[ some <text> '\n' ]]>",
        "<?target '\n' ?>",
        "</a><a v='" + longValue + "'>",
        "text &amp; more\r\ntext",
    };
    for (size_t i = 0; i < sizeof pieces / sizeof pieces[0]; ++i) {
        const std::string& piece = pieces[i];
        const std::string line =
            i % 2 ? "<c v='" + longValue + "&#10;'/>\n" : "<c v='" + longValue + "'/>\n";
        std::string head = "<?xml version='1.0' encoding='UTF-8'?>\n<a>\n";
        while (head.size() < SnXMLExpatDriver::kWindow - 2 * line.size() - 1000)
            head += line;
        for (const size_t before : {size_t(1), piece.size() / 2}) {
            SCOPED_TRACE(piece.substr(0, 24) + " at " + std::to_string(before));
            // Padding on the line of the piece, so that its column counts it.
            const size_t start = SnXMLExpatDriver::kWindow - before;
            std::string xml = head + std::string(start - head.size() - 1, ' ') + "\n";
            xml += piece + "<d/>\n<e v='" + longValue + "'/><f/>\n";
            for (int k = 0; k < 100; ++k)
                xml += line;
            xml += "<g v='" + longValue + "'></a>";
            ExpectEventsAsExpatAlone(xml);
        }
    }
}

TEST(SnXMLExpatDriver, ErrorsSayExpatsWordsWithTheirPlace)
{
    struct Case {
        const char* xml;
        const char* message;
        int line;
    } cases[] = {
        {"<X3D>\n<Scene>\n", "No element found", 3},
        {"<X3D>\n<Scene></X3D>", "Mismatched tag", 2},
        {"<X3D a='1' a='2'/>", "Duplicate attribute", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        Recorder r;
        SnXMLExpatDriver driver(r);
        driver.setSystemId("world.x3d");
        try {
            driver.parse(c.xml, std::strlen(c.xml));
            ADD_FAILURE() << "no error";
        } catch (const Poco::XML::SAXParseException& e) {
            EXPECT_EQ(e.message().rfind(c.message, 0), 0u) << e.message();
            EXPECT_EQ(e.getLineNumber(), c.line);
            EXPECT_EQ(e.getSystemId(), "world.x3d");
        }
    }
}

TEST(SnXMLExpatDriver, AHandlersExceptionStopsTheParseAndComesBack)
{
    Recorder r;
    SnXMLExpatDriver driver(r);
    const std::string xml = "<X3D><throw/><after/></X3D>";
    EXPECT_THROW(driver.parse(xml.data(), xml.size()), std::runtime_error);
    EXPECT_EQ(r.log.str().find("after"), std::string::npos) << r.log.str();
    // The driver is usable again.
    EXPECT_EQ(Events("<a/>"), "<a||a></a>");
}

TEST(SnXMLExpatDriver, ExternalEntitiesAreNeverOpened)
{
    const std::string secret = ProcessTempDir() + "/secret.txt";
    std::ofstream(secret) << "SECRET";
    const std::string xml =
        "<!DOCTYPE X3D [<!ENTITY s SYSTEM 'file://" + secret + "'>]><X3D>&s;</X3D>";
    std::string log;
    try {
        log = Events(xml);
    } catch (const Poco::XML::SAXParseException&) {
        // Refusing the reference outright is as good as skipping it.
    }
    EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;
}
