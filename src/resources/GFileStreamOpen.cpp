// GFile: opening the content of a requested file as the buffered stream a reader consumes.

#include "resources/GFile.h"

#include "resources/GBase64DecodeBufferStream.h"
#include "resources/GStreamFactory.h"
#include "resources/GURIInputStream.h"
#include "resources/PathUtils.h"

namespace {

// The text of a stream result: the system's for a code that carries an errno.
GString ResultText(HRESULT hr)
{
    GString text;
    // An upper half of 0x8007 marks a wrapped errno in the low 16 bits: 0x80070002 yields 2, which
    // is ENOENT.
    if ((uint32_t(hr) & 0xFFFF0000u) == 0x80070000u)
        GetErrorMessage(int(uint32_t(hr) & 0xFFFFu), text);
    else
        text = "stream failure";
    return text;
}

}  // namespace

int GFile::CreateStream(Ref<GBufferedInputStream>& out, uint32_t& streamFlags, GFileFormat& fmt)
{
    HRESULT hr;
    // A verified local file wins even when the flag asks for the URL's content. SetLocalFile
    // clears localVerified, so a newly named file does not count as verified yet.
    const bool fromUrl = ((flags & kFileContentInUrl) || processedFile.isEmpty()) && !localVerified;
    if (fromUrl) {
        Ref<IStream> source;
        bool network = false;
        if (!tcsprefix(url, "data:")) {
            Ref<GURIInputStream> stream = new GURIInputStream(url, progressObserver, &hr);
            if (FAILED(hr)) {
                // Reported here with the stream's own text, whatever kFileReportErrors says;
                // returning at once keeps the general message below from repeating it.
                if (reporter)
                    reporter->Error("%s", stream->GetErrorText().c_str());
                return hr;
            }
            network = true;
            if (stream->IsHttp()) {
                TakeResponse(*stream);
                const GFileFormat code = ParseMimeType(mimeType);
                // The response's type replaces the caller's format only when it is recognised;
                // otherwise fmt goes on to the factory unchanged.
                if (code != kFormatNone)
                    fmt = code;
            }
            source = stream.get();
        } else {
            Ref<GBase64DecodeBufferStream> decoded;
            hr = GBase64DecodeBufferStream::Decode(url, decoded);
            if (FAILED(hr))
                return hr;
            source = decoded.get();
        }
        hr = GStreamFactory::CreateInputStream(source, progressObserver, out, streamFlags, fmt);
        // The factory sets its own bits; the network bit is ours.
        if (network)
            streamFlags |= GStreamFactory::network;
    } else {
        hr = GStreamFactory::CreateFileInputStream(processedFile, progressObserver, out,
                                                   streamFlags, fmt);
    }
    if (FAILED(hr) && (flags & kFileReportErrors) && reporter)
        reporter->Error("Stream open error : %s (0x%X) for %s (%s)", ResultText(hr).c_str(),
                        unsigned(hr), localFile.c_str(), url.c_str());
    return hr;
}

// Wraps a stream the caller already has, so neither the URL nor the local file is opened; they
// only name the request in the error message. A null source answers E_POINTER without a report.
int GFile::CreateStream(IStream* source, Ref<GBufferedInputStream>& out, uint32_t& streamFlags,
                        GFileFormat& fmt)
{
    if (!source)
        return E_POINTER;
    const HRESULT hr =
        GStreamFactory::CreateInputStream(source, progressObserver, out, streamFlags, fmt);
    if (FAILED(hr) && (flags & kFileReportErrors) && reporter)
        reporter->Error("Stream open error : %s (0x%8.8X) for %s (%s)", ResultText(hr).c_str(),
                        unsigned(hr), localFile.c_str(), url.c_str());
    return hr;
}

int GFile::WriteStreamToTempFile(IStream* source)
{
    GString name;
    if (!GetTempFile(name))
        return E_FAIL;
    // Points localFile and processedFile at the temporary file before anything is written, so they
    // keep that name even if the write fails. Passing false keeps a '#' or '?' in the path as part
    // of the name, and a kind other than kLocalNamed leaves escapes undecoded.
    SetLocalFile(name, kLocalTemp, false);
    return WriteStreamToFile(source, name);
}
