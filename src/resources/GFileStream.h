#pragma once
// A stream over an open file descriptor.

#include "base/ReadableFile.h"
#include "base/Ref.h"
#include "resources/GStream.h"
#include "resources/IProgressObserver.h"

#include <memory>

class GFileStream : public GStream {
public:
    // Opens path read-only when readOnly is non-zero, else write-only with create (and truncation
    // when truncate is non-zero); new files get mode 0640. A file opened for reading is read no
    // further than the size it had when opened (saying so when it changed meanwhile). *result (when given) receives S_OK or
    // the open's failure (errno in the low 16 bits); a failed object stays valid with descriptor -1.
    GFileStream(const char* path, int readOnly, int truncate, IProgressObserver* observer,
                HRESULT* result);
    ~GFileStream() override;

    HRESULT Read(void* buffer, ULONG count, ULONG* got) override;
    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override;
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
    HRESULT Stat(STATSTG* record, DWORD flags) override;
    virtual HRESULT SetProgressObserver(IProgressObserver* observer);

    int GetDescriptor() const { return fd; }
    uint32_t GetBytesRead() const { return bytesRead; }

private:
    int fd = -1;
    uint32_t bytesRead = 0;
    int64_t position = 0;
    std::unique_ptr<OpenFileBound> bound;  // only for reading
    Ref<IProgressObserver> observer;
};
