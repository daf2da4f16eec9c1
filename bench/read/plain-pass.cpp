// The floor for reading a classic-encoding world: one pass over the file's bytes that skips
// blanks, commas and comments, and converts every number into the array of the list it stands
// in (integers to 32-bit, reals to float), as a reader must at least do. Words, strings and
// braces are stepped over. Prints "OK <file> numbers=<n> tokens=<t> ms=<time>", the time
// covering the file read as well as the pass.
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

int main(int argc, char** argv)
{
    int failures = 0;
    for (int a = 1; a < argc; ++a) {
        const auto start = std::chrono::steady_clock::now();
        FILE* f = std::fopen(argv[a], "rb");
        if (!f) {
            std::printf("FAIL open %s\n", argv[a]);
            ++failures;
            continue;
        }
        std::vector<char> text;
        if (std::fseek(f, 0, SEEK_END) == 0) {
            const long size = std::ftell(f);
            if (size > 0)
                text.reserve((size_t)size + 1);
            std::fseek(f, 0, SEEK_SET);
        }
        char block[65536];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, f)) > 0)
            text.insert(text.end(), block, block + got);
        std::fclose(f);
        text.push_back(0);

        std::vector<std::vector<float>> reals;
        std::vector<std::vector<int32_t>> integers;
        std::vector<float> realList;
        std::vector<int32_t> intList;
        long numbers = 0, tokens = 0;
        const char* p = text.data();
        const char* end = p + text.size() - 1;
        auto isNumberStart = [](char c) {
            return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
        };
        while (p < end) {
            const char c = *p;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',') {
                ++p;
                continue;
            }
            if (c == '#') {
                while (p < end && *p != '\n' && *p != '\r')
                    ++p;
                continue;
            }
            ++tokens;
            if (isNumberStart(c)) {
                // Digits accumulated on the way; up to 15 digits with a power of ten up to 22
                // convert exactly with one multiplication, anything else through from_chars.
                const char* q = p;
                bool negative = *q == '-';
                q += *q == '-' || *q == '+';
                uint64_t mantissa = 0;
                int digits = 0, scale = 0, exponent = 0;
                bool real = false;
                for (; *q >= '0' && *q <= '9'; ++q, ++digits)
                    mantissa = mantissa * 10 + uint64_t(*q - '0');
                if (*q == '.') {
                    real = true;
                    for (++q; *q >= '0' && *q <= '9'; ++q, ++digits, ++scale)
                        mantissa = mantissa * 10 + uint64_t(*q - '0');
                }
                if (*q == 'e' || *q == 'E') {
                    real = true;
                    const char* e = q + 1;
                    const bool negativeExponent = *e == '-';
                    e += *e == '-' || *e == '+';
                    for (; *e >= '0' && *e <= '9'; ++e)
                        exponent = exponent * 10 + (*e - '0');
                    exponent = negativeExponent ? -exponent : exponent;
                    q = e;
                }
                const int power = exponent - scale;
                if (!real && digits <= 9) {
                    intList.push_back(int32_t(negative ? -int64_t(mantissa) : int64_t(mantissa)));
                } else if (digits <= 15 && power >= -22 && power <= 22) {
                    double v = double(mantissa);
                    v = power >= 0 ? v * powers[power] : v / powers[-power];
                    realList.push_back(float(negative ? -v : v));
                } else {
                    double v = 0;
                    std::from_chars(p + (*p == '+'), q, v);
                    realList.push_back(float(v));
                }
                p = q > p ? q : p + 1;
                ++numbers;
                continue;
            }
            if (c == '"') {
                for (++p; p < end && *p != '"'; ++p)
                    if (*p == '\\' && p + 1 < end)
                        ++p;
                ++p;
                continue;
            }
            if (c == '[' || c == ']') {  // a list begins or ends: the values gathered are its own
                if (!realList.empty())
                    reals.push_back(std::move(realList));
                if (!intList.empty())
                    integers.push_back(std::move(intList));
                realList.clear();
                intList.clear();
                ++p;
                continue;
            }
            if (c == '{' || c == '}') {
                ++p;
                continue;
            }
            // A word: up to a blank, a separator or a control byte; bytes from 0x80 belong to it
            // (taken unsigned), and a byte that starts nothing else is stepped over alone.
            const char* word = p;
            while (p < end && (unsigned char)*p > ' ' && *p != ',' && *p != '[' && *p != ']' &&
                   *p != '{' && *p != '}' && *p != '#')
                ++p;
            if (p == word)
                ++p;
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        std::printf("OK %s numbers=%ld tokens=%ld lists=%zu ms=%.1f\n", argv[a], numbers, tokens,
                    reals.size() + integers.size(), ms);
    }
    return failures ? 1 : 0;
}
