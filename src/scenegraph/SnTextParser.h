#pragma once
// SnTextParser: the lexer of the classic text encoding of VRML97, X3D and MPEG-4 text.
//
// It reads characters from a buffered byte stream (through a GCharInputStream) or from a string
// in memory, checks the header line, skips white space and comments, counts lines for messages
// and hands the readers single characters, identifiers, quoted strings, integers, reals and raw
// binary runs, with put-back of characters already read. It is at the same time the parser state
// (SnParser) that the node and field readers drive by recursive descent.
//
// Characters come one at a time; the common case (no put-back pending, a byte other than CR in
// the read-ahead window) is answered inline. Blanks, comments, numbers, names and plain strings
// are read in place, from the read-ahead window or from text in memory, when nothing unusual
// stands in the way; whatever the in-place road does not take on (a put-back pending before a
// byte stream, CR, the window's end, a number it does not convert itself, anything that fails)
// it leaves where it stands for the character road, so that both give the same values, messages
// and line numbers.

#include <array>
#include <cstdint>

#include "base/GName.h"
#include "base/GString.h"
#include "scenegraph/GCharInputStream.h"
#include "scenegraph/SnParser.h"

// Scans one real number at text (white space and commas before it skipped) the way the parser
// reads one, in the "C" locale: any number of digits, no NaN or infinity, no hexadecimal; beyond
// the range of a double, the largest finite value of its sign. Moves text past it.
bool SnScanReal(const char*& text, double& v);
// A double as a float; beyond a float's range, the largest finite float of its sign (clamped set).
float SnClampToFloat(double v, bool& clamped);

// The bytes that end blanks and that the reader takes as they stand: none of the blanks, '#',
// CR, '/', 0xFF (which the character road drops) and the zero at the window's end.
inline constexpr std::array<bool, 256> SnTakenAsItStands = [] {
    std::array<bool, 256> at {};
    for (auto& taken : at)
        taken = true;
    for (unsigned char c : {' ', '\t', ',', '\n', '\r', '#', '/', '\0', '\xFF'})
        at[c] = false;
    return at;
}();

class SnTextParser : public SnParser {
public:
    SnTextParser();
    ~SnTextParser() override;

    // Input. Each (re)starts the line count at 1; the header is examined by the first read.
    void setFilePointer(GCharInputStream* input);
    // Reads from memory; text may point into the current put-back string. Unlike setFilePointer
    // this keeps the last error line, so strings read one after another post at most one error
    // for line 1.
    void setString(const char* text, bool expectHeader);
    // As setString, taking over the storage of text (left empty).
    void setStringByMove(GString& text, bool expectHeader);
    // As setString, reading text where it lies, without a copy: it must stay unchanged until
    // the next input is set.
    void setStringView(const char* text, bool expectHeader);
    GCharInputStream* getInput() const { return input; }

    // Examines the header line; false when it is missing or refused (the ok flag is then clear).
    bool checkHeader();

    // Characters.
    bool get(char& c)  // the next character; 0xFF and false at the end
    {
        if (putBackPos < 0) {
            if (input && input->next != input->limit && headerChecked && *input->next != '\r') {
                c = (char)*input->next++;
                return true;
            }
        } else if (putBackPos < putBackLength) {
            const char ch = putBackText[putBackPos];
            if (ch != 0) {
                ++putBackPos;
                c = ch;
                return true;
            }
        }
        return getSlow(c);
    }
    void putBack(char c)  // 0xFF (the end of input) is never put back
    {
        if (c == (char)0xFF)
            return;
        if (putBackPos >= 1)
            --putBackPos;  // c is the character just returned from the string
        else if (putBackPos < 0 && input && input->unreadByte())
            return;
        else
            putBackSlow(c);
    }
    void putBack(const char* text);
    bool eof() const;
    bool skipWhiteSpace();  // false only when the header is refused
    bool read(char& c)      // skipWhiteSpace, then get
    {
        // Most characters asked for (braces, brackets, a dot) follow at most one space in the
        // read-ahead window; anything else takes the full road.
        if (putBackPos < 0 && input && headerChecked) {
            const unsigned char* p = input->next;
            p += *p == ' ';  // the zero at the window's end stops it
            if (SnTakenAsItStands[*p]) {
                c = (char)*p;
                input->next = p + 1;
                return true;
            }
        }
        return readSlow(c);
    }
    bool peek(char& c)  // the same, then put back
    {
        if (putBackPos < 0 && input && headerChecked) {
            const unsigned char* p = input->next;
            p += *p == ' ';
            if (SnTakenAsItStands[*p]) {
                c = (char)*p;
                input->next = p;
                return true;
            }
        }
        return peekSlow(c);
    }

    // Tokens. Every read answers whether it delivered what was asked; the number reads skip
    // white space first and leave v unchanged when they fail.
    bool readNodeName(GName& name);           // a DEF or USE name; may start with a digit
    bool read(GName& name, bool identifier);  // an identifier, or a string constant as a name
    bool read(GString& s);                    // a string constant
    bool read(int& v);                        // decimal or 0x hexadecimal, signed; saturates
    bool read(uint32_t& v);                   // the same without a sign
    bool read(float& v);
    bool read(double& v);
    // The digit scanners behind the number reads (no white-space skip).
    bool readUnsignedIntegerString(char* buf, int size);
    bool readReal(double& v);
    // size x count raw bytes straight from the byte stream, bypassing the put-back string and
    // the CR handling; text in memory has none, so this fails there.
    bool readBinary(void* dst, int size, int count);
    // Reads up to maxValues whole values of perValue numbers each into dst, each number after
    // blanks, in place; answers how many values it read and leaves the input after the last of
    // them. It stops before a value it cannot read whole in place (that value is left unread for
    // the character road, also when its text is wrong) and before anything else than a number.
    int readRunInPlace(float* dst, int perValue, int maxValues);
    int readRunInPlace(double* dst, int perValue, int maxValues);
    int readRunInPlace(int32_t* dst, int perValue, int maxValues);
    // Plain quoted strings that follow one another after blanks, found in place: up to max of
    // them, each answered as the characters between its quotes. The input moves past them; their
    // characters stay where they lie until the next read. It stops before a string with an
    // escape, a CR or a zero, one the window cuts, and anything else than a string.
    struct StringSpan {
        const char* text;
        int length;
    };
    int takeStringsInPlace(StringSpan* spans, int max);
    // Whether the next characters can be read in place (the read-ahead window of a byte stream
    // with no put-back pending, or text in memory).
    bool readsInPlace() const { return inPlace(); }
    // Skips blanks and comments, then answers whether the word that follows is seen in place and
    // is none of the count words, leaving it unread. False leaves the word to be read.
    bool nextNameIsNoneOf(const GName* words, int count);

    // "line %3d" with the line number.
    void getLocationString(GString& out) const override;

    float version = 2.0f;        // syntax version, for readers that ask
    bool eofOk = false;          // the end of input ends a list successfully
    bool headerChecked = false;  // the header line has been examined
    bool ok = true;              // cleared when the header is refused

private:
    // Whether the next characters can be read in place: straight from the read-ahead window, or
    // from text in memory (which is its own put-back string).
    bool inPlace() const { return headerChecked && (input ? putBackPos < 0 : putBackPos >= 0); }
    // The characters in place, [spanNext, spanLimit), with a zero at spanLimit; spanOpen is
    // spanLimit where more may follow (the window's end), null where the text ends there.
    const unsigned char* spanBase() const
    {
        return reinterpret_cast<const unsigned char*>(putBackText);
    }
    const unsigned char* spanNext() const { return input ? input->next : spanBase() + putBackPos; }
    const unsigned char* spanLimit() const
    {
        return input ? input->limit : spanBase() + putBackLength;
    }
    const unsigned char* spanOpen() const { return input ? input->limit : nullptr; }
    void setSpanNext(const unsigned char* p)
    {
        if (input)
            input->next = p;
        else
            putBackPos = (int)(p - spanBase());
    }
    bool readSlow(char& c);
    bool peekSlow(char& c);
    bool skipBlanksInPlace();   // true when it stopped before a character the reader may take
    bool skipWhiteSpaceHere();  // skipWhiteSpace, its in-place road inlined
    bool readNameInPlace(bool start, GName& name);  // false: left to the character road
    bool readStringInPlace(GString& s);             // the same
    // Blanks and a plain string in one pass; false leaves the input as it was.
    bool takeStringInPlace(GString& s);
    // A plain string whose quote stands at p, its lines counted on from lines; false changes
    // nothing.
    bool takePlainStringAt(const unsigned char* p, int lines, GString& s);
    // read(GString&) where the string is not taken in one pass: the character road among others.
    __attribute__((noinline)) bool readStringSlow(GString& s);
    // Blanks and a name whose first character is of the class first, in one pass.
    bool takeNameInPlace(unsigned char first, GName& name, bool& found);
    template <class T> bool readInPlace(T& v);
    template <class T> int readRun(T* dst, int perValue, int maxValues);
    template <class T, int N> int readRunOf(T* dst, int perValue, int maxValues);  // N: 0 any
    bool getSlow(char& c);
    void putBackSlow(char c);
    void setPutBack(GString&& text);
    void clearPutBack();
    bool collectName(char first, GName& name);
    bool readSigned(int64_t& v, int maxLength);
    bool scanUnsigned(uint64_t& value, int maxLength);
    bool skipBlockComment();
    void endLine(char c);

    // The name of the length bytes at text: from the names this reader met last when it is one
    // of them (entries never change, so no lock is taken), else from the table.
    GName lookUpName(const char* text, int length);
    static int nameCacheSlot(const char* text, int length);  // of nameCache
    // read(GName&) and readNodeName past their window roads, out of line so that those stay lean.
    __attribute__((noinline)) bool readNameSlow(GName& name, bool identifier);
    __attribute__((noinline)) bool readNodeNameSlow(GName& name);
    __attribute__((noinline)) static bool noName(GName& name);
    struct ShortName {
        uint64_t word;
        const SnNameEntry* entry;
    };
    // The word of the length bytes at p for shortNames, or 0 when the name is longer than 8 bytes
    // or fewer than 8 bytes are in place from p up to limit (where the window's zero lies).
    static uint64_t shortNameWord(const unsigned char* p, int length, const unsigned char* limit);
    static ShortName* shortNamePair(ShortName* names, uint64_t word);
    static const SnNameEntry* keptShortName(const ShortName* pair, uint64_t word);
    __attribute__((noinline)) const SnNameEntry* keepShortName(ShortName* pair, uint64_t word,
                                                               const unsigned char* p, int length);
    __attribute__((noinline)) bool takeNewShortName(GName& name, ShortName* pair, uint64_t word,
                                                    const unsigned char* q);
    __attribute__((noinline)) bool takeNewName(GName& name, const SnNameEntry*& cached,
                                               const unsigned char* q);
    bool takeWindowName(GName& name, const unsigned char* p, const unsigned char* q);
    __attribute__((noinline)) static const SnNameEntry* internName(const char* text, int length);

    GCharInputStream* input = nullptr;  // not owned; none for text in memory
    // The name nextNameIsNoneOf looked up, [aheadFrom, aheadTo) in place, for the read that takes
    // it: the text there stays as it is until the window is refilled or the text replaced, each
    // of which forgets it (null).
    const unsigned char* aheadFrom = nullptr;
    const unsigned char* aheadTo = nullptr;
    const SnNameEntry* aheadEntry = nullptr;
    enum { nameCacheSize = 256 };
    const SnNameEntry* nameCache[nameCacheSize] = {};  // by a cheap hash of the text
    // Names of up to 8 bytes read from a window, by their bytes as one word, zero above the
    // name's length: a name holds no zero, so the word alone tells the name (a free slot's
    // word, zero, tells none). Answered by one compare, without the entry's text.
    ShortName shortNames[nameCacheSize] = {};
    GString putBackString;
    const char* putBackText = "";  // the put-back string's characters, or text read in place
    int putBackPos = -1;           // next character to return; -1: not in use
    int putBackLength = 0;
};
