// Start-up of the OpenGL render state: extensions, driver limits and the initial state.

#include <algorithm>
#include <cstring>
#include <sstream>

#include "render/GglRenderState.h"

namespace {

// "4.5 (Compatibility Profile) Mesa 22.3.6" -> 4, 5. Anything unreadable gives 1.1.
void ParseVersion(const char* text, int32_t& major, int32_t& minor)
{
    // The fallback is stored first and replaced only when both numbers have been read, so "4" or
    // "4.x" gives 1.1 and not a 4 paired with a minor from elsewhere.
    major = 1;
    minor = 1;
    if (!text)
        return;
    int ma = 0, mi = 0;
    const char* p = text;
    if (*p < '0' || *p > '9')
        return;
    // The bound stops a long run of digits from overflowing: reading ends once the value reaches
    // 100, so it can't pass 999. A digit left over then fails the test for the dot and the result
    // stays 1.1.
    while (*p >= '0' && *p <= '9' && ma < 100)
        ma = ma * 10 + (*p++ - '0');
    if (*p++ != '.')
        return;
    if (*p < '0' || *p > '9')
        return;
    while (*p >= '0' && *p <= '9' && mi < 100)
        mi = mi * 10 + (*p++ - '0');
    major = ma;
    minor = mi;
}

// Gives the largest power of two not above v, or 0 when v is below 1. Comparing p with v / 2
// instead of 2 * p with v keeps the doubling from overflowing near the top of the range. For 5000
// the half is 2500: 2048 is still doubled, 4096 is not, so the result is 4096.
int32_t FloorPowerOfTwo(int32_t v)
{
    if (v < 1)
        return 0;
    int32_t p = 1;
    while (p <= v / 2)
        p *= 2;
    return p;
}

}  // namespace

// An extension is present only when the driver lists its name as a whole token: a name that is
// the start of a longer one ("GL_ARB_fragment_program" in "..._shadow") does not count.
bool GglRenderState::HasExtension(const char* name) const
{
    // The search halves the list each time, so it is right only while extensions is sorted;
    // InitializeExtensions sorts it before its first lookup.
    return std::binary_search(extensions.begin(), extensions.end(), std::string(name));
}

bool GglRenderState::IsVersionAtLeast(int major, int minor) const
{
    // The minor number counts only when the majors are equal: 2.0 satisfies a request for 1.5
    // although 0 is less than 5.
    return glMajorVersion > major || (glMajorVersion == major && glMinorVersion >= minor);
}

// Needs the version already parsed by Init, because the version groups are tested against it.
// Flags of extensions the driver does not list are left as they were, not cleared.
int GglRenderState::InitializeExtensions()
{
    ResetDrawRange();

    extensions.clear();
    // A core profile context answers this query with null, and the names must then be fetched one
    // at a time by index through glGetStringi.
    if (const char* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))) {
        std::istringstream in(text);
        std::string token;
        while (in >> token)
            extensions.push_back(token);
    } else if (auto getStringi =
                   reinterpret_cast<PFNGLGETSTRINGIPROC>(procLookup("glGetStringi"))) {
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i)
            if (const GLubyte* name = getStringi(GL_EXTENSIONS, GLuint(i)))
                extensions.emplace_back(reinterpret_cast<const char*>(name));
    }
    // Must come before the first HasExtension call below. A name listed twice does no harm to the
    // search.
    std::sort(extensions.begin(), extensions.end());

    // The lookup answers every name with a stub on some drivers, so a version group is bound
    // only when the context's version has it.
    hasVersion15 = IsVersionAtLeast(1, 5) && glh_init_extension("GL_VERSION_1_5");
    hasVersion14 = IsVersionAtLeast(1, 4) && glh_init_extension("GL_VERSION_1_4");
    hasVersion13 = IsVersionAtLeast(1, 3) && glh_init_extension("GL_VERSION_1_3");
    hasVersion12 = IsVersionAtLeast(1, 2) && glh_init_extension("GL_VERSION_1_2");

    // For extensions that bring functions: the flag takes the outcome of the binding, so a listed
    // name whose binding fails ends up false.
    auto bind = [this](const char* name, bool& flag) {
        if (HasExtension(name))
            flag = glh_init_extension(name) != 0;
    };
    // For extensions where the listed name is enough, since they add only constants or behaviour
    // and there is nothing to bind.
    auto present = [this](const char* name, bool& flag) {
        if (HasExtension(name))
            flag = true;
    };

    bind("GL_EXT_vertex_array", hasVertexArray);
    bind("GL_EXT_compiled_vertex_array", hasCompiledVertexArray);
    // Looked up by hand because the pointer itself is kept in a member, and the flag follows the
    // pointer rather than the name.
    if (HasExtension("GL_EXT_draw_range_elements")) {
        drawRangeElementsEXT =
            reinterpret_cast<PFNGLDRAWRANGEELEMENTSEXTPROC>(procLookup("glDrawRangeElementsEXT"));
        hasDrawRangeElementsEXT = drawRangeElementsEXT != nullptr;
        // The failed lookup has just overwritten the pointer with null, so the reset has to be
        // made again.
        if (!hasDrawRangeElementsEXT)
            ResetDrawRange();
    }
    if (HasExtension("GL_EXT_texture_object"))
        glh_init_extension("GL_EXT_texture_object");
    present("GL_EXT_texture_env_add", hasTexEnvAdd);
    present("GL_EXT_texture_lod_bias", hasLodBias);
    present("GL_EXT_texture_env_combine", hasTexEnvCombine);
    present("GL_EXT_texture_env_dot3", hasTexEnvDot3);
    if (HasExtension("GL_EXT_texture_filter_anisotropic")) {
        hasAnisotropicFilter = true;
        // A maximum of 1 means no anisotropy, so a query that writes nothing leaves ordinary
        // filtering.
        GLfloat maximum = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
        maxAnisotropy = maximum;
        hasAnisotropic = true;
        // This is a property of a texture, not of the context: it reaches just the one bound to
        // GL_TEXTURE_2D at this moment.
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, maximum);
    }
    present("GL_EXT_rescale_normal", hasRescaleNormal);
    present("GL_EXT_clip_volume_hint", hasClipVolumeHint);
    if (HasExtension("GL_SGIS_generate_mipmap")) {
        hasGenerateMipmap = true;
        hasAutoMipMap = true;
    }
    present("GL_EXT_separate_specular_color", hasSeparateSpecular);
    bind("GL_EXT_blend_func_separate", hasBlendFuncSeparate);
    bind("GL_EXT_blend_color", hasBlendColor);
    bind("GL_EXT_blend_minmax", hasBlendMinmax);
    bind("GL_EXT_blend_subtract", hasBlendSubtract);
    present("GL_NV_texgen_reflection", hasTexgenReflection);
    present("GL_NV_texgen_emboss", hasTexgenEmboss);
    present("GL_NV_fog_distance", hasFogDistance);
    if (HasExtension("GL_ARB_multitexture")) {
        hasMultitexture = glh_init_extension("GL_ARB_multitexture") != 0;
        // Starting from one unit keeps multiTexture false if the query writes nothing; it takes at
        // least two units to turn it on.
        GLint units = 1;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
        maxTexUnits = units;
        multiTexture = units > 1;
    }
    if (HasExtension("GL_ARB_texture_cube_map")) {
        hasCubeMap = true;
        glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &maxCubeMapTextureSize);
    }
    if (HasExtension("GL_EXT_texture3D")) {
        hasTexture3D = glh_init_extension("GL_EXT_texture3D") != 0;
        glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &max3DTextureSize);
    }
    bind("GL_ARB_texture_compression", hasTextureCompression);
    present("GL_EXT_texture_compression_s3tc", hasS3tc);
    present("GL_NV_texture_compression_vtc", hasVtc);
    present("GL_ARB_texture_non_power_of_two", hasNonPowerOfTwo);
    present("GL_ARB_texture_mirrored_repeat", hasMirroredRepeat);
    present("GL_NV_texture_rectangle", hasTextureRectangleNV);
    present("GL_EXT_texture_rectangle", hasTextureRectangleEXT);
    if (HasExtension("GL_ARB_texture_rectangle")) {
        hasTextureRectangleARB = true;
        glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB, &maxRectangleTextureSize);
    }
    bind("GL_ARB_framebuffer_object", hasFramebufferObject);
    bind("GL_ARB_draw_buffers", hasDrawBuffers);
    bind("GL_ARB_color_buffer_float", hasColorBufferFloat);
    present("GL_HP_occlusion_test", hasOcclusionTestHP);
    bind("GL_NV_occlusion_query", hasOcclusionQueryNV);
    bind("GL_ARB_depth_texture", hasDepthTexture);
    bind("GL_ARB_multisample", hasMultisample);
    bind("GL_ARB_vertex_buffer_object", hasVertexBufferObject);
    bind("GL_ARB_vertex_program", hasVertexProgram);
    bind("GL_ARB_fragment_program", hasFragmentProgram);
    bind("GL_EXT_secondary_color", hasSecondaryColor);
    bind("GL_EXT_point_parameters", hasPointParametersEXT);
    bind("GL_EXT_fog_coord", hasFogCoord);
    bind("GL_ARB_point_parameters", hasPointParametersARB);
    bind("GL_ARB_shader_objects", hasShaderObjects);
    bind("GL_ARB_vertex_shader", hasVertexShader);
    bind("GL_ARB_fragment_shader", hasFragmentShader);
    bind("GL_ARB_shading_language_100", hasShadingLanguage100);
    bind("GL_EXT_Cg_shader", hasCgShader);
    return 0;
}

void GglRenderState::SetLightSlotCount(int driverCount)
{
    // The light methods accept indices from 0 up to but not including this value. A negative
    // driver count becomes 0, and then every index is refused.
    maxLights = std::clamp(driverCount, 0, kMaxLightSlots);
}

// Runs after InitializeExtensions, as the version and extension flags decide which limits may be
// asked for and how texture sizes are treated.
void GglRenderState::GetLimits()
{
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &maxModelviewStackDepth);
    glGetIntegerv(GL_MAX_TEXTURE_STACK_DEPTH, &maxTextureStackDepth);
    GLint lights = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    SetLightSlotCount(lights);
    glGetIntegerv(GL_MAX_CLIP_PLANES, &maxClipPlanes);
    // A device without several draw buffers leaves the values alone: one target at a time.
    GLint drawBuffers = 1, colourAttachments = 1;
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &drawBuffers);
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &colourAttachments);
    // The two queries above raise an error on a device that does not know them. One glGetError
    // call may clear just one of several flags, hence the loop; an error left here would be blamed
    // on some later call.
    while (glGetError() != GL_NO_ERROR) {
    }
    // A target needs both a draw buffer and an attachment, so the smaller count decides: 8 buffers
    // with 4 attachments give 4. The outer bound keeps at least one target.
    renderTargetLimit = uint32_t(std::max(1, std::min(drawBuffers, colourAttachments)));

    GLint width = 0, height = 0;
    // OpenGL has a single limit for both dimensions, so width and height come from the same query.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &width);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &height);
    // These members hold the size rounded down, 5000 becoming 4096, while textureParameters below
    // is given the driver's own figures together with the power-of-two flags.
    maxTextureWidth = currentMaxTextureWidth = FloorPowerOfTwo(width);
    maxTextureHeight = currentMaxTextureHeight = FloorPowerOfTwo(height);
    powerOfTwoTextures = powerOfTwoMipMaps = !hasNonPowerOfTwo;
    textureParameters.SetMaxSize(width, height);
    textureParameters.powerOfTwo = textureParameters.powerOfTwoForMipmaps = !hasNonPowerOfTwo;

    if (hasVersion12) {
        glGetIntegerv(GL_MAX_ELEMENTS_VERTICES, &maxElementsVertices);
        glGetIntegerv(GL_MAX_ELEMENTS_INDICES, &maxElementsIndices);
        glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &max3DTextureSize);
        // In this branch a driver that reports no vertex limit turns ranged draws off; the
        // extension branch below turns them on whatever the limits say.
        useDrawRangeElements = maxElementsVertices > 0;
        // Ranged draws must reach the driver even when only the core function exists.
        if (IsDummyDrawRange() && glDrawRangeElements)
            drawRangeElementsEXT = glDrawRangeElements;
    } else if (hasDrawRangeElementsEXT) {
        glGetIntegerv(GL_MAX_ELEMENTS_VERTICES, &maxElementsVertices);
        glGetIntegerv(GL_MAX_ELEMENTS_INDICES, &maxElementsIndices);
        useDrawRangeElements = true;
    }

    // These features became part of OpenGL in 1.3, so a driver may have them without listing the
    // extension names. The unit count is read again for the same reason.
    if (hasVersion13) {
        hasTexEnvCombine = hasMultitexture = hasTexEnvDot3 = true;
        GLint units = 1;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
        maxTexUnits = units;
        multiTexture = units > 1;
        // The core entry points serve where the suffixed ones were never bound.
        if (IsDummyActiveTexture()) {
            glActiveTextureARB = glActiveTexture;
            glClientActiveTextureARB = glClientActiveTexture;
            glMultiTexCoord2fvARB = glMultiTexCoord2fv;
            glMultiTexCoord3fvARB = glMultiTexCoord3fv;
        }
    }
}

// Builds one list of names separated by spaces. Each piece ends with a space so that the next can
// be appended without two names running together.
void GglRenderState::SetTextureOps()
{
    textureOps = "DISABLE MODULATE REPLACE SELECTARG1 ";
    if (hasTexEnvCombine) {
        textureOps += "MODULATE2X MODULATE4X ADD ADDSIGNED ADDSIGNED2X SUBTRACT BLENDDIFFUSEALPHA "
                      "BLENDTEXTUREALPHA BLENDFACTORALPHA BLENDCURRENTALPHA ";
        // Dot products are an operation of the texture combiner, so they are offered only along
        // with it.
        if (hasTexEnvDot3)
            textureOps += "DOTPRODUCT3 ";
    } else if (hasTexEnvAdd) {
        // Without the combiner, the separate add extension can still supply this one operation.
        textureOps += "ADD ";
    }
}

// The order matters: the version is parsed before the extensions are bound, the flags are known
// before the limits are read, and the whole state is sent last. An OpenGL context must be current.
int GglRenderState::Init()
{
    // Returns before the first OpenGL call, leaving every member as it was.
    if (!glLoaded || !initAllowed)
        return 0;

    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    // The flag makes SetTextureMatrixIdentity load an explicit identity matrix each time instead
    // of relying on its record of what is loaded. A null vendor string counts as no match.
    vendorIsIntel = vendor && std::strstr(vendor, "Intel") != nullptr;
    ParseVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)), glMajorVersion,
                 glMinorVersion);

    InitializeExtensions();
    // The colour control follows the material (ApplySpecularModel, from SetContextAll below).
    separateSpecular = hasSeparateSpecular;
    sentLocalViewer = sentColorControl = -1;
    SetTextureOps();

    glClearDepth(1.0);
    SetNormalize();
    perspectiveHint = GL_NICEST;
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    GetLimits();

    GLint bits = 0;
    glGetIntegerv(GL_RED_BITS, &bits);
    redBits = bits;
    glGetIntegerv(GL_GREEN_BITS, &bits);
    greenBits = bits;
    glGetIntegerv(GL_BLUE_BITS, &bits);
    blueBits = bits;
    glGetIntegerv(GL_ALPHA_BITS, &bits);
    alphaBits = bits;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    depthBits = bits;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    stencilBits = bits;
    // Follows from the bits just read: a framebuffer with no stencil bits has no stencil to test
    // or write.
    stencilAvailable = stencilBits != 0;
    colorWriteMask = 15;
    GLboolean stereo = GL_FALSE;
    glGetBooleanv(GL_STEREO, &stereo);
    stereoBuffers = stereo == 1;

    hasColorWriteMask = true;
    hasSeparateBlendFunc = hasBlendFuncSeparate;
    // Judged by the entry point alone, with no look at the version or the extension list.
    hasBlendEquation = glBlendEquation != nullptr;
    // Drivers without the NV query (Mesa) count samples through the ARB / GL 1.5 query.
    hasOcclusionQueryARB = (hasVersion15 && glGenQueries && glBeginQuery && glEndQuery &&
                            glGetQueryObjectuiv && glDeleteQueries) ||
        (HasExtension("GL_ARB_occlusion_query") && glh_init_extension("GL_ARB_occlusion_query"));
    // One of the three routes is enough, so this must follow the ARB test above, which is made
    // later than the other two.
    hasOcclusionQueries = hasOcclusionTestHP || hasOcclusionQueryNV || hasOcclusionQueryARB;

    // SetWorldMatrix and PlaceLight load matrices without choosing a mode, so the modelview stack
    // has to be the current one between calls. SetCamera and the texture matrix methods return to
    // it as well.
    glMatrixMode(GL_MODELVIEW);

    frontMaterial.ambient = RGBAColor(0.4f, 0.4f, 0.4f, 1);
    frontMaterial.diffuse = RGBAColor(1, 1, 1, 1);
    frontMaterial.specular = RGBAColor(0.8f, 0.8f, 0.8f, 1);
    frontMaterial.emissive = RGBAColor(0, 0, 0, 1);
    frontMaterial.shininess = 80;
    frontMaterial.further = 1;
    // The back copies the finished front and then differs only in its red diffuse colour, so the
    // front must be filled in completely before this line.
    backMaterial = frontMaterial;
    backMaterial.diffuse = RGBAColor(1, 0, 0, 1);
    // Only the back values are sent here. They last until SetMaterial, which writes both faces.
    glMaterialfv(GL_BACK, GL_AMBIENT, backMaterial.ambient.data());
    glMaterialfv(GL_BACK, GL_DIFFUSE, backMaterial.diffuse.data());
    glMaterialfv(GL_BACK, GL_SPECULAR, backMaterial.specular.data());
    glMaterialfv(GL_BACK, GL_EMISSION, backMaterial.emissive.data());
    glMaterialf(GL_BACK, GL_SHININESS, backMaterial.shininess);

    // Comes last because it works from the flags, limits and materials settled above.
    SetContextAll();
    return 1;
}
