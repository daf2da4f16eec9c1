// image-bench: decodes image files with the system's readers and reports the time per file.
// Usage: image-bench [--repeat N] FILE...
// One line per file: "OK <file> format=<code> <w>x<h> ms=<ms per decode>" or "FAIL <file>: <code>".
// The last line sums megapixels and time per format: "TOTAL <format> files=<n> mpix=<m>
// ms=<t> mpix_per_s=<r>". Exit status 0 when every file decoded.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "media/image/ImageReaders.h"
#include "resources/GFileFormat.h"

namespace {

struct Total {
    int files = 0;
    double megapixels = 0, ms = 0;
};

const char* formatName(GFileFormat f)
{
    switch (f) {
    case kFormatJpeg:
    case kFormatStereoJpeg:
        return "jpeg";
    case kFormatPng:
        return "png";
    case kFormatGif:
        return "gif";
    case kFormatTarga:
        return "targa";
    default:
        return "other";
    }
}

}  // namespace

int main(int argc, char** argv)
{
    int repeat = 1;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--repeat") == 0) {
        repeat = std::max(1, std::atoi(argv[2]));
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: image-bench [--repeat N] FILE...\n");
        return 2;
    }
    std::map<std::string, Total> totals;
    bool allRead = true;
    for (int i = first; i < argc; ++i) {
        const char* path = argv[i];
        const GFileFormat format = GetFileType(path, nullptr);
        int status = 0, width = 0, height = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < repeat && status >= 0; ++k) {
            image_ record;
            image_zero(&record);
            status = ReadImage(format, path, nullptr, &record, false);
            width = record.width;
            height = record.height;
            image_free_all(&record);
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count() /
            repeat;
        if (status < 0) {
            std::printf("FAIL %s: %d\n", path, status);
            allRead = false;
            continue;
        }
        std::printf("OK %s format=%d %dx%d ms=%.3f\n", path, format, width, height, ms);
        Total& t = totals[formatName(format)];
        ++t.files;
        t.megapixels += double(width) * height / 1e6;
        t.ms += ms;
    }
    for (const auto& [name, t] : totals)
        std::printf("TOTAL %s files=%d mpix=%.3f ms=%.3f mpix_per_s=%.1f\n", name.c_str(), t.files,
                    t.megapixels, t.ms, t.ms > 0 ? t.megapixels / (t.ms / 1000.0) : 0.0);
    return allRead ? 0 : 1;
}
