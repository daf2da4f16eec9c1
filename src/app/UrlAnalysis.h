#pragma once
// The kinds of URL the window opens, and the parts of an "image:" or "stereoimage:" URL.

#include "base/GString.h"

// Kinds answered by AnalyzeUrl.
enum UrlKind {
    kUrlPage = 0,         // contains ".html" or ".htm"
    kUrlImage = 1,        // begins with "image:"
    kUrlStereoImage = 2,  // begins with "stereoimage:"
    kUrlStream = 3,       // contains ".trif", ".mpg4" or ".mp4"
    kUrlOther = 4,
};

// The kind of url; case-sensitive tests on the text as it stands.
int AnalyzeUrl(const GStringT<char>& url);

// An image URL taken apart: "image:LEFT[;RIGHT][&key=value,...]".
struct ImageUrl {
    GString left;
    GString right;  // empty when the URL names one image
    GString mode;   // the "type" parameter, else "MONO" or "LEFT-RIGHT" by the scheme word
};

// Splits an image or stereo-image url; answers false for any other kind.
bool SplitImageUrl(const char* url, ImageUrl& out);
