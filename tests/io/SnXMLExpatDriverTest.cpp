// The expat driver under the X3D reader: events with split names, CDATA, a value far longer
// than any chunk read whole and in few chunks, syntax errors with their place, handler exceptions, and external
// entities that are never opened.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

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

TEST(SnXMLExpatDriver, AValueLongerThanSeveralChunksArrivesWhole)
{
    // Spans the first chunk and several doublings after it.
    const size_t n = 5 * SnXMLExpatDriver::kFirstChunk + 7;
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

TEST(SnXMLExpatDriver, ChunksGrowOnlyWhileATokenStaysOpenAcrossThem)
{
    const size_t big = 6 * SnXMLExpatDriver::kFirstChunk;
    std::string shortTags;
    while (shortTags.size() < big)
        shortTags += "<Coordinate point='1 2 3'/>\n";
    struct Case {
        const char* name;
        std::string xml;
        size_t maxReads;     // a long value is read in few, ever larger chunks
        size_t largestRead;  // short tokens keep the chunks small
    } cases[] = {
        {"one long value", "<X3D a='" + std::string(big, '1') + "'/>", 4, 0},
        {"short tags", "<X3D>" + shortTags + "</X3D>", 0, SnXMLExpatDriver::kFirstChunk},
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
        }
        if (c.largestRead) {
            EXPECT_EQ(size_t(*std::max_element(buf.asked.begin(), buf.asked.end())), c.largestRead);
        }
    }
}

TEST(SnXMLExpatDriver, ADocumentOfKnownSizeIsOneReadAndAWrongSizeLosesNothing)
{
    // Past the first chunk, with an error on its last line: its place comes out the same
    // however the document was cut into pieces.
    std::string xml = "<X3D>\n";
    int lines = 1;
    while (xml.size() < 3 * SnXMLExpatDriver::kFirstChunk) {
        xml += "<Coordinate point='1 2 3'/>\n";
        ++lines;
    }
    const std::string good = xml + "</X3D>";
    const std::string bad = xml + "  <Scene></X3D>";
    struct Case {
        const char* name;
        size_t expected;  // the size the stream is said to hold
        size_t reads;     // 0: more than one
    } cases[] = {
        {"exact", good.size(), 1},
        {"unknown", 0, 0},
        {"too small (a packed stream's)", good.size() / 3, 0},
        {"too large", good.size() * 2, 1},
        {"past the whole-document limit", SnXMLExpatDriver::kWholeDocument, 0},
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

    void flush() { place(); }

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

// The events of xml and the error that ends them: read whole from a stream of that size, from
// memory, or from a stream said to hold a byte, which is then read in pieces.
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

}  // namespace

TEST(SnXMLExpatDriver, BlanksOfValuesReadWholeComeOutAsExpatMakesThem)
{
    // A document read in one piece has the LFs and TABs of its attribute values made spaces,
    // and the blanks that end a long value moved past its quote, before expat parses it; read
    // in pieces it has not. Values, text and the place of every event and error are the same.
    std::string longValue = "1 2 3 4 5 6 7 8 9 10";
    while (longValue.size() < 100)
        longValue += " " + longValue;
    const std::string cases[] = {
        "<a v='1\n2\t3\n\n4'>\n<b w='x'/>\n</a>",
        "<a v='" + longValue + "\n\t'>\n<b v='" + longValue + " \n'/><c v='" + longValue +
            "\n'/></a>",
        // A long value's blanks stay where the tag would read otherwise: no blank after it, a
        // CR, a reference, a namespace declaration (whose value never reaches the handler).
        "<a v='" + longValue + "\n'w='1'/>",
        "<a v='" + longValue + "\r\n' w='" + longValue + "&#10;\n'/>",
        "<p:a xmlns:p='urn:" + longValue + "\n' p:v='" + longValue + "\n' v='" + longValue +
            "\n'/>",
        "<a v='" + longValue + "\n' v='2'/>",
        "<a v='" + longValue + "\n'/x>",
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
    };
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml);
        const std::string pieces = PlacedEvents(xml, "pieces");
        EXPECT_EQ(PlacedEvents(xml, "whole"), pieces);
        EXPECT_EQ(PlacedEvents(xml, "memory"), pieces);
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
