#pragma once
// Url files: small text files of "key value" lines that stand for another resource (its URL or a
// local copy, with its content type, size and time stamps).

class GFile;

// Reads the url file at path into file. -1 when it cannot be opened or names neither a "url" nor
// a "file" (before "end"); 1 otherwise.
int ReadUrlFile(GFile& file, const char* path);
