#pragma once
// Blob: a growable byte buffer with a current position: the value of byte-string fields and the
// packing of script values into bytes. Reads and writes raw bytes, zero-terminated strings and
// arrays of 2-, 4- and 8-byte values with their bytes reversed; converts to and from Base64 text
// and gives a hex dump for display.

#include "base/GString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Blob {
public:
    // Raw bytes
    // Copies up to n bytes from the position; answers the count and advances by it.
    unsigned long read(unsigned char* dst, unsigned long n);
    // Points *p at the bytes at the position (read in place); advances as read does.
    unsigned long read(unsigned char** p, unsigned long n);
    // Copies n bytes at the position (overwriting, lengthening with zero bytes as needed).
    void write(const unsigned char* src, unsigned long n);
    // Makes room for n bytes at the position, advances past them and answers where they start;
    // null when the blob would exceed its size limit.
    unsigned char* prepareWrite(unsigned long n);

    // Strings (UTF-8, unconverted)
    void writeString(const char* text);  // with its terminating zero byte
    // False, with the position at the end and out unchanged, when no zero byte is left.
    bool readString(GStringT<char>* out);
    unsigned long readStringArray(GStringT<char>* out, unsigned long n);

    // Values with their bytes reversed (least significant byte first); reads answer the number
    // of whole values read.
    unsigned long mfReadSwapping2(unsigned short* values, unsigned long n);
    unsigned long mfReadSwapping4(unsigned int* values, unsigned long n);
    unsigned long mfReadSwapping8(unsigned long long* values, unsigned long n);
    void mfWriteSwapping2(const unsigned short* values, unsigned long n);
    void mfWriteSwapping4(const unsigned int* values, unsigned long n);
    void mfWriteSwapping8(const unsigned long long* values, unsigned long n);

    // Text forms of the whole blob
    // Base64 in CR LF separated lines of 76 characters, "=" padded.
    void encodeBase64(GStringT<char>* out) const;
    // Replaces the content with the bytes of the first length characters of text (up to a zero
    // byte); the position becomes 0. Characters outside the alphabet are skipped; text holding
    // anything but the alphabet, padding and white space, or a cut group, is reported as an
    // error and answers false (the bytes that could be decoded stay).
    bool decodeBase64(const char* text, int length);
    // Lines of 16 bytes: offset, two groups of 8 hex bytes, the bytes as characters.
    void hexDump(GStringT<char>* out) const;

    // Size and position
    int getLength() const { return (int)bytes.size(); }
    void setLength(int n);  // truncates or lengthens with zero bytes; the position stays inside
    int getPosition() const { return position; }
    void setPosition(int p) { position = p < 0 ? 0 : p > getLength() ? getLength() : p; }
    const unsigned char* getData() const { return bytes.data(); }

    // Set by users that store multi-byte values reversed; the blob's own operations ignore it.
    bool reverseBytes = false;
    // The byte order of the packed values: the host's, unless reverseBytes is set.
    bool isBigEndian() const { return reverseBytes != hostIsBigEndian; }
    void setBigEndian(bool big) { reverseBytes = big != hostIsBigEndian; }
    static constexpr bool hostIsBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
    static const char* const cBigEndianString;     // "big-endian"
    static const char* const cLittleEndianString;  // "little-endian"

    // The largest element count a length prefix read from the blob may announce.
    int arrayLengthLimit = 1 << 20;

    // Drops the bytes and their storage; the position becomes 0, the order and limit stay.
    void clear()
    {
        std::vector<unsigned char>().swap(bytes);
        position = 0;
    }

    enum { maxLength = INT32_MAX };

private:
    template <class V> unsigned long readSwapping(V* values, unsigned long n);
    template <class V> void writeSwapping(const V* values, unsigned long n);
    unsigned long available() const { return bytes.size() - (std::size_t)position; }

    std::vector<unsigned char> bytes;
    int32_t position = 0;
};
