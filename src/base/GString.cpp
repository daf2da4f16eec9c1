/*
 * Keeps text in the inline buffer or in a heap block and moves it between the two as its size
 * demands. The data pointer tells the states apart: while it points at inlineBuffer the union
 * holds characters, otherwise it holds capacity, which may be read only then. Assignment returns
 * to the inline buffer when the text fits, while appending, formatting and Replace grow through
 * makeRoom, which does not shrink. Since growth frees the old block, text that lies in the
 * string's own buffer is first copied aside.
 */
#include "base/GString.h"

#include "base/GLocale.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

template <class T> GStringT<T>::GStringT() : data(inlineBuffer), length(0)
{
    inlineBuffer[0] = 0;
}

template <class T> GStringT<T>::GStringT(const T* text) : GStringT()
{
    Assign(text, -1);
}

template <class T> GStringT<T>::GStringT(const GStringT& other) : GStringT()
{
    Assign(other.data, other.getLength());
}

template <class T> GStringT<T>::GStringT(GStringT&& other) noexcept : GStringT()
{
    *this = std::move(other);
}

template <class T> GStringT<T>::~GStringT()
{
    freeBlock();
}

template <class T> void GStringT<T>::freeBlock()
{
    if (!isInline()) {
        delete[] data;
        data = inlineBuffer;
        // These bytes are shared with inlineBuffer, so this also leaves an empty text there. The
        // length is not touched; makeRoom relies on that.
        capacity = 0;
    }
}

template <class T> GStringT<T>& GStringT<T>::operator=(const GStringT& other)
{
    if (this != &other)
        Assign(other.data, other.getLength());
    return *this;
}

template <class T> GStringT<T>& GStringT<T>::operator=(GStringT&& other) noexcept
{
    if (this == &other)
        return *this;
    // Inline text has to be copied, because its pointer would lead into the other object. A block
    // changes hands, and other goes back to its inline buffer so that only one destructor deletes
    // the block.
    if (other.isInline()) {
        Assign(other.data, other.getLength());
    } else {
        freeBlock();
        data = other.data;
        capacity = other.capacity;
        length = other.length;
        other.data = other.inlineBuffer;
        other.capacity = 0;
    }
    other.inlineBuffer[0] = 0;
    other.length = 0;
    return *this;
}

template <class T> GStringT<T>& GStringT<T>::operator=(const T* text)
{
    return Assign(text, -1);
}

template <class T> void GStringT<T>::makeBlock(const T* text, int n)
{
    // The old pointer is overwritten without a delete, so the string must be inline here, as it is
    // in both callers.
    data = new T[n + 1];
    capacity = n + 1;
    memcpy(data, text, n * sizeof(T));
    data[n] = 0;
    length = n;
}

template <class T> GStringT<T>& GStringT<T>::assignAny(const T* text, int n)
{
    if (!text)
        n = 0;
    else if (n < 0)
        n = (int)strlen(text);

    // Into the inline buffer, or a first block: a text of inlineSize or more cannot lie in the
    // inline buffer, so it needs no copy aside.
    if (isInline()) {
        if (n < inlineSize)
            putInline(text, n);
        else
            makeBlock(text, n);
        return *this;
    }
    // A part of this string's own block: the steps below may free that block, and memcpy allows no
    // overlap. The copy lies outside, so the second call passes this test.
    if (n > 0 && ownsPointer(text)) {
        GStringT copy(text, n);
        return Assign(copy.data, n);
    }

    const int need = n + 1;
    // Short text gives the block back: 11 characters (need 12) free it, 12 characters (need 13)
    // keep or replace it.
    if (need <= inlineSize) {
        freeBlock();
        putInline(text, n);
        return *this;
    }
    if (capacity < need) {
        delete[] data;
        data = new T[need];
        capacity = need;
    }
    if (n > 0)
        memcpy(data, text, n * sizeof(T));
    data[n] = 0;
    length = n;
    return *this;
}

template <class T> void GStringT<T>::makeRoom(int need)
{
    // Each block made in this class is larger than inlineSize, so so small a need is met in either
    // state.
    if (need <= inlineSize)
        return;
    if (!isInline() && capacity >= need)
        return;
    const int n = getLength();
    T* block = new T[need];
    memcpy(block, data, n * sizeof(T));
    block[n] = 0;
    freeBlock();
    data = block;
    // Set only after the copy: in a string that was inline, this overwrites the first characters
    // of the old text.
    capacity = need;
}

template <class T> T* GStringT<T>::expand(int n)
{
    // A negative n counts as 0. With 10 characters and n = 50, the need is 61 bytes, terminator
    // included.
    makeRoom(getLength() + std::max(n, 0) + 1);
    return data;
}

template <class T> GStringT<T>& GStringT<T>::operator+=(const T* text)
{
    if (!text || !*text)
        return *this;
    // Appending part of the string to itself: makeRoom could free the block that text points into.
    if (ownsPointer(text)) {
        GStringT copy(text);
        return *this += copy;
    }
    const int n = getLength();
    const int add = (int)strlen(text);
    makeRoom(n + add + 1);
    memcpy(data + n, text, add * sizeof(T));
    length = n + add;
    data[length] = 0;
    return *this;
}

template <class T> GStringT<T>& GStringT<T>::operator+=(const GStringT& other)
{
    const int add = other.getLength();
    if (add == 0)
        return *this;
    if (&other == this || ownsPointer(other.data)) {
        GStringT copy(other);
        return *this += copy;
    }
    const int n = getLength();
    makeRoom(n + add + 1);
    // Copies by length, so zero bytes inside other come along; the pointer form stops at the first
    // one.
    memcpy(data + n, other.data, add * sizeof(T));
    length = n + add;
    data[length] = 0;
    return *this;
}

template <class T> int GStringT<T>::getLength() const
{
    // Measures up to the first zero byte and keeps the result, so even a const string is written
    // to on this first read.
    if (length < 0)
        length = (int32_t)strlen(data);
    return length;
}

template <class T> void GStringT<T>::setLength(int n)
{
    // One byte must remain for the terminator, so an inline string takes 0 to 11. Any other n
    // leaves the text as it is and the length unset.
    if (n < 0 || n >= bufferSize()) {
        length = -1;
        return;
    }
    data[n] = 0;
    length = n;
}

template <class T> int GStringT<T>::FormatN(int n, const T* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = FormatNV(n, format, args);
    va_end(args);
    return result;
}

template <class T> int GStringT<T>::FormatNV(int n, const T* format, va_list args)
{
    GCLocaleScope cLocale;
    if (!format)
        format = "";
    if (n <= 0) {
        // No bound given: measure first, then format the whole text.
        va_list measure;
        // vsnprintf uses up its argument list, so the measuring pass needs its own copy.
        va_copy(measure, args);
        const int full = vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
        if (full < 0) {
            Assign("");
            return full;
        }
        n = full + 1;
    }
    // Arguments may point into this string ("%s/%s" of itself): format aside, then copy in, so
    // that neither overlapping writes nor the growth step can spoil them.
    T small[512];
    std::unique_ptr<T[]> large(n > 512 ? new T[n] : nullptr);
    T* text = large ? large.get() : small;
    const int result = vsnprintf(text, n, format, args);
    // With n = 60 and a text of 100 characters, result is 100 and kept is 59.
    const int kept = result < 0 ? 0 : std::min(result, n - 1);
    // Room follows the bound, not the text: FormatN(60, ...) moves an inline string to a block of
    // 61 bytes even for one digit.
    makeRoom(n + 1);
    memcpy(data, text, kept * sizeof(T));
    data[kept] = 0;
    length = -1;
    return result;
}

namespace {

// Next occurrence of pattern in [p, end), also in the pieces after embedded zero bytes.
template <class T> T* findNext(T* p, const T* end, const T* pattern)
{
    while (p < end) {
        if (T* match = strstr(p, pattern))
            return match;
        p += strlen(p) + 1;
    }
    return nullptr;
}

}  // namespace

template <class T> int GStringT<T>::Replace(const T* pattern, const T* replacement)
{
    if (!pattern || !*pattern)
        return 0;
    if (!replacement)
        replacement = "";
    // Text taken from this string's own buffer would move under our feet.
    if (ownsPointer(pattern) || ownsPointer(replacement)) {
        GStringT p(pattern), r(replacement);
        return Replace(p.data, r.data);
    }

    const int oldLength = getLength();
    const int patternLength = (int)strlen(pattern);
    const int replacementLength = (int)strlen(replacement);

    // Counting first allows a single growth before any text moves, so the pointers of the second
    // loop stay valid.
    int count = 0;
    for (T* p = data; (p = findNext(p, data + oldLength, pattern)); p += patternLength)
        ++count;
    if (count == 0)
        return 0;

    // Replacing "." by "::" in "a.b.c" gives 5 + (2 - 1) * 2 = 7. The lengths in between lie
    // between the old and the new one, so room for the larger is enough.
    const int newLength = oldLength + (replacementLength - patternLength) * count;
    makeRoom(std::max(oldLength, newLength) + 1);

    int end = oldLength;
    T* p = data;
    while ((p = findNext(p, data + end, pattern))) {
        T* rest = p + patternLength;
        memmove(p + replacementLength, rest, (data + end - rest) * sizeof(T));
        memcpy(p, replacement, replacementLength * sizeof(T));
        end += replacementLength - patternLength;
        // findNext relies on a zero at the end; without this, a shrinking text would be searched
        // on into leftover bytes.
        data[end] = 0;
        // Steps past the inserted text, so replacing "a" by "aa" does not find its own output
        // again.
        p += replacementLength;
    }
    length = newLength;
    data[length] = 0;
    return count;
}

template <class T> bool operator==(const GStringT<T>& a, const GStringT<T>& b)
{
    // strcmp stops at the first zero byte, so strings that differ only after an embedded one are
    // equal.
    return strcmp(a.getString(), b.getString()) == 0;
}

template <class T> bool operator==(const GStringT<T>& a, const T* b)
{
    return strcmp(a.getString(), b ? b : "") == 0;
}

template <class T> bool operator==(const T* a, const GStringT<T>& b)
{
    return b == a;
}

template <class T> bool operator!=(const GStringT<T>& a, const GStringT<T>& b)
{
    return !(a == b);
}

template <class T> bool operator!=(const GStringT<T>& a, const T* b)
{
    return !(a == b);
}

template <class T> bool operator!=(const T* a, const GStringT<T>& b)
{
    return !(b == a);
}

template <class T> bool operator<(const GStringT<T>& a, const GStringT<T>& b)
{
    return strcmp(a.getString(), b.getString()) < 0;
}

template <class T> bool SetInt(GStringT<T>& s, int value)
{
    s.FormatN(60, "%d", value);
    return true;
}

template <class T> bool SetFloat(GStringT<T>& s, float value)
{
    // Six significant digits: 1234567 becomes 1.23457e+06.
    s.FormatN(60, "%g", (double)value);
    return true;
}

template <class T> bool SetDouble(GStringT<T>& s, double value)
{
    // Sixteen digits print 0.1 as 0.1, but not every double reads back exactly: 0.1 + 0.2 prints
    // as 0.3.
    s.FormatN(90, "%.16lg", value);
    return true;
}

template <class T> bool SetBool(GStringT<T>& s, bool value)
{
    s.Assign(value ? "TRUE" : "FALSE");
    return value;
}

// Only 8-bit text is used.
template class GStringT<char>;
// With 64-bit pointers: 8 bytes for data, 4 for length and 12 for the union make 24.
static_assert(sizeof(GStringT<char>) == 3 * sizeof(void*),
              "the inline text shares the block's size");
// Instantiating the class does not cover free functions, so each operator and setter used
// elsewhere needs its own line here.
template bool operator==(const GStringT<char>&, const GStringT<char>&);
template bool operator==(const GStringT<char>&, const char*);
template bool operator==(const char*, const GStringT<char>&);
template bool operator!=(const GStringT<char>&, const GStringT<char>&);
template bool operator!=(const GStringT<char>&, const char*);
template bool operator!=(const char*, const GStringT<char>&);
template bool operator<(const GStringT<char>&, const GStringT<char>&);
template bool SetInt(GStringT<char>&, int);
template bool SetFloat(GStringT<char>&, float);
template bool SetDouble(GStringT<char>&, double);
template bool SetBool(GStringT<char>&, bool);
