// Binary PPM (P6) decoding.

#include <cstdio>
#include <cstring>

#include "base/ReadableFile.h"
#include "media/image/ImageReaders.h"

namespace {

constexpr int kLineLength = 256;

}  // namespace

// The path also serves as the name in messages, and the file is closed whatever the result.
int ppm_read(image_* record, const char* path)
{
    FILE* file = FopenReadableFile(path);
    if (!file)
        return kImageCannotOpen;
    const int status = ppm_read(record, file, path);
    std::fclose(file);
    return status;
}

int ppm_read(image_* record, FILE* file, const char* name)
{
    if (!file)
        return kImageCannotOpen;
    char line[kLineLength];
    int status = kImageBadData;
    int width = 0, height = 0;
    char tail = 0;
    // The signature must have a line to itself: "P6 640 480" on one line is refused.
    if (std::fgets(line, sizeof line, file) && std::strcmp(line, "P6\n") == 0) {
        bool haveSize = false;
        while (std::fgets(line, sizeof line, file)) {
            if (line[0] == '#')
                continue;
            // The trailing character proves that the size ends its line. "640 480\n" passes, while
            // "640 480 255\n" leaves a space in tail and is refused.
            haveSize = std::sscanf(line, "%d %d%c", &width, &height, &tail) == 3 && tail == '\n';
            break;
        }
        // The maximum sample value line is read and ignored.
        if (haveSize && (width < 1 || height < 1)) {
            image_refuse_empty(name, width, height);
            status = kImageBadData;
        } else if (haveSize && std::fgets(line, sizeof line, file)) {
            status = image_alloc(record, kFmtRGB, width, height);
            if (status == kImageOk) {
                // The samples are read in one block straight into the record; if the file runs
                // short, the record is freed, so no partial picture remains.
                if (std::fread(record->pixels, 1, size_t(record->byteSize), file) !=
                    size_t(record->byteSize)) {
                    image_free(record);
                    status = kImageReadError;
                } else {
                    // Success is 1 here, unlike the PNG and Targa readers, which return kImageOk.
                    status = 1;
                }
            }
        } else {
            status = kImageBadData;
        }
    }
    return status;
}
