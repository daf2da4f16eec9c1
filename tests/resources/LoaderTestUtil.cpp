/*
 * Holds the single definition of the counting file's shared static state.
 */
#include "LoaderTestUtil.h"

RT_IMPLEMENT_TYPE(GCountingFile, GFile)

LoadGate* GCountingFile::gate = nullptr;
std::mutex GCountingFile::logMutex;
std::vector<std::string> GCountingFile::loaded;
