#pragma once
// The hook through which a stream tells whoever opened it how far reading has come, and through
// which that party can stop the read.

#include "resources/ComCompat.h"

class IProgressObserver : public IUnknown {
public:
    // fraction is 0..1; name is the stream's name, "" when it has none (never null).
    virtual void OnProgress(float fraction, const char* name) = 0;
    // Non-zero when reading should stop; the stream then answers E_ABORT.
    virtual int IsAborted() = 0;

protected:
    ~IProgressObserver() = default;
};
