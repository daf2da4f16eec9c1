#pragma once
// Names derived from URLs: the base of a URL and the cache file name of a request.

#include "base/GString.h"

// The base of a URL or path (its folder part, as GFile::SetHome cuts it); answers 1.
int UrlGetBase(const char* url, GString& base);

// The flat cache name of a name: a leading cache folder and "http://" dropped, the fragment
// cut, '*', '/', ':', ';', '<', '>', '?', '\' and '|' folded to '_', at most 250 characters.
// A folded or cut name carries a short hash of the name, so distinct names never share one;
// a name that would be empty, "." or ".." gives the empty string. Answers false.
int UrlGetLocalFileName_FromLocalFilePath(const char* name, GString& out);

// The URL cache's local path of a URL, relative to the cache folder (true), or else the flat
// cache name above.
int UrlGetLocalFileName_FromUrl(const char* url, GString& out);
