/*
 * Reads or writes text through one stdio file, in a direction fixed at construction. On the
 * writing side most calls do not end with a separator but leave one owed in sepDue or nlDue, and
 * the next call that goes through CheckSep, Sep or wstr pays it. On the reading side Skip drops
 * blanks and comments and counts lines before a value, word or punctuation mark is taken. The
 * keyword format works in both directions: BeginTok loads a token, tok compares it or writes the
 * name, and EndTok loads the next.
 */
#include "base/AStream.h"

#include "base/GLocale.h"
#include "base/GReporter.h"
#include "base/TextUtil.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdlib.h>

namespace {

// The space characters of the "C" locale, whatever the process locale is.
bool IsSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsAsciiAlnum(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Formats v with format, or, where that text would not read back as v (a small value rounded
// to zero or to a few digits), with just enough digits to give v back.
template <class V> void FormatExactly(char (&text)[512], const char* format, V v)
{
    // snprintf takes its decimal point from the current locale. A decimal comma would make the
    // strtod_l below stop early and the comparison fail.
    GCLocaleScope cLocale;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, format, (double)v);
#pragma GCC diagnostic pop
    // NaN never equals itself, so without this exit it would run through the whole digit search in
    // vain.
    if (!std::isfinite(v))
        return;
    const double back = strtod_l(text, nullptr, GCLocaleScope::cLocale());
    // The comparison is made in V, not in double: 0.1f written as 0.1000000 reads back as a
    // different double but as the same float, so the short text is kept.
    if ((V)back == v)
        return;
    // The fewest digits that give v back (at most max_digits10 do).
    for (int digits = std::numeric_limits<V>::digits10;
         digits <= std::numeric_limits<V>::max_digits10; ++digits) {
        // For the float 1e-9, "%.7f" gives 0.0000000, which reads back as 0; six significant
        // digits then give 1e-09, which matches.
        std::snprintf(text, sizeof text, "%.*g", digits, (double)v);
        if ((V)strtod_l(text, nullptr, GCLocaleScope::cLocale()) == v)
            return;
    }
}

}  // namespace

AStream::AStream(const char* name, const char* mode)
{
    path[0] = 0;
    token[0] = 0;
    const char m = mode ? mode[0] : 0;
    direction = m == 'r' ? reading : m == 'w' ? writing : neither;
    if (name) {
        snprintf(path, sizeof path, "%s", name);
        // path may hold a shortened name, since it only serves messages; fopen gets the full one.
        file = mode ? fopen(name, mode) : nullptr;
        // setvbuf has to come before any other operation on the file. The null buffer leaves the
        // allocation to stdio.
        if (file && setvbuf(file, nullptr, _IOFBF, bufferSize) != 0)
            Error("Can't set stream buffer size to %d", (int)bufferSize);
    } else if (direction == reading) {
        file = stdin;
    } else if (direction == writing) {
        file = stdout;
    }
    if (!file)
        status = -1;
}

AStream::~AStream()
{
    Close();
    direction = neither;
}

int AStream::Close()
{
    int result = 0;
    if (file) {
        // The process's standard streams stay open for later output; they are only flushed.
        // A write that failed earlier (a full disk) makes the close fail too.
        const bool failed = ferror(file) != 0;
        result = isStandardStream() ? fflush(file) : fclose(file);
        if (failed)
            result = EOF;
        // Without a file, isReading and isWriting turn false, so later calls fail quietly and a
        // second Close, such as the destructor's, answers 0 and closes nothing twice.
        file = nullptr;
    }
    // status becomes -1 even after a good close, so success shows only in the returned value.
    status = -1;
    atEnd = 1;
    return result;
}

int AStream::Flush()
{
    return file ? fflush(file) : 0;
}

int AStream::ReachedEnd()
{
    status = -1;
    atEnd = 1;
    return -1;
}

int AStream::Skip()
{
    if (!isReading())
        return ReachedEnd();
    for (;;) {
        int c = fgetc(file);
        if (c == EOF)
            return ReachedEnd();
        if (c == commentChar) {
            do
                c = fgetc(file);
            while (c != '\n' && c != EOF);
            // A comment stops at its newline, which falls through to the test below and is counted
            // there. A comment on a last line without a newline is the end of input.
            if (c == EOF)
                return ReachedEnd();
        }
        if (c == '\n') {
            ++line;
            continue;
        }
        if (IsSpace(c))
            continue;
        // The character goes back so that the caller's fscanf or fgetc sees it first. C guarantees
        // one pushed-back character, which is all this needs.
        ungetc(c, file);
        return c;
    }
}

int AStream::getc()
{
    return file ? fgetc(file) : -1;
}

int AStream::putc(int c)
{
    return file ? fputc(c, file) : -1;
}

int AStream::CheckSep()
{
    if (!isWriting())
        return -1;
    // A due newline outranks a due blank: nl clears sepDue as well, so a line never ends in a
    // stray blank from here.
    if (nlDue)
        return nl();
    if (sepDue) {
        sepDue = 0;
        return putc(' ');
    }
    return 0;
}

// Values

template <class V> int AStream::scanValue(const char* format, V& v)
{
    if (!isReading())
        return status = -1;
    if (Skip() < 0)
        return status;
    GCLocaleScope cLocale;
    // fscanf answers 1 for a stored value and 0 when the text does not fit, as for "abc" with %d.
    // In that case v keeps its old value and the text stays unread, so a caller that loops must
    // test the answer.
    return status = fscanf(file, format, &v);
}

template <class V> int AStream::printValue(bool checkSep, const char* format, V v)
{
    if (!isWriting())
        return status = -1;
    if (checkSep)
        CheckSep();
    GCLocaleScope cLocale;
    status = fprintf(file, format, v);
    sepDue = 1;
    return status;
}

int AStream::r(int& v)
{
    return scanValue("%d", v);
}
int AStream::w(int v)
{
    // The blank is part of the format, so 3 and then 4 come out as " 3 4". CheckSep is not called,
    // and a due newline stays due.
    return printValue(false, " %d", v);
}
int AStream::w(int v, const char* format)
{
    return printValue(false, format ? format : "%d", v);
}
int AStream::r(short& v)
{
    return scanValue("%hd", v);
}
int AStream::w(short v)
{
    return printValue(false, " %hd", v);
}
int AStream::r(long& v)
{
    return scanValue("%ld", v);
}
int AStream::w(long v)
{
    return printValue(true, "%ld", v);
}
int AStream::r(float& v)
{
    return scanValue("%f", v);
}
int AStream::w(float v)
{
    return w(v, nullptr);
}
int AStream::w(float v, const char* format)
{
    char text[512];
    FormatExactly(text, format ? format : "%.7f", v);
    return printValue(true, "%s", (const char*)text);
}
int AStream::r(double& v)
{
    return scanValue("%lf", v);
}
int AStream::w(double v)
{
    char text[512];
    FormatExactly(text, "%.16lg", v);
    return printValue(true, "%s", (const char*)text);
}

int AStream::rim(const char* pattern)
{
    if (!isReading() || !pattern)
        return status = -1;
    if (Skip() < 0)
        return status;
    // Literal text: white space in the pattern matches any run of white space in the input.
    for (const char* p = pattern; *p; ++p) {
        // The run may be empty: the pattern "a b" matches "a", a newline and "b", but also "ab".
        if (IsSpace((unsigned char)*p)) {
            int c;
            while ((c = fgetc(file)) != EOF && IsSpace(c))
                if (c == '\n')
                    ++line;
            if (c != EOF)
                ungetc(c, file);
            continue;
        }
        const int c = fgetc(file);
        if (c != (unsigned char)*p) {
            if (c != EOF)
                ungetc(c, file);
            // Only the character that differs goes back. What matched before it is consumed, so a
            // second pattern cannot be tried from the same place.
            return status = -1;
        }
    }
    return status = 0;
}

int AStream::wim(const char* text)
{
    if (!isWriting())
        return status = -1;
    // Nothing owed is paid first, unlike w(const char*), so the text lands directly after the
    // previous output; a blank is then owed to the next value.
    status = fputs(text ? text : "", file) < 0 ? -1 : 0;
    sepDue = 1;
    return status;
}

int AStream::readWord(char* buffer, int size)
{
    if (!isReading() || !buffer || size <= 0)
        return status = -1;
    if (Skip() < 0)
        return status;
    int n = 0;
    bool cut = false;
    int c;
    // Only white space ends a word, so a brace or comment character directly after it becomes part
    // of the word. An overlong word is read to its end, or its tail would come back as the next
    // word.
    while ((c = fgetc(file)) != EOF && !IsSpace(c)) {
        if (n < size - 1)
            buffer[n++] = (char)c;
        else
            cut = true;
    }
    if (c != EOF)
        ungetc(c, file);
    buffer[n] = 0;
    if (cut)
        Error("Word longer than %d characters cut", size - 1);
    // A shortened word still answers 1, the value by which iotok, BeginTok and EndTok know that a
    // word was stored.
    return status = 1;
}

int AStream::r(char* word)
{
    return readWord(word, wordSize);
}

int AStream::w(const char* text)
{
    if (!isWriting())
        return status = -1;
    CheckSep();
    status = fputs(text ? text : "", file) < 0 ? -1 : 0;
    sepDue = 1;
    return status;
}

int AStream::wsep(const char* text)
{
    if (!isWriting())
        return status = -1;
    status = fputs(text ? text : "", file) < 0 ? -1 : 0;
    // No blank is owed afterwards, so the text must carry whatever separation the next value
    // needs.
    sepDue = 0;
    return status;
}

bool AStream::write(const char* bytes, unsigned long n)
{
    if (!isWriting())
        return false;
    sepDue = 0;
    return n == 0 || (bytes && fwrite(bytes, 1, n, file) == n);
}

int AStream::wstr(const char* text)
{
    if (!isWriting())
        return -1;
    if (nlDue)
        nl();
    else if (sepDue)
        putc(' ');
    putc(quoteChar);
    for (const char* p = text ? text : ""; *p; ++p) {
        // In the classic syntax a"b\c becomes "a\"b\\c"; in XML the backslash stays single, while
        // the quote is still escaped.
        if (*p == quoteChar || (*p == '\\' && syntax != syntaxXML))
            putc('\\');
        putc(*p);
        if (*p == '\n')
            ++line;
    }
    putc(quoteChar);
    return 1;
}

// XML tags

int AStream::BeginTag(const char* name, bool newline)
{
    if (!isWriting())
        return status = -1;
    sepDue = 0;
    if (newline)
        nlDue = 1;
    CheckSep();
    // The depth rises after CheckSep, so the tag itself is indented like its parent's content and
    // only what follows goes one deeper.
    ++depth;
    return status = fprintf(file, "<%s>", name ? name : "");
}

int AStream::BeginTagOpen(const char* name, bool newline)
{
    if (!isWriting())
        return status = -1;
    sepDue = 0;
    if (newline)
        nlDue = 1;
    CheckSep();
    ++depth;
    status = fprintf(file, "<%s", name ? name : "");
    // The blank is owed to the first attribute. The tag stays open until the caller ends it, for
    // instance with EndTagClose, which also takes the depth back.
    sepDue = 1;
    return status;
}

int AStream::EndTag(const char* name, bool newline)
{
    if (!isWriting())
        return status = -1;
    sepDue = 0;
    if (newline)
        nlDue = 1;
    // The depth falls before CheckSep so that a closing tag on its own line is aligned with its
    // opening one. Beginning a and b with newlines, then ending both without, gives a line "<a>",
    // a tabbed line "<b></b>" and a line "</a>", because each end tag leaves a newline due.
    --depth;
    CheckSep();
    nlDue = 1;
    return status = fprintf(file, "</%s>", name ? name : "");
}

int AStream::EndTagNl(const char* name, bool newline)
{
    return EndTag(name, newline);
}

int AStream::EndTagClose()
{
    if (!isWriting())
        return status = -1;
    --depth;
    // Sep drops the owed blank, so the slash follows the last attribute directly.
    Sep('/');
    Sep('>');
    nlDue = 1;
    return status = 0;
}

int AStream::wattribute(const char* name, const char* value)
{
    if (!isWriting())
        return status = -1;
    // w pays the blank before the name and owes another, which Sep cancels, so the quoted value
    // follows the equals sign directly. The answer is the status of writing the name.
    w(name);
    Sep('=');
    wstr(value);
    sepDue = 1;
    return status;
}

// Lines

int AStream::wnl()
{
    if (!isWriting())
        return status = -1;
    return status = putc('\n') == EOF ? -1 : 0;
}

int AStream::rnl()
{
    if (!isReading())
        return status = -1;
    int c;
    // Comments are not skipped here, unlike in Skip: a comment character ends the run and stays
    // unread.
    while ((c = fgetc(file)) != EOF && IsSpace(c))
        if (c == '\n')
            ++line;
    if (c == EOF)
        return ReachedEnd();
    ungetc(c, file);
    return status = 0;
}

int AStream::gets(char* buffer, int size)
{
    if (!isReading() || !buffer || size <= 0)
        return status = -1;
    if (!fgets(buffer, size, file)) {
        buffer[0] = 0;
        return ReachedEnd();
    }
    // A line longer than the buffer arrives in pieces, and only the piece that holds the newline
    // counts as a line.
    if (strchr(buffer, '\n'))
        ++line;
    return status = 0;
}

int AStream::puts(const char* text)
{
    if (!isWriting())
        return status = -1;
    return status = fputs(text ? text : "", file) < 0 ? -1 : 0;
}

// Punctuation

int AStream::Sep(char c)
{
    if (isReading()) {
        const int next = Skip();
        // fgetc answers bytes as 0 to 255 while char may be signed, hence the cast. On a mismatch
        // the character found stays unread and status is not set, so callers must look at the
        // answer.
        if (next == (unsigned char)c)
            return fgetc(file);
        if (next < 0)
            Error("%c expected but end of input found", c);
        else
            Error("%c expected but %c found", c, next);
        return -1;
    }
    if (isWriting()) {
        if (nlDue)
            nl();
        sepDue = 0;
        return putc(c);
    }
    return -1;
}

int AStream::BeginBlock()
{
    return Sep(blockOpen);
}
int AStream::EndBlock()
{
    return Sep(blockClose);
}
int AStream::BeginList()
{
    return Sep(listOpen);
}
int AStream::EndList()
{
    return Sep(listClose);
}
int AStream::ListSep()
{
    return Sep(listSep);
}

int AStream::BeginBlockTab()
{
    const int result = Sep(blockOpen);
    // Raised after the opening character and lowered before the closing one, so both sit at the
    // outer depth and the content between them one deeper.
    ++depth;
    return result;
}

int AStream::EndBlockTab()
{
    --depth;
    return Sep(blockClose);
}

int AStream::BeginListTab()
{
    const int result = Sep(listOpen);
    ++depth;
    return result;
}

int AStream::EndListTab()
{
    --depth;
    return Sep(listClose);
}

// Either direction

int AStream::io(int& v)
{
    return isReading() ? r(v) : isWriting() ? w(v) : -1;
}
int AStream::io(const int& v)
{
    return isWriting() ? w(v) : -1;
}
int AStream::io(short& v)
{
    return isReading() ? r(v) : isWriting() ? w(v) : -1;
}
int AStream::io(long& v)
{
    return isReading() ? r(v) : isWriting() ? w(v) : -1;
}
int AStream::io(const long& v)
{
    return isWriting() ? w(v) : -1;
}
int AStream::io(float& v)
{
    return isReading() ? r(v) : isWriting() ? w(v) : -1;
}
int AStream::io(double& v)
{
    return isReading() ? r(v) : isWriting() ? w(v) : -1;
}
int AStream::io(char* word)
{
    return isReading() ? r(word) : isWriting() ? w((const char*)word) : -1;
}

int AStream::iotok(char* word)
{
    const int result = io(word);
    // Lower-casing lets tok use a plain strcmp, which is why the names passed to it must be in
    // lower case. Without a 1 the buffer may hold no word at all.
    if (isReading() && result == 1)
        orvane::strlwr(word);
    return result;
}

int AStream::iostr(char* text)
{
    if (isWriting()) {
        if (nlDue)
            nl();
        else if (sepDue)
            putc(' ');
        putc(quoteChar);
        // Unlike wstr this escapes nothing, and the reading half takes everything up to the next
        // quote as it stands, so text must not contain quoteChar.
        const int n = text ? fprintf(file, "%s", text) : 0;
        putc(quoteChar);
        return n;
    }
    if (!isReading() || !text)
        return -1;
    const int next = Skip();
    if (next < 0)
        return -1;
    if (next != (unsigned char)quoteChar)
        return r(text);

    fgetc(file);  // the opening quote
    // Collected aside so that text is untouched until there is something to store. At most
    // wordSize - 1 characters are kept, so text needs room for wordSize.
    char buffer[wordSize];
    int n = 0;
    bool cut = false;
    int c;
    while ((c = fgetc(file)) != EOF && c != (unsigned char)quoteChar) {
        if (c == '\n')
            ++line;
        if (n < wordSize - 1)
            buffer[n++] = (char)c;
        else
            cut = true;
    }
    if (cut)
        Error("Word longer than %d characters cut", (int)wordSize - 1);
    if (c != (unsigned char)quoteChar)
        Error("Closing string quote expected ");
    if (n == 0)
        return 0;  // an empty string leaves the buffer as it was
    memcpy(text, buffer, (size_t)n);
    text[n] = 0;
    return 1;
}

int AStream::io(const char* word)
{
    if (isReading()) {
        char scratch[scratchSize];
        return readWord(scratch, scratchSize);
    }
    return isWriting() ? w(word) : -1;
}

// Keyword format

int AStream::BeginTok()
{
    if (isReading()) {
        tokenUsed = 0;
        return iotok(token) == 1;
    }
    if (isWriting()) {
        ++depth;
        return 1;
    }
    return 0;
}

int AStream::tok(const char* name)
{
    // Reading answers 1 only for the current token, while writing always answers 1. The same run
    // of named io calls therefore picks one value when reading and emits them all when writing.
    if (isReading()) {
        if (name && strcmp(name, token) == 0) {
            tokenUsed = 1;
            return 1;
        }
        return 0;
    }
    if (isWriting()) {
        w(name);
        if (syntax == syntaxXML) {
            // XML leaves the blank owed to the next value; the other syntaxes write it at once and
            // owe nothing.
            sepDue = 1;
        } else {
            putc(' ');
            sepDue = 0;
        }
        return 1;
    }
    return 0;
}

// A named value: the name as a token, the value, then a line break.
template <class F> static int ioNamed(AStream& stream, const char* name, F&& value)
{
    if (!stream.tok(name))
        return 0;
    // The value's own result is dropped: 1 means that the name matched or was written, not that
    // the value was good.
    value();
    stream.nl();
    return 1;
}

int AStream::io(const char* name, int& v)
{
    return ioNamed(*this, name, [&] { io(v); });
}
int AStream::io(const char* name, float& v)
{
    return ioNamed(*this, name, [&] { io(v); });
}
int AStream::io(const char* name, char* word)
{
    return ioNamed(*this, name, [&] { io(word); });
}
int AStream::iotok(const char* name, char* word)
{
    return ioNamed(*this, name, [&] { iotok(word); });
}
int AStream::iostr(const char* name, char* text)
{
    return ioNamed(*this, name, [&] { iostr(text); });
}

int AStream::EndTok()
{
    if (isWriting()) {
        --depth;
        return 1;
    }
    if (!isReading())
        return 0;
    // An unmatched token ends the sequence with 0, since how much input belongs to it is unknown.
    if (!tokenUsed) {
        Error("Unhandled token %s", token);
        return 0;
    }
    // A next token must begin with a letter or digit. In "size 4 color red }" the c after 4 loads
    // color, while the brace after red gives 0 and stays unread for EndBlock.
    const int next = Skip();
    if (next < 0 || !IsAsciiAlnum(next))
        return 0;
    tokenUsed = 0;
    return iotok(token) == 1;
}

int AStream::comment(const char* text)
{
    // When reading this does nothing and answers 0, so code shared by both directions may call it.
    if (!isWriting())
        return status = isReading() ? 0 : -1;
    if (syntax == syntaxXML)
        status = fprintf(file, "<!-- %s -->\n", text ? text : "");
    else
        status = fprintf(file, "%c%s\n", commentChar, text ? text : "");
    ++line;
    return status;
}

int AStream::Error(const char* format, ...)
{
    GReporter* reporter = GReporter::current;
    if (!reporter)
        return 0;
    char message[messageSize];
    va_list args;
    va_start(args, format);
    {
        GCLocaleScope cLocale;
        // A negative answer means a formatting failure, after which the buffer cannot be relied
        // on, so the message becomes empty. Text beyond messageSize - 1 characters is cut.
        if (vsnprintf(message, sizeof message, format ? format : "", args) < 0)
            message[0] = 0;
    }
    va_end(args);
    return reporter->Error("%s:%d Error %s\n", path, line, message);
}

// Layout

int AStream::nl()
{
    sepDue = 0;
    // When reading, status keeps the last value's result, so ioNamed can call this in both
    // directions.
    if (!isWriting())
        return status;
    status = putc('\n') == EOF ? -1 : 0;
    ++line;
    nlDue = 0;
    if (!noIndent)
        TabTab(depth);
    return status;
}

void AStream::SetNl()
{
    // A flag rather than a count: several requests before the next output give one newline.
    nlDue = 1;
}

int AStream::Tab(int n)
{
    if (!isWriting() || noTabs)
        return status;
    int last = 0;
    for (int i = 0; i < n; ++i)
        last = putc(' ');
    // The blanks already separate, so none is owed, even when n is 0.
    sepDue = 0;
    return status = last == EOF ? -1 : 0;
}

int AStream::TabTab(int n)
{
    if (!isWriting() || noTabs)
        return status;
    int last = 0;
    for (int i = 0; i < n; ++i)
        last = putc('\t');
    sepDue = 0;
    return status = last == EOF ? -1 : 0;
}
