#pragma once
// The one road by which a world named by a file name or URL is fetched and read. The player
// (and through it the window) and the probe tool take it, so a world that one of them opens the
// others open too.

class GFile;
class GReporter;
class SnScene;

// Fetches (for URLs), unpacks and identifies the request in file. Answers the file's status:
// negative when it failed, which is then reported with the URL and the reason.
int FetchWorld(GFile* file, const char* url, GReporter* reporter);

// Reads the fetched file's world into scene, whether it lies in a local file, an unpacked
// archive or the URL itself (data:). Answers the scene reader's result.
int ReadWorldScene(GFile* file, GReporter* reporter, SnScene* scene);
