/*
 * Collects written text in memory through open_memstream, whose buffer and size are current only
 * after a flush or close.
 */
#include "io/GioStringStream.h"

#include <cstdlib>

GioStringStream::GioStringStream() : AStream(nullptr, "n")
{
    file = open_memstream(&buffer, &size);
    direction = writing;
    status = file ? 0 : -1;
}

GioStringStream::~GioStringStream()
{
    Close();
    free(buffer);
}

GString GioStringStream::getText()
{
    if (file)
        fflush(file);
    return buffer ? GString(buffer, (int)size) : GString();
}
