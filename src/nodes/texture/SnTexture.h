#pragma once
// SnTexture: the base of every texture node. It holds the wrap flags, the option words of
// "parameter", the load priority, the "isFlipped" output, the counted handle on the render
// state's texture object and the status flags that tell the appearance whether the texture is
// defined and how it blends. Subclasses obtain their pixels and end in one of the Define
// overloads; Apply binds the texture object for drawing.

#include <cstdint>
#include <ctime>

#include "render/D3DCompat.h"
#include "render/GNodeRoles.h"
#include "render/GTexture.h"
#include "resources/GFileFormat.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"

class GFileRef;
class GImage;
class GTraversal;
class GglRenderTraversal;
class SnCopyContext;
class GRenderState;
class SnFieldRegistration;
class SnPixelTexture;
class SnSFImage;
struct image_;

class SnTexture : public SnAttribute, public GTextureRole {
    SN_NODE_DECLARE_ABSTRACT(SnTexture);

public:
    enum StatusFlags : uint32_t {
        definedFlag = 0x1,    // defined (also after a failure): the appearance does not ask again
        alphaFlag = 0x2,      // the picture has alpha
        alphaTestFlag = 0x4,  // the alpha is only on or off: alpha test instead of blending
        greyFlag = 0x8,       // grey picture: the material's diffuse colour is kept
        subclassFlag = 0x10
    };

    // Option bits of the "parameter" words; they are also the key under which texture objects
    // are shared.
    enum OptionBits : int {
        optionFlip = 0x10,
        optionNoMipmap = 0x100,
        optionAnimated = 0x200,
        optionSubTexture = 0x400,
        optionNoAlphaBlend = 0x8000,
        optionPreload = 0x10000,
        optionColorKey = 0x20000,
        optionManaged = 0x40000,
        optionForceMipmap = 0x80000,
        optionNoAutoMipmap = 0x200000,
        optionCompress = 0x400000
    };

    SnTexture();
    ~SnTexture() override;

    using SnAttribute::Do;
    // Without texturing through the appearance, an undefined texture defines itself ahead.
    int Do(GglRenderTraversal& t) override;
    // Leaves the texture undefined and releases the texture object.
    void Term() override;
    // Every prototype instance gets a texture node of its own.
    bool computeCopyOnInstance(SnCopyContext& ctx) override;

    // The "set_priority" handler: stores the value and sends it.
    void set_priority(SnField* value);
    // The "set_lod" handler of the subclasses that have one: the level for the texture object.
    void set_lod(SnField* value);
    // The modification time of the texture's URL from the "lastModified" word of "parameter",
    // an ISO 8601 date whose fields are read as UTC (a zone suffix is accepted, its offset not
    // applied); false, stamp unchanged, without a readable one.
    bool GetLastModified(std::time_t& stamp) const;

    // The option bits of the words of "parameter" that texture definitions read; "flip" only
    // when asked (the file road does not read it).
    int getOptionBits(bool withFlip) const;

    // From raw pixels of a surface format; the render state's answer (non-zero on success).
    virtual int Define(GglRenderTraversal& t, int format, int width, int height, int components,
                       const unsigned char* pixels, int optionBits);
    // From a decoded image record.
    virtual int Define(GglRenderTraversal& t, image_* image, int optionBits);
    // From an SFImage value; no image (or an empty one) defines the node without a texture.
    virtual int Define(GglRenderTraversal& t, SnSFImage* image);
    // From a local file, or a picture already decoded from it.
    virtual int Define(GglRenderTraversal& t, const char* path, const char* url, GFileFormat format,
                       bool noShare, GImage* image);
    // Takes over a texture object the render state holds for this URL and these options.
    virtual int TryDefineByUrl(GglRenderTraversal& t, const char* url, bool reload);
    // The node's own definition step; the base only marks the node defined.
    virtual int Define(GglRenderTraversal& t);
    // The texture object exists and its definition failed.
    virtual bool CantLoad();
    // The node's binding step; the base binds nothing.
    virtual int Apply(GglRenderTraversal& t);
    virtual SnTexture* EvalTexture(GglRenderTraversal&) { return this; }
    // The texture's picture read back into a PixelTexture, made into out (with one reference
    // for the caller) when out is null. options: "width=..,height=..,format=..". 1 on success;
    // 0 without a player (nothing made) or when reading back fails.
    virtual int GetPixelTexture(SnPixelTexture*& out, const char* options);
    // Reading a texture back is not provided: E_FAIL.
    virtual int GetPixelTexture(GRenderState& rs, D3DFORMAT format, int width, int height,
                                SnPixelTexture* out);
    virtual bool IsCompositeTexture() { return false; }
    // A texture drawn by the browser draws its scene when due; false when it cannot be used.
    virtual bool Update(GglRenderTraversal&) { return true; }
    // After a group drew the texture's picture itself: the picture is that of world time `time`,
    // so the texture's own scene does not overwrite it in the same frame.
    virtual void MarkUpdated(double time) { }

    // Binds the texture object on the current stage with wrap and alpha state; answers the
    // ApplyBits (0: nothing bound).
    int Apply(GglRenderTraversal& t, bool wrapS, bool wrapT, bool hasAlpha, bool blending);

    // The appearance's texture step: binds x (or, for none, switches texturing off) as the
    // traversal's texture, defining it first when needed, and answers the texture flags.
    static int BindForAppearance(GglRenderTraversal& t, SnTexture* x);
    int BindAsWalkTexture(GglRenderTraversal& t) override { return BindForAppearance(t, this); }

    bool isDefined() const { return (statusFlags & definedFlag) != 0; }
    uint32_t getStatusFlags() const { return statusFlags; }
    GTexture* getTexture() const { return textureHandle.get(); }
    // Lets go of the texture object when the device's surfaces are lost; the next draw
    // makes it again.
    void ReleaseSurface() { ReleaseTexture(); }

    SnSFBool repeatS;
    SnSFBool repeatT;
    SnMFString parameter;
    SnSFBool isFlipped;
    SnSFFloat priority;

protected:
    // Takes the alpha, alpha-test, grey and flipped state of the texture object, sends
    // "isFlipped", sets the defined flag and answers answer.
    int TakeOver(int answer);
    // Releases the texture object.
    void ReleaseTexture();
    // Gives a request without a base URL the walk's home (or, outside any world, the player's):
    // what the node's own URLs resolve against, whatever file it loaded last.
    static void TakeHomeUrl(GFileRef& request, GTraversal& t);
    // The option bits every file definition of the class starts with.
    virtual int StartOptionBits() const { return 0; }

    GTextureHandle textureHandle;
    uint32_t statusFlags = 0;
};
