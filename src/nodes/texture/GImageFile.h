#pragma once
// GImageFile: the resource file of one image URL. A resource-manager worker fetches it like any
// resource and then decodes the picture it carries with the texture read options of the
// render state that asked; the texture node later defines its texture from that picture on the
// GUI thread. GImageFileRef is the request of image textures: the files it makes are image
// files, so requests for one URL share one download and one decode.

#include "media/image/GImage.h"
#include "resources/GFile.h"
#include "resources/GFileRef.h"

class GImageFile : public GFile {
    RT_DECLARE_TYPE(GImageFile);

public:
    GImageFile() = default;
    explicit GImageFile(const GImageReadOptions* options) : readOptions(options) { }
    // Frees the picture under its lock.
    ~GImageFile() override;

    // Same URL (or, without one, the same local name), owners agreeing, and this file of
    // other's class; unlike other resources, the never-share flag is not consulted.
    bool CanShareRequest(GFile* other) override;
    // The load step, then the decode of the picture (once). A failed decode marks the file
    // unusable (state 4), unless its content is in its URL. Runs under mutex.
    int ProcessEx() override;
    // A device change waits for a decode that holds the picture.
    void OnDeviceDestroy(GRenderDevice* device) override;
    void OnDeviceReset(GRenderDevice* device) override;
    void OnDeviceLost(GRenderDevice* device) override;

    // Decodes the local file (or its stream, with load flag 0x80) into the picture; options
    // default to the file's own. Answers whether the decode succeeded.
    bool ProcessImage(const GImageReadOptions* options);
    // Forgets the decoded picture (its pixels freed under the picture lock).
    void DropPicture();
    // The content is in the URL itself (data:).
    bool ContentInUrl() const;
    // The content is at hand to decode: a verified local copy, or the content of a data: URL.
    bool HasContent() const;

    bool pictureProcessed = false;
    int32_t decodeResult = -6;

private:
    // Reads the local (or unpacked) file into the picture; the reader's answer.
    int ReadLocal(const GImageReadOptions* options);
    // Decodes a data: URL's content as the same bytes in a file are, by the format its media
    // type or else its first bytes name: in memory by the file readers, or, for the formats the
    // render state reads itself, through a temporary file. Answers whether it succeeded.
    bool ProcessContent(const GImageReadOptions* options);

public:
    GImage picture;
    const GImageReadOptions* readOptions = nullptr;
};

class GImageFileRef : public GFileRef {
public:
    GFile* NewFile() override;
    // Decodes a loaded file on the calling thread when nobody has yet; answers the state.
    int Process() override;
    // Content that neither its media type nor its first bytes name as a picture format: no
    // picture reader would take it.
    bool RefusesContent(const unsigned char* head, size_t count, GFileFormat format,
                        GString& why) override;

    const GImageReadOptions* readOptions = nullptr;  // for the next file made
};
