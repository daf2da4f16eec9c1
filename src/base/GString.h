#pragma once
// GStringT: the string class of the system.
//
// Short strings (up to 11 characters) live in an inline buffer, which shares its room with the
// heap block's size; longer ones in a heap block of exactly the size asked for (no spare room, no
// doubling). The length may be left unset after the buffer was written directly (formatting,
// direct copies); it is measured on the next read.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

template <class T> class GStringT {
public:
    enum { inlineSize = 12 };

    // Construction
    GStringT();
    GStringT(const T* text);  // null gives the empty string
    // Exactly n bytes; null or n <= 0 gives the empty string. A short text is copied here, inline:
    // readers make most of their strings this way.
    GStringT(const T* text, int n) : data(inlineBuffer), length(0)
    {
        if (text && (unsigned)n < (unsigned)inlineSize) {
            putInline(text, n);
            return;
        }
        inlineBuffer[0] = 0;
        if (text && n > 0)
            makeBlock(text, n);
    }
    GStringT(const GStringT& other);
    GStringT(GStringT&& other) noexcept;  // takes over a heap block, copies inline text
    ~GStringT();

    // Assignment
    GStringT& operator=(const GStringT& other);
    GStringT& operator=(GStringT&& other) noexcept;
    GStringT& operator=(const T* text);
    // Negative n: measured with strlen. A short text into a string that keeps its text inline is
    // copied here, inline; it may lie in this string's own buffer.
    GStringT& Assign(const T* text, int n = -1)
    {
        if (text && (unsigned)n < (unsigned)inlineSize && isInline()) {
            putInline(text, n);
            return *this;
        }
        return assignAny(text, n);
    }

    // Appending
    GStringT& operator+=(const T* text);
    GStringT& operator+=(const GStringT& other);

    // Room: makes room for n more characters after the current length; the content stays.
    // Returns the (possibly moved) buffer.
    T* expand(int n);

    // Formats into the string with a bound of n bytes (text cut at n - 1 characters), leaves the
    // length unset and returns the length of the complete formatted text. n <= 0 formats
    // without a bound. Numbers are formatted in the "C" locale.
    int FormatN(int n, const T* format, ...) __attribute__((format(printf, 3, 4)));
    int FormatNV(int n, const T* format, va_list args);

    // Replaces every occurrence of pattern by replacement (null replacement: deletes);
    // returns the number of replacements.
    int Replace(const T* pattern, const T* replacement);

    // Access
    int getLength() const;  // measures once when the length is unset
    bool isEmpty() const { return getLength() == 0; }
    const T* getString() const { return data; }
    const T* c_str() const { return data; }
    operator const T*() const { return data; }
    T operator[](int i) const { return data[i]; }

    // Direct writing: the buffer holds bufferSize() bytes. After writing, set the length with
    // setLength(n) (writes the terminator at n) or leave it unset with setLength(-1).
    T* getBuffer() { return data; }
    int bufferSize() const { return isInline() ? (int)inlineSize : capacity; }
    bool isInline() const { return data == inlineBuffer; }
    void setLength(int n);

private:
    // n < inlineSize bytes into the inline buffer, by loads of a fixed size, the last overlapping
    // the first, so that neither side is touched past them (a call to the general copy costs
    // more than the copy). Each load comes before its stores, and a text inside this buffer
    // starts at or after its start, so such a text is copied right too.
    void putInline(const T* text, int n)
    {
        char* to = reinterpret_cast<char*>(inlineBuffer);
        const char* from = reinterpret_cast<const char*>(text);
        const size_t bytes = (size_t)n * sizeof(T);
        if (bytes >= 8) {
            uint64_t a, b;
            __builtin_memcpy(&a, from, 8);
            __builtin_memcpy(&b, from + bytes - 8, 8);
            __builtin_memcpy(to, &a, 8);
            __builtin_memcpy(to + bytes - 8, &b, 8);
        } else if (bytes >= 4) {
            uint32_t a, b;
            __builtin_memcpy(&a, from, 4);
            __builtin_memcpy(&b, from + bytes - 4, 4);
            __builtin_memcpy(to, &a, 4);
            __builtin_memcpy(to + bytes - 4, &b, 4);
        } else if (bytes > 0) {
            to[0] = from[0];
            to[bytes / 2] = from[bytes / 2];
            to[bytes - 1] = from[bytes - 1];
        }
        inlineBuffer[n] = 0;
        length = n;
    }
    GStringT& assignAny(const T* text, int n);  // the general road of Assign
    void makeBlock(const T* text, int n);       // a new string's text of n >= inlineSize
    bool ownsPointer(const T* p) const
    {
        const uintptr_t a = (uintptr_t)p, start = (uintptr_t)data;
        return a >= start && a < start + bufferSize() * sizeof(T);
    }
    void makeRoom(int need);  // growth: exact-size heap block when need > inlineSize
    void freeBlock();

    T* data;
    mutable int32_t length;  // < 0: unset
    union {
        T inlineBuffer[inlineSize];
        int32_t capacity;  // heap block size, while data is off the inline buffer
    };
};

typedef GStringT<char> GString;

// Comparison by text (strcmp); ordered containers keyed by strings use operator<.
template <class T> bool operator==(const GStringT<T>& a, const GStringT<T>& b);
template <class T> bool operator==(const GStringT<T>& a, const T* b);
template <class T> bool operator==(const T* a, const GStringT<T>& b);
template <class T> bool operator!=(const GStringT<T>& a, const GStringT<T>& b);
template <class T> bool operator!=(const GStringT<T>& a, const T* b);
template <class T> bool operator!=(const T* a, const GStringT<T>& b);
template <class T> bool operator<(const GStringT<T>& a, const GStringT<T>& b);

// Value to text. SetInt, SetFloat and SetDouble reserve 60, 60 and 90 characters, format with
// "%d", "%g" and "%.16lg" ("C" locale), leave the length unset and return true. SetBool writes
// "TRUE" or "FALSE" and returns the value.
template <class T> bool SetInt(GStringT<T>& s, int value);
template <class T> bool SetFloat(GStringT<T>& s, float value);
template <class T> bool SetDouble(GStringT<T>& s, double value);
template <class T> bool SetBool(GStringT<T>& s, bool value);
