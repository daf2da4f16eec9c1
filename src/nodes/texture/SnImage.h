#pragma once
// SnImage: the Image node, an image texture whose picture is read on the calling thread into its
// own "image" field, so routes and scripts see the pixels; "alpha" and "alphaColor" rewrite the
// picture's alpha. The texture is made from the field, not from the decoder. The texture base's
// defined flag doubles as the loaded flag: it is set once a read was tried, even a failed one.
//
// SnScaledImage takes its picture from another image node ("srcImage"), scaled to a size chosen
// by "scale"; without a source it loads its own url like an Image. Files cannot create it by
// name.

#include "nodes/texture/SnImageTexture.h"
#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFEnum.h"
#include "scenegraph/SnSFImage.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFVec.h"

class GTraversal;

class SnImage : public SnImageTexture {
    SN_NODE_DECLARE(SnImage);

public:
    SnImage();

    using SnImageTexture::Define;
    // Loads the picture when not loaded yet, then defines the texture from "image" when it
    // changed; 1 when the texture is usable.
    int Do(GglRenderTraversal& t) override;
    int Define(GglRenderTraversal& t) override { return Do(t); }
    // Binds the texture made from "image"; a node whose read failed binds nothing and is not
    // read again.
    int Apply(GglRenderTraversal& t) override;
    bool CantLoad() override { return false; }
    int OnFieldChanged(SnField* field) override;

    // Defines the texture from the pixels; sets the loaded flag and clears the pending mark.
    int Define(GglRenderTraversal& t, SnSFImage* picture) override;
    // The picture, loading it first when loading is allowed; null while it is not loaded.
    SnSFImage* getImage(GglRenderTraversal& t);
    SnSFImage* getImage(GTraversal& t);
    // Rewrites the alpha unless "alpha" has its default value; whether the picture changed. The
    // field is changed silently: the caller sends its event.
    bool ApplyAlpha();
    virtual int Define(GglRenderTraversal& t, const char* path, const char* url, GFileFormat format,
                       bool noShare);
    // Reads the local file into "image": the reader's negative code, or 1. Either way the node is
    // loaded afterwards.
    virtual int Define(GTraversal& t, const char* path, const char* url, GFileFormat format,
                       bool noShare, GImage* image);
    // The url state machine, loading on the calling thread: 1 once a read was made.
    int Load(GTraversal& t);

    bool isLoadedImage() const { return isDefined(); }
    bool isDefinePending() const { return imageChanged; }

    SnSFImage image;
    SnSFFloat alpha;
    SnSFColor alphaColor;

protected:
    class UrlLoad;

    // The Image's fields, which the scaled image's table starts with.
    void registerImageFields(SnFieldRegistration& registration);

    // "image" holds new pixels: the texture is made again (a new object when the size differs).
    void ImageReplaced();
    // Marks "image" changed and fires its connections, without the node's own handler.
    void SendImageEvent();
    // Steps shared by the Image's and the scaled image's Do once the pixels are settled.
    int DefineWhenPending(GglRenderTraversal& t);
    bool mayLoad(const GTraversal& t) const;

    bool imageChanged = false;
};

class SnScaledImage : public SnImage {
    SN_NODE_DECLARE(SnScaledImage);

public:
    enum Scale { scaleNone = 0, scaleToWindow = 1, scaleToSize = 2, scaleByFactor = 3 };

    SnScaledImage();

    using SnImage::Define;
    // Takes the pixels from the source once (again on each window size change in TO_WINDOW
    // mode), then draws as an Image; 0 while the source has no valid picture.
    int Do(GglRenderTraversal& t) override;
    int Define(GglRenderTraversal& t) override { return Do(t); }
    // A change of a scaling field makes the node scale again.
    int OnFieldChanged(SnField* field) override;
    int Define(GglRenderTraversal& t, SnSFImage* picture) override;
    int Define(GglRenderTraversal& t, const char* path, const char* url, GFileFormat format,
               bool noShare) override;
    // Scaling for a traversal without a render state: 1 done or nothing to do, 0 no valid source,
    // -1 for TO_WINDOW (it needs the window).
    int ApplyScale(GTraversal& t);
    virtual int Define(GTraversal& t, const char* path, const char* url, GFileFormat format,
                       bool noShare);

    // The target size for a source of w x h; TO_WINDOW uses the window size given.
    void ScaledSize(int w, int h, int windowWidth, int windowHeight, int& width, int& height) const;

    SnSFNode srcImage;
    SnSFEnum scale;
    SnSFVec2f scaleFactor;
    SnSFBool filter;

private:
    // The source's picture (an Image, a scaled image or a PixelTexture), or null when there is
    // none with pixels and a positive size.
    template <class Traversal> SnSFImage* Source(Traversal& t);
    // Resamples the source into "image"; sends the event when the picture changed.
    void Resample(SnSFImage& source, int width, int height);
};
