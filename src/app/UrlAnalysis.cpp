/*
 * Sorts URLs into kinds by plain text tests and takes image URLs apart. SplitImageUrl asks
 * AnalyzeUrl first and goes on only for the two image kinds, so its parsing can rely on the scheme
 * word being there. Nothing is kept between calls.
 */
#include "app/UrlAnalysis.h"

#include <cstring>
#include <string>

#include "base/TextUtil.h"

int AnalyzeUrl(const GStringT<char>& url)
{
    const char* text = url.getString();
    if (!text)
        return kUrlOther;
    if (std::strncmp(text, "image:", 6) == 0)
        return kUrlImage;
    if (std::strncmp(text, "stereoimage:", 12) == 0)
        return kUrlStereoImage;
    // The scheme words are tested before this, so image:a.html counts as an image.
    for (const char* page : {".html", ".htm"})
        if (std::strstr(text, page))
            return kUrlPage;
    for (const char* stream : {".trif", ".mpg4", ".mp4"})
        if (std::strstr(text, stream))
            return kUrlStream;
    return kUrlOther;
}

bool SplitImageUrl(const char* url, ImageUrl& out)
{
    const int kind = AnalyzeUrl(GString(url));
    if (kind != kUrlImage && kind != kUrlStereoImage)
        return false;
    // Both image kinds guarantee a colon, so strchr finds one. From stereoimage:a;b&type=X, left
    // becomes a, right b and mode X.
    const std::string part(std::strchr(url, ':') + 1);
    const size_t amp = part.find('&');
    const std::string images = part.substr(0, amp);
    const size_t semicolon = images.find(';');
    out.left = images.substr(0, semicolon).c_str();
    out.right = semicolon == std::string::npos ? "" : images.substr(semicolon + 1).c_str();
    out.mode = kind == kUrlImage ? "MONO" : "LEFT-RIGHT";
    if (amp == std::string::npos)
        return true;
    const std::string parameters = part.substr(amp + 1);
    const char* cursor = parameters.c_str();
    GString key, value;
    while (SplitKeyValue(cursor, key, value, '=', ','))
        if (key == "type")
            out.mode = value;
    return true;
}
