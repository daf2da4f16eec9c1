/*
 * Walks the text once by bytes, copying ASCII letters and digits and, unless told otherwise,
 * reserved characters, and appending an escape for whatever else it meets. Non-ASCII bytes are
 * first tried as a UTF-8 sequence, and a byte that starts none is widened by toUTF8. Escaping is
 * the default branch, so Encode does not consult the unsafe list.
 */
#include "base/CURLEncode.h"

#include "base/UTF8.h"

#include <cstring>

#include <string>

namespace {

constexpr char unsafe[] = " \"<>#{}|\\^~[]`";
constexpr char reserved[] = "$&+,./:;=?@-_!*()'";

void AppendEscape(std::string& out, unsigned char c)
{
    static const char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
}

bool IsAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Length of the valid UTF-8 sequence at p (at most n bytes available), 0 when there is none.
int Utf8SequenceLength(const char* p, int n)
{
    // A copy bounded by n, so that decoding stops at the text's end (it may hold zero bytes).
    unsigned char buffer[8] = {0};
    memcpy(buffer, p, (size_t)(n < 7 ? n : 7));
    const unsigned char* cursor = buffer;
    const int c = utf8nextcinc(cursor);
    return c == utf8Invalid || c < 0x80 ? 0 : (int)(cursor - buffer);
}

}  // namespace

const char* const CURLEncode::m_lpszUnsafeString = unsafe;
const char* const CURLEncode::m_lpszReservedString = reserved;
const int CURLEncode::m_iUnsafeLen = sizeof(unsafe) - 1;
const int CURLEncode::m_iReservedLen = sizeof(reserved) - 1;

unsigned CURLEncode::toUTF8(char c)
{
    const unsigned char u = (unsigned char)c;
    if (u < 0x80)
        return u;
    // 0xE9 gives 0xC3 from its top two bits and 0xA9 from its low six, so 0xC3A9.
    return (unsigned)(0xC0 | (u >> 6)) << 8 | (0x80 | (u & 0x3F));
}

GStringT<char> CURLEncode::Encode(GStringT<char> text, int escapeReserved)
{
    const char* p = text.getString();
    const int n = text.getLength();
    std::string out;
    out.reserve((size_t)n);
    for (int i = 0; i < n;) {
        const unsigned char c = (unsigned char)p[i];
        if (c >= 0x80) {
            const int len = Utf8SequenceLength(p + i, n - i);
            if (len > 0) {
                for (int k = 0; k < len; ++k)
                    AppendEscape(out, (unsigned char)p[i + k]);
                i += len;
            } else {
                // Only this one byte is consumed, so a valid sequence right after a stray byte is
                // still recognised.
                const unsigned u = toUTF8((char)c);
                AppendEscape(out, (unsigned char)(u >> 8));
                AppendEscape(out, (unsigned char)(u & 0xFF));
                ++i;
            }
            continue;
        }
        // strchr also matches the terminator, so without the test for zero an embedded zero byte
        // would pass as reserved and go out unescaped.
        const bool isReserved = c && strchr(reserved, c);
        if (IsAsciiAlnum(c) || (isReserved && !escapeReserved)) {
            out += (char)c;
        } else {
            AppendEscape(out, c);  // "%", unsafe, reserved on request, control, DEL
        }
        ++i;
    }
    return GStringT<char>(out.data(), (int)out.size());
}
