#pragma once
// AStream: the buffered text stream through which values, words, quoted strings, blocks, lists,
// comments and XML tags are written, and through which the simple keyword format is read.
//
// One stream either reads or writes, chosen by the mode given at construction. It keeps the file
// name and line for error messages and the indentation depth, and decides where blanks and
// newlines go between values, so that callers only say what comes next. The scene writers set
// its punctuation (syntax, block, list and comment characters).
//
// Numbers are written and read in the "C" locale whatever the process locale is. Words read into
// a caller's buffer are cut at wordSize - 1 characters; the rest of a longer word is skipped and
// reported.

#include <cstdio>

class AStream {
public:
    enum Direction { neither = 0, reading = 1, writing = 2 };
    enum Syntax { syntaxNone = 0, syntaxClassic = 1, syntaxXML = 3 };
    enum {
        bufferSize = 65536,  // the file's stdio buffer
        pathSize = 260,
        wordSize = 257,     // words and the current token, terminator included
        scratchSize = 264,  // io(const char*) reads into a buffer of this size
        messageSize = 10000,
    };

    // mode's first letter chooses the direction ('r', 'w', anything else: neither). Without a
    // path, reading uses standard input and writing standard output. A file that cannot be
    // opened leaves status -1 and every operation fails quietly.
    AStream(const char* path, const char* mode);
    AStream(const AStream&) = delete;
    AStream& operator=(const AStream&) = delete;
    virtual ~AStream();

    // File. Close answers 0, or EOF when closing or any earlier write failed.
    virtual int Close();
    virtual int Flush();
    // Reading: skips blanks and comments; answers the next character without consuming it, or -1
    // at the end of input.
    virtual int Skip();
    virtual int getc();
    virtual int putc(int c);
    // Writes the newline or the blank that is due.
    virtual int CheckSep();

    // Values: r reads after Skip; w writes (the int and short forms with a leading blank and
    // without CheckSep; the others after CheckSep). Both store and answer the C call's count.
    virtual int r(int& v);
    virtual int w(int v);
    virtual int w(int v, const char* format);
    virtual int r(short& v);
    virtual int w(short v);
    virtual int r(long& v);
    virtual int w(long v);
    virtual int r(float& v);
    virtual int w(float v);  // "%.7f"; more digits where that would lose the value
    virtual int w(float v, const char* format);
    virtual int r(double& v);
    virtual int w(double v);               // "%.16lg", as w(float)
    virtual int rim(const char* pattern);  // matches literal text; 0 or -1
    virtual int wim(const char* text);     // writes text unchanged
    virtual int r(char* word);             // one blank-delimited word (wordSize buffer)
    virtual int w(const char* text);
    virtual int wsep(const char* text);  // no separator handling
    virtual bool write(const char* bytes, unsigned long n);
    virtual int wstr(const char* text);  // quoted, quote (and backslash) escaped

    // XML tags
    virtual int BeginTag(const char* name, bool newline);
    virtual int BeginTagOpen(const char* name, bool newline);  // attributes follow
    virtual int EndTag(const char* name, bool newline);
    virtual int EndTagNl(const char* name, bool newline);
    virtual int EndTagClose();  // "/>"
    virtual int wattribute(const char* name, const char* value);

    // Lines
    virtual int wnl();  // bare newline
    virtual int rnl();  // reads past blanks and newlines
    virtual int gets(char* buffer, int size);
    virtual int puts(const char* text);

    // Punctuation: writes c, or (reading) consumes c and reports anything else
    virtual int Sep(char c);
    virtual int BeginBlock();
    virtual int EndBlock();
    virtual int BeginList();
    virtual int EndList();
    virtual int ListSep();
    virtual int BeginBlockTab();
    virtual int EndBlockTab();
    virtual int BeginListTab();
    virtual int EndListTab();

    // Either direction: reads when reading, writes when writing, -1 otherwise
    virtual int io(int& v);
    virtual int io(const int& v);
    virtual int io(short& v);
    virtual int io(long& v);
    virtual int io(const long& v);
    virtual int io(float& v);
    virtual int io(double& v);
    virtual int io(char* word);
    virtual int iotok(char* word);     // a word read is lower-cased
    virtual int iostr(char* text);     // a word or a quoted string
    virtual int io(const char* word);  // reading: reads a word and drops it

    // Keyword format: BeginTok reads the first token; each io(name, value) matches name (lower
    // case) against the current token; EndTok moves on, reporting a token nobody matched.
    virtual int BeginTok();
    virtual int tok(const char* name);
    virtual int io(const char* name, int& v);
    virtual int io(const char* name, float& v);
    virtual int io(const char* name, char* word);
    virtual int iotok(const char* name, char* word);
    virtual int iostr(const char* name, char* text);
    virtual int EndTok();

    virtual int comment(const char* text);
    // Reports "path:line Error text" through the current reporter.
    virtual int Error(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Layout
    virtual int nl();           // newline and indentation
    virtual void SetNl();       // a newline is due before the next output
    virtual int Tab(int n);     // n blanks
    virtual int TabTab(int n);  // n tab characters

    // State
    int getStatus() const { return status; }
    bool isAtEnd() const { return atEnd != 0; }
    int getDirection() const { return direction; }
    bool isReading() const { return file && direction == reading; }
    bool isWriting() const { return file && direction == writing; }
    const char* getPath() const { return path; }
    int getLine() const { return line; }
    const char* getToken() const { return token; }

    // Punctuation and layout, set by the writers
    int syntax = syntaxNone;
    char commentChar = ';';
    char quoteChar = '"';
    char blockOpen = '{', blockClose = '}';
    char listOpen = '{', listClose = '}';
    char listSep = ' ';
    int depth = 0;     // indentation in tab characters
    int noTabs = 0;    // Tab and TabTab write nothing
    int noIndent = 0;  // nl does not indent

protected:
    FILE* file = nullptr;
    int status = 0;  // the last C call's count, or -1 after a failure, at the end, closed
    int atEnd = 0;
    int direction = neither;
    char path[pathSize];
    int line = 1;
    char token[wordSize];  // the keyword reader's current token
    int sepDue = 0;        // the next value needs a blank before it
    int nlDue = 0;         // a newline (with indentation) comes before the next output
    int tokenUsed = 0;

private:
    template <class V> int scanValue(const char* format, V& v);
    template <class V> int printValue(bool checkSep, const char* format, V v);
    int readWord(char* buffer, int size);
    int ReachedEnd();
    bool isStandardStream() const { return file == stdin || file == stdout || file == stderr; }
};
