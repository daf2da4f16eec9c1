// GWorldLoading: reading a world by its format, installing and ending worlds, binding a new
// world's first nodes and options, and the scene information of the world.

#include "player/GWorldLoading.h"
#include "base/GLocale.h"
#include "base/GReporter.h"
#include "base/Ref.h"
#include "io/ReadVrmlFile.h"
#include "media/image/ImageReaders.h"
#include "nodes/grouping/TextureToNode.h"
#include "nodes/shape/SnLightNode.h"
#include "player/GPlayer.h"
#include "player/GSnSceneInfoTraversal.h"
#include "player/GViewController.h"
#include "player/GWalkCountTraversal.h"
#include "player/GWorldOpening.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GCamera.h"
#include "render/GOpenglDevice.h"
#include "render/GRenderState.h"
#include "render/GTraversal.h"
#include "resources/FormatClasses.h"
#include "resources/GFile.h"
#include "resources/GResourceManager.h"
#include "resources/PathUtils.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNodeFactory.h"
#include "scenegraph/SnReferenceLoops.h"
#include "scenegraph/SnSFImage.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"
#include "script/SnScript.h"
#include "script/VsRunGuard.h"
#include "view/CNavigation.h"
#include "view/SnBackgroundNode.h"
#include "view/SnCamera.h"
#include "view/SnFog.h"
#include "view/SnNavigationInfo.h"
#include "view/SnViewpointNode.h"
#include "view/SnWorldInfo.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace {

// How a file of a format code becomes a world.
enum class WorldKind { Scene, Image, StereoImage, Media, Sound, None };

WorldKind KindOfFormat(int format)
{
    auto in = [format](GFileFormat first, GFileFormat last) {
        return format >= first && format <= last;
    };
    // Archives and gzip data hold a world the scene reader finds inside them.
    if (in(kFormatVrml, kFormatX3DCompressed) || format == kFormatKml || format == kFormatOvc ||
        format == kFormatXml || format == kFormatKmz || format == kFormatZip ||
        format == kFormatGzip)
        return WorldKind::Scene;
    if (IsPictureFileFormat(format))
        return WorldKind::Image;
    if (format == kFormatStereoJpeg)
        return WorldKind::StereoImage;
    if (in(kFormatWave, kFormatAu))
        return WorldKind::Sound;
    if (IsMovieFileFormat(format))
        return WorldKind::Media;
    return WorldKind::None;
}

constexpr const char kOptionsPrefix[] = "options:";
constexpr size_t kOptionsPrefixLength = sizeof(kOptionsPrefix) - 1;

// The size a media world's quad takes from its movie: the aspect (or the picture's width over
// its height when the aspect is 1 and the size is known), the longer side 1 high or wide.
Point2d<float> MediaQuadSize(SnNode* texture)
{
    float aspect = 1;
    if (auto* field =
            texture ? dynamic_cast<SnSFFloat*>(texture->getField("imageAspect")) : nullptr)
        aspect = field->getValue();
    if (aspect == 1.0f)
        if (auto* field =
                texture ? dynamic_cast<SnSFVec2f*>(texture->getField("imageSize")) : nullptr) {
            const Point2d<float> pixels = field->getValue();
            if (pixels.x > 0 && pixels.y > 0)
                aspect = pixels.x / pixels.y;
        }
    // A broken aspect (0, negative or NaN) shows the movie square rather than not at all.
    if (!(aspect > 0) || !std::isfinite(aspect))
        aspect = 1;
    return aspect >= 1 ? Point2d<float>(aspect, 1) : Point2d<float>(1, 1 / aspect);
}

// One eye's half of a side-by-side (horizontal) or one-above-the-other picture as a pixel
// texture. Rows are stored bottom first, so the upper half, the left eye's, comes last.
Ref<SnNode> NewEyeTexture(const image_& picture, bool horizontal, int eye)
{
    int components = 0;
    switch (picture.format) {
    case kFmtGray:
        components = 1;
        break;
    case kFmtGrayA:
        components = 2;
        break;
    case kFmtRGB:
        components = 3;
        break;
    case kFmtRGBA:
        components = 4;
        break;
    default:
        return nullptr;
    }
    const int width = horizontal ? picture.width / 2 : picture.width;
    const int height = horizontal ? picture.height : picture.height / 2;
    const int64_t offset = horizontal
        ? int64_t(eye) * width * components
        : int64_t(eye == 0 ? picture.height - height : 0) * picture.pitch;
    Ref<SnNode> texture = GPlayer::NewBuiltInNode("PixelTexture");
    auto* image = texture ? dynamic_cast<SnSFImage*>(texture->getField("image")) : nullptr;
    if (!image ||
        !image->setScaled(width, height, width, height, components, picture.pixels + offset,
                          picture.pitch))
        return nullptr;
    for (const char* name : {"repeatS", "repeatT"})
        if (SnField* field = texture->getField(name))
            field->set("FALSE");
    return texture;
}

bool SameList(const SnMFNode& a, const SnMFNode& b)
{
    if (a.getNum() != b.getNum())
        return false;
    for (int i = 0; i < a.getNum(); i++)
        if (a.get1(i) != b.get1(i))
            return false;
    return true;
}

}  // namespace

CNavigation* GWorldLoading::ResetNavigation(_NavigationMode mode)
{
    CNavigation* navigation = player.navigation;
    if (!navigation)
        return nullptr;
    navigation->SetAllowAnyNavigation(true);
    // A bound Camera of the last world may have switched these; the user's options hold.
    navigation->collisionDetection = player.collisionDetection;
    navigation->gravity = player.gravity;
    navigation->setNavigationMode(mode, false);
    return navigation;
}

const char* GWorldLoading::GetUrl() const
{
    if (player.worldScene && *player.worldScene->GetUrl())
        return player.worldScene->GetUrl();
    return player.currentFile ? player.currentFile->GetUrl().getString() : "";
}

const char* GWorldLoading::GetHomeUrl() const
{
    if (player.worldScene && *player.worldScene->GetHomeUrl())
        return player.worldScene->GetHomeUrl();
    return player.currentFile ? player.currentFile->GetChildrenBaseUrl().getString() : "";
}

GWorldLoading::GWorldLoading(GPlayer& player)
    : walkVisitBound(GTraversal::kWalkVisits), walkAmplification(GTraversal::kWalkAmplification),
      player(player)
{
}

GWorldLoading::~GWorldLoading() = default;

int GWorldLoading::LoadUrl(const char* url)
{
    // The world's own names resolve against its folder, not the working folder.
    GString absolute;
    AbsoluteFileUrl(url, absolute);
    Ref<GFile> file = new GFile;
    const int status = FetchWorld(file.get(), absolute.getString(), player.GetReporter());
    return status < 0 ? status : ReadModel(file.get());
}

int GWorldLoading::ReadModel(GFile* file)
{
    // The scripts the world starts, and those its viewpoint binding wakes, share one frame
    // budget, whichever road (the window, a tool, a link) reads it.
    VsRunGuard::FrameScope frame;
    // Content carried in the URL itself (data:) has no local file; the file's stream reads it.
    if (!file || (file->processedFile.isEmpty() && !(file->flags & kFileContentInUrl))) {
        if (GReporter* reporter = player.GetReporter())
            reporter->Error("No world to read: %s was not fetched",
                            file ? file->GetUrl().getString() : "the request");
        return -1;
    }
    file->AddRef();
    const int result = ReadModel(file->processedFile.getString(), file->format, file);
    if (result < 0)
        file->DeleteCachedLocalFile();
    else if (!file->fragment.isEmpty() && !player.SetCamera(file->fragment.getString(), false)) {
        if (GReporter* reporter = player.GetReporter())
            reporter->Warning("%s has no viewpoint \"%s\"", GetUrl(), file->fragment.getString());
    }
    file->Release();
    return result;
}

int GWorldLoading::ReadModel(const char* path, int format, GFile* file)
{
    const WorldKind kind = KindOfFormat(format);
    GReporter* reporter = player.GetReporter();
    // A format without a reader is refused before anything of the current world is touched.
    if (kind == WorldKind::StereoImage)
        return ReadStereoImage("SPLIT-HORIZONTAL", path, nullptr);
    if (kind == WorldKind::None) {
        if (reporter)
            reporter->Error("Cannot open %s as a world: its format is not supported", path);
        return -1;
    }
    if (kind == WorldKind::Sound) {
        if (player.PlaySoundFile(path))
            return 0;
        if (reporter)
            reporter->Error("Cannot play %s: there is no sound player", path);
        return -1;
    }

    ResetRenderStateForWorld();
    if (kind == WorldKind::Image)
        return ReadTexturedPolygon(path, format);
    if (kind == WorldKind::Media)
        return ReadMediaWorld(path, file);
    return ReadScene(path, format, file);
}

void GWorldLoading::ResetRenderStateForWorld()
{
    if (!player.renderState)
        return;
    player.renderDevice->MakeCurrent();
    player.renderState->SetMaterialAlphaOff();
    player.renderState->SetLitMaterial(true);
    if (player.renderState->alphaTest) {
        player.renderState->alphaTest = false;
        player.renderState->SetAlphaTest();
    }
    player.ApplyTexturing(false);
    player.ApplyTexturing(true);
    player.setRedraw();
    player.ResetClock();
}

int GWorldLoading::ReadScene(const char* path, int format, GFile* file)
{
    auto* scene = new SnScene;
    scene->AddRef();
    scene->setBrowser(&player);
    if (file) {
        scene->SetUrl(file->GetUrl().getString());
        scene->SetBaseUrl(file->GetChildrenBaseUrl().getString());
    }
    const int result =
        ReadVrmlFile(path, GFileFormat(format), file, player.GetReporter(), scene, 0);
    // A partly read world is shown; a file of which nothing could be read keeps the current one.
    const bool nothingRead = scene->children.getNum() == 0 && scene->getProtos().getNum() == 0;
    if (result >= 0 || !nothingRead)
        SetScene(scene, file, true, true);
    scene->Release();
    return result;
}

SnScene* GWorldLoading::NewPictureWorld(SnNode* node, GFile* file)
{
    auto* scene = new SnScene;
    scene->AddRef();
    scene->setBrowser(&player);
    scene->is2D.setValue(true);
    if (GFile* source = file ? file : player.currentFile) {
        scene->SetUrl(source->GetUrl().getString());
        scene->SetBaseUrl(source->GetChildrenBaseUrl().getString());
    }
    if (node)
        scene->addNode(node);
    return scene;
}

void GWorldLoading::ShowPictureWorld(SnScene* scene, GFile* file)
{
    SetScene(scene, file, true, true);
    scene->Release();
    ResetNavigation(NAV_SLIDE2D);
}

int GWorldLoading::ReadTexturedPolygon(const char* path, int format)
{
    Ref<SnNode> texture;
    Point2d<float> size(1, 1);
    SnNode* shape =
        TextureToNode(GFileFormat(format), path, 4 | kTextureToNodeBitmap, texture, size);
    ShowPictureWorld(NewPictureWorld(shape, nullptr), nullptr);
    return 0;
}

int GWorldLoading::ReadStereoImage(const char* type, const char* leftUrl, const char* rightUrl)
{
    GReporter* reporter = player.GetReporter();
    if (!leftUrl || !*leftUrl) {
        if (reporter)
            reporter->Error("No image to open: the image URL names none");
        return -1;
    }
    const GString mode(type && *type ? type : "MONO");
    const bool splitH = mode == "SPLIT-HORIZONTAL", splitV = mode == "SPLIT-VERTICAL";
    const bool leftRight = mode == "LEFT-RIGHT" && rightUrl;

    // The picture gives the aspect of one view; a picture that cannot be read keeps the world.
    // A movie is not read: it shows 4:3.
    image_ picture;
    image_zero(&picture);
    const GFileFormat format = GetFileType(leftUrl, nullptr);
    const bool movie = IsWmStreamedFmt(leftUrl, format) || format > kFormatTiff;
    const int read = movie ? 0 : ReadImage(format, leftUrl, "", &picture, false);
    if (movie) {
        picture.width = 4;
        picture.height = 3;
    } else if (read < 0 || picture.width <= 0 || picture.height <= 0) {
        image_free_all(&picture);
        if (reporter)
            reporter->Error("Cannot read the image %s", leftUrl);
        return read < 0 ? read : -1;
    }
    // A movie shows 4:3 whatever its layout.
    const int eyeWidth = splitH && !movie ? picture.width / 2 : picture.width;
    const int eyeHeight = splitV && !movie ? picture.height / 2 : picture.height;
    const float aspect = eyeHeight > 0 ? float(eyeWidth) / float(eyeHeight) : 1.0f;
    // The eyes' pictures of a split image are kept beside the world.
    stereoEyeTextures[0] = stereoEyeTextures[1] = nullptr;
    if (!movie && (splitH || splitV) && eyeWidth > 0 && eyeHeight > 0)
        for (int eye = 0; eye < 2; ++eye)
            stereoEyeTextures[eye] = NewEyeTexture(picture, splitH, eye);
    image_free_all(&picture);

    const auto setText = [](SnNode* node, const char* field, const char* text) {
        if (SnField* f = node ? node->getField(field) : nullptr)
            f->set(text);
    };
    const auto setUrl = [](SnNode* node, const char* url) {
        if (auto* f = node ? dynamic_cast<SnMFString*>(node->getField("url")) : nullptr) {
            f->makeRoom(1, true);
            f->set1(0, GString(url));
        }
    };
    // A texture of the pair clamped at its edges, cut by the stereo texture for each view.
    const auto newEyeSource = [&](const char* typeName, const char* url, bool subtexture) {
        Ref<SnNode> node = GPlayer::NewBuiltInNode(typeName);
        setUrl(node.get(), url);
        setText(node.get(), "repeatS", "FALSE");
        setText(node.get(), "repeatT", "FALSE");
        if (subtexture)
            setText(node.get(), "parameter", "\"subtexture\"");
        return node;
    };
    // The stereo texture holds the views' textures and hands each view its part.
    Ref<SnNode> stereo = GPlayer::NewBuiltInNode("StereoTexture");
    auto* views = stereo ? dynamic_cast<SnMFNode*>(stereo->getField("texture")) : nullptr;
    if (!views) {
        if (reporter)
            reporter->Error("Cannot show the stereo image %s: there is no StereoTexture node",
                            leftUrl);
        return -1;
    }
    if (auto* layout = dynamic_cast<SnSFString*>(stereo->getField("type")))
        layout->setValue(mode);
    Ref<SnNode> movieTexture;
    if (movie) {
        movieTexture = newEyeSource("MovieTexture", leftUrl, true);
        setText(movieTexture.get(), "startTime", "0");
        setText(movieTexture.get(), "loop", "TRUE");
        views->append(movieTexture.get());
    } else {
        // The device is OpenGL: the left picture keeps its own texture size.
        Ref<SnNode> left = newEyeSource("ImageTexture", leftUrl, false);
        views->append(left.get());
        if (leftRight) {
            Ref<SnNode> right = newEyeSource("ImageTexture", rightUrl, true);
            views->append(right.get());
        }
    }
    views->setDefault(false);
    for (int eye = 0; eye < 2; ++eye)
        if (!stereoEyeTextures[eye] && views->getNum() > 0)
            stereoEyeTextures[eye] = views->get1(std::min(eye, views->getNum() - 1));

    ResetRenderStateForWorld();
    auto* scene = new SnScene;
    scene->AddRef();
    scene->setBrowser(&player);
    scene->SetUrl(leftUrl);
    Ref<SnNode> info = GPlayer::NewBuiltInNode("WorldInfo");
    if (info) {
        auto join = [](const char* head, const char* tail) {
            GString text(head);
            text += tail ? tail : "";
            return text;
        };
        if (auto* title = dynamic_cast<SnSFString*>(info->getField("title")))
            title->setValue(join("StereoImage:", leftUrl));
        if (auto* lines = dynamic_cast<SnMFString*>(info->getField("info"))) {
            const GString text[4] = {
                GString("options:stereoSeparation=0.0,relativeTime=true,wwwProgress=true"),
                join("StereoImageLeft:", leftUrl), join("StereoImageRight:", rightUrl),
                join("StereoFormat:", mode.getString())};
            lines->makeRoom(4, true);
            for (int i = 0; i < 4; ++i)
                lines->set1(i, text[i]);
        }
        scene->addNode(info.get());
    }
    Ref<SnNode> navigationInfo = GPlayer::NewBuiltInNode("NavigationInfo");
    if (navigationInfo) {
        if (SnField* types = navigationInfo->getField("type"))
            types->set("\"SLIDE\"");
        scene->addNode(navigationInfo.get());
        scene->setNodeName(navigationInfo.get(), GName("NAVIGATIONINFO"));
    }
    Ref<SnNode> texture = stereo;
    Point2d<float> size(aspect, 1);
    if (SnNode* shape = TextureToNode(GFileFormat(kFormatNone), leftUrl,
                                      4 | kTextureToNodeRectangle | kTextureToNodeMovie |
                                          kTextureToNodeUseHandle,
                                      texture, size))
        scene->addNode(shape);
    scene->setNodeName(stereo.get(), GName("STEREOTEXTURE"));
    if (movieTexture)
        scene->setNodeName(movieTexture.get(), GName("STEREOMOVIE"));

    SetScene(scene, nullptr, true, true);
    scene->Release();
    stereoImageMode = mode;
    // One view is shown on a device without a stereo display: said, not silent.
    if (mode != "MONO" && mode != "NONE" && reporter)
        reporter->Warning("Stereo image %s (%s): this device shows only the left view", leftUrl,
                          mode.getString());

    if (player.viewCamera) {
        player.viewCamera->SetByVolume(-0.5 * aspect, 0.5 * aspect, -0.5, 0.5,
                                       scene->is2D.getValue(), false, false,
                                       aspect >= 2 ? FITY : FIT);
        if (player.globalCamera) {
            *player.globalCamera = *player.viewCamera;
            if (!player.viewpointMatrixIsIdentity)
                player.globalCamera->Transform(player.viewpointMatrix);
        }
    }
    ResetNavigation(NAV_SLIDE);
    player.SaveCamera("Default", true);
    return 0;
}

int GWorldLoading::ReadMediaWorld(const char* path, GFile* file)
{
    // The movie plays in a loop from the start of the world; the requested URL comes second so
    // that the movie can be fetched again from where it came from.
    // Held while its fields are set: a change of url may look at the node's owners.
    Ref<SnNode> texture = GPlayer::NewBuiltInNode("MovieTexture");
    if (texture) {
        if (auto* url = dynamic_cast<SnMFString*>(texture->getField("url"))) {
            const bool requested = file && !file->url.isEmpty();
            url->makeRoom(requested ? 2 : 1, true);
            url->set1(0, GString(path));
            if (requested)
                url->set1(1, file->url);
        }
        for (const char* name : {"repeatS", "repeatT"})
            if (SnField* field = texture->getField(name))
                field->set("FALSE");
        if (SnField* loop = texture->getField("loop"))
            loop->set("TRUE");
        if (SnField* stop = texture->getField("stopTime"))
            stop->set("-1");
    }
    // The movie is shown on a quad as wide as its picture is in proportion.
    Point2d<float> size = MediaQuadSize(texture.get());
    SnNode* shape = TextureToNode(GFileFormat(kFormatNone), path,
                                  4 | kTextureToNodeMovie | kTextureToNodeUseHandle, texture, size);
    ShowPictureWorld(NewPictureWorld(shape, file), file);
    return 0;
}

int GWorldLoading::SetScene(SnScene* scene, GFile* file, bool bind, bool resetCamera)
{
    // The old world's shutdowns and the new world's initializes share one frame budget (within a
    // tick, the tick's).
    VsRunGuard::FrameScope frame;
    if (player.renderState) {
        player.renderDevice->MakeCurrent();
        player.renderState->ReleaseMaterials();
        player.renderState->ReleaseLights();
        player.renderState->drawCalls = player.renderState->triangles = 0;
        player.renderState->prevDrawCalls = player.renderState->prevTriangles = 0;
        if (!player.renderState->normalizeNormals) {
            player.renderState->normalizeNormals = true;
            player.renderState->SetNormalize();
        }
    }
    player.renderReset = true;
    TermScene();
    costlyFaces.StartLoad();

    player.ResetClock();
    player.AnimateCameraStop();
    firstFramePending = true;
    player.sceneBox.SetEmpty();
    // The Anchor pressed in the old world must neither follow its link nor keep that world.
    player.picking.pendingAnchor = nullptr;
    player.ReleaseSound();
    player.protoScenes.deleteAll();
    player.loads.pendingProtos.clear();
    if (player.renderState)
        player.renderState->DeleteUnusedContainer();

    bool is2D = false;
    if (scene) {
        scene->setBrowser(&player);
        is2D = scene->is2D.getValue();
        if (file && !*scene->GetUrl())
            scene->SetUrl(file->GetUrl().getString());
        if (file && !*scene->GetHomeUrl())
            scene->SetBaseUrl(file->GetChildrenBaseUrl().getString());
    }
    ResetSceneDefaults(is2D);

    if (scene)
        scene->AddRef();
    player.worldScene = scene;
    SnNode::sayWalkCutsAgain(&player);
    walksCountedAt = 0;
    walkCutSaid = false;
    newNodesCutSaid = false;
    walkKeptVisits = INT64_MAX;
    walkTimeCutSaid = false;
    if (file)
        file->AddRef();
    if (player.currentFile)
        player.currentFile->Release();
    player.currentFile = file;
    // Nodes of the old world that hold each other through their fields let go now.
    if (player.nodesWithLoops.getNum() > 0)
        SnSceneInfo::CheckNodesWithLoops(player.nodesWithLoops);

    firstFramePending = true;
    registrationSuspended = true;
    if (scene) {
        // A preloaded world starts the loads of its Inlines and media before its first frame.
        if (preloadLevel > 0)
            player.LoadAllInlines(0, true, true);
        UpdateSceneInfo(true, false);
        player.UpdateBoundingBox(false);
    }
    if (player.resourceManager)
        player.resourceManager->RemoveUnused();
    registrationSuspended = false;

    if (!is2D && player.viewpoints.getNum() > 0 && player.sceneInfo &&
        !player.sceneInfo->navigationInfo.getValue() && player.navigation)
        player.navigation->setNavigationMode(NAV_EXAMINE, false);
    if (!scene)
        return -1;

    // The default view (the reference browsers' too), not the world's box fitted, for worlds
    // without a viewpoint.
    if (resetCamera)
        player.ResetCamera(true, true, 0, false);
    if (bind)
        BindScene();
    // The own avatar follows the user into the new world while it is seen from behind.
    if (player.thirdPersonView && player.myAvatar.getValue())
        player.BindAvatar(player.myAvatar.getValue());
    // After binding: the render mode set there switches depth on again.
    if (player.renderState &&
        (player.renderState->depthTest == is2D || player.renderState->depthWrite == is2D)) {
        player.renderState->depthTest = player.renderState->depthWrite = !is2D;
        player.renderState->SetZBuffer();
        player.renderState->SetZWrite();
    }
    if (sceneInfoDirty > 1) {
        UpdateSceneInfo(true, true);
        player.UpdateBoundingBox(false);
    }
    player.worldUrl.setValue(GString(GetUrl()));
    player.lastClockTime = player.worldStartTime = player.globalClock->GetGlobalTime();

    if (player.cadUi)
        player.cadUi->SetWorldScene(player.worldScene);
    // The world's scripts are initialised before onLoad announces the world, not a tick later.
    if (SnSceneInfo* info = GetSceneInfo())
        info->ScriptsCallInitialize();
    player.callPendingScripts();
    player.onLoad.setValue(player.Now());
    if (player.resourceManager)
        player.onResourcesLoaded.setValue(
            Point2d<float>(float(player.resourceManager->finishedCount),
                           float(player.resourceManager->requestedCount)));
    player.Redraw();
    return 0;
}

int GWorldLoading::TermScene()
{
    player.onUnload.setValue(player.Now());
    player.RestoreWorldOptions();
    player.dispatcher.Flush();
    player.lastFoundPath.Flush();
    player.lastFoundAtCount = -1;
    for (SnMFNode* list :
         {&player.overTouchSensors, &player.activeTouchSensors, &player.activeVisibilitySensors,
          &player.activeProximitySensors, &player.activeZones})
        if (list->getNum() > 0)
            list->deleteAll();
    player.leftOutParts.Clear();
    if (player.hostWindow)
        player.hostWindow->RestoreAllCursors();
    player.RenewCursorOwner();
    // The transparent pass's face trees hold the old world's elements and nodes.
    player.transparencyCollectors.Clear();
    // The own avatar leaves with the world; the next world binds it again in third-person view.
    // Its wrappers belonged to this world: showing it later must bind it afresh.
    player.unbindAvatar(true);
    player.avatarBinding.Clear();
    player.avatarShown = false;

    player.FlushBoundedNodes();

    if (player.worldScene)
        player.worldScene->removeUnusedRoutes();
    player.pendingScripts.deleteAll();
    if (player.sceneInfo) {
        const auto running = [](SnScript* script) {
            const int state = script->getScriptState();
            return state == SnScript::scriptInitialized || state == SnScript::scriptParsed;
        };
        for (int i = 0; i < player.sceneInfo->scripts.getNum(); i++)
            if (auto* script = dynamic_cast<SnScript*>(player.sceneInfo->scripts.get1(i));
                script && running(script)) {
                Ref<SnNode> hold(script);
                script->shutdown();
            }
        // A shutdown may start another script's code again; a script only the registry and
        // this pass still hold lets go of its node fields, so loops through them break.
        for (int i = 0; i < player.sceneInfo->scripts.getNum(); i++)
            if (auto* script = dynamic_cast<SnScript*>(player.sceneInfo->scripts.get1(i))) {
                Ref<SnNode> hold(script);
                if (running(script))
                    script->shutdown();
                if (script->getRefCount() <= 2)
                    script->flushNodeFields();
            }
        // Movies, sounds and time-dependent nodes stop before the world goes.
        player.sceneInfo->TermMedia();
        player.sceneInfo->Flush(false);
    }
    player.pendingScripts.deleteAll();
    if (player.worldScene) {
        player.worldScene->deleteAll(true);
        player.worldScene->Release();
        player.worldScene = nullptr;
    }
    // The registry's loop nodes outlive it in the player's list: one still held from outside
    // keeps its fields until that holder lets go.
    if (player.sceneInfo && player.sceneInfo->loopNodes.getNum() > 0) {
        player.addNodesWithLoops(player.sceneInfo->loopNodes);
        player.sceneInfo->loopNodes.deleteAll();
    }
    delete player.sceneInfo;
    player.sceneInfo = nullptr;
    return 1;
}

void GWorldLoading::ResetSceneDefaults(bool is2D)
{
    // What the last world's NavigationInfo set does not carry over into the next world.
    constexpr float kCollisionDistance = 0.25f, kAvatarHeight = 1.6f, kStepHeight = 0.75f;
    player.localDownDirection = player.downDirection = Point3<float>(0, -1, 0);
    player.localCollisionDistance = kCollisionDistance;
    player.localAvatarHeight = kAvatarHeight;
    player.localStepHeight = kStepHeight;
    player.localVisibilityLimitNear = kCollisionDistance / 2;
    player.localVisibilityLimit = 0;
    player.autoDepthRange = true;
    player.ResetStereoDefaults();
    player.frame.clearFrame = true;
    player.setHeadlight(true);
    // Frame statistics start again with the world.
    player.frame.ResetStatistics();
    // A scale steered by the frame rate starts the new world no finer than the file asks.
    if (player.frame.NurbsTessellationMode != 0)
        player.frame.NurbsTesselationScale =
            std::clamp(player.frame.NurbsTesselationScale, 0.00001f, 1.0f);
    if (CNavigation* navigation = ResetNavigation(is2D ? NAV_NONE : NAV_EXAMINE))
        navigation->speedFactor = 1.0f;
    player.geoMode = false;
    player.geoAutoNormalization = false;
    player.UpdateGlobalNavigationValues();
}

void GWorldLoading::BindScene()
{
    player.SetTheTime();
    player.worldTime = 0;
    player.timeStart = 0;
    player.timeStop = DBL_MAX;
    player.timeRate = 1.0;
    player.ResetClock();

    if (player.renderState) {
        player.renderState->SetMaxLight(0);
        player.renderState->SetMaxTexUnit(0);
        player.renderState->SetCamera(player.viewCamera, GDB_BACK);
    }
    player.setHeadlight(true);
    if (player.renderState) {
        // The previous world's render settings do not carry over.
        player.renderState->SetBackfaceCulling(false);
        player.renderState->normalizeNormals = true;
        player.renderState->SetNormalize();
        player.renderState->fogOn = false;
        player.renderState->SetFogEnable();
        player.renderState->SetClipPlaneEnable(0);
        player.SetRenderMode(GRM_GOURAUD);
        player.renderState->localColors = true;
        player.renderState->SetLocalColors();
        player.renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
    }
    player.bindables.backgroundColor = Point3<float>(0, 0, 0);
    player.setRedraw();

    player.viewpointIndex = 0;
    if (player.sceneInfo) {
        if (auto* node = dynamic_cast<SnBackgroundNode*>(player.sceneInfo->background.getValue()))
            player.BindBackground(node);
        if (auto* node = dynamic_cast<SnFog*>(player.sceneInfo->fog.getValue()))
            player.BindFog(node);
        if (auto* node =
                dynamic_cast<SnNavigationInfo*>(player.sceneInfo->navigationInfo.getValue()))
            player.BindNavigationInfo(node);
        if (auto* node = dynamic_cast<SnCamera*>(player.sceneInfo->camera.getValue()))
            player.BindCamera(node);
    }
    // Lights at the top of the world light all of it.
    if (player.worldScene)
        for (int i = 0; i < player.worldScene->children.getNum(); i++) {
            SnNode* child = player.worldScene->children.get1(i);
            child = child ? child->Eval(false) : nullptr;
            if (child && child->IsA(SnLightNode::info))
                static_cast<SnLightNode*>(child)->global.setValue(true);
        }
    // The world's own first viewpoint: one listed for a layer's placement before it is not.
    if (SnNode* first = player.sceneInfo ? player.sceneInfo->firstViewpoint : nullptr) {
        player.viewpointIndex = player.sceneInfo->viewpoints.find(first);
        player.SetCamera(first, nullptr, false, 0.0);
    }
    player.sharedZone.set(
        player.worldScene ? player.worldScene->getNode(GName("SharedZone")) : nullptr, true);

    // Options of the world's WorldInfo, after the clock bounds were reset so that they hold.
    auto* info = player.sceneInfo
        ? dynamic_cast<SnWorldInfo*>(player.sceneInfo->worldInfo.getValue())
        : nullptr;
    if (info)
        for (int i = 0; i < info->info_.getNum(); i++) {
            const char* text = info->info_.getValues()[i].getString();
            if (std::strncmp(text, kOptionsPrefix, kOptionsPrefixLength) == 0)
                player.SetWorldOptions(text + kOptionsPrefixLength);
        }
    // The third-person view stays only with an avatar of the user's own to look at.
    if (player.thirdPersonView) {
        player.ShowAvatar(true);
        player.SetThirdPersonView(player.avatarShown, false);
    }
}

int GWorldLoading::UpdateSceneInfo(bool collectBindables, bool initScripts)
{
    if (player.sceneInfo) {
        player.UnloadUnusedInlines();
        player.sceneInfo->ScriptsCheckShutdown(0, -1);
    }
    SnSceneInfo fresh;
    CollectSceneInfo(fresh, collectBindables);
    const bool wasRunning = player.clockRunning && !player.clockFrozen;
    if (player.sceneInfo) {
        // Loop nodes the world no longer reaches (an Inline's, unloaded): those only their loops
        // hold go now; one still held from outside keeps its fields in the player's list.
        SnMFNode gone;
        const SnMFNode& listed = player.sceneInfo->loopNodes;
        for (int i = 0; i < listed.getNum(); i++)
            if (SnNode* node = listed.get1(i); node && fresh.loopNodes.find(node) < 0)
                gone.append(node);
        player.sceneInfo->Flush(true);
        if (SnReleaseSelfHeldLoops(gone) > 0)
            player.addNodesWithLoops(gone);
    } else {
        player.sceneInfo = new SnSceneInfo;
    }
    *player.sceneInfo = fresh;

    if (!SameList(player.sceneInfo->viewpoints, player.viewpoints)) {
        SnSilentAssignment quiet(player.viewpoints);
        player.viewpoints.deleteAll();
        for (int i = 0; i < player.sceneInfo->viewpoints.getNum(); i++)
            player.viewpoints.append(player.sceneInfo->viewpoints.get1(i));
    }
    if (!wasRunning && player.sceneInfo->HasTimeDependentNodes())
        player.clockRunning = true;
    sceneInfoDirty = 0;
    if (player.worldScene)
        player.worldScene->removeUnusedRoutes();

    const int count = player.sceneInfo->viewpoints.getNum();
    if (player.viewpointIndex >= 0 && player.viewpointIndex < count) {
        const int bound = player.sceneInfo->viewpoints.find(player.boundViewpoint.getValue());
        if (player.sceneInfo->viewpoints.get1(player.viewpointIndex) !=
                player.boundViewpoint.getValue() &&
            bound >= 0)
            player.viewpointIndex = bound;
    } else {
        player.viewpointIndex = -1;
    }
    if (initScripts) {
        player.sceneInfo->ScriptsCallInitialize();
        player.callPendingScripts();
    }
    player.fontTextures.removeUnused(1);
    if (player.hostWindow) {
        auto* info = dynamic_cast<SnWorldInfo*>(player.sceneInfo->worldInfo.getValue());
        player.hostWindow->WorldTitleMightHaveChanged(
            info ? info->title.getValue().getString() : "", GetUrl());
    }
    return 1;
}

void GWorldLoading::CollectSceneInfo(SnSceneInfo& info, bool collectBindables)
{
    if (!player.worldScene)
        return;
    GSnSceneInfoTraversal walk;
    walk.sceneInfo.recordFirstNodes = collectBindables;
    walk.player = &player;
    walk.InitializeAttributes();
    // A world whose walks were cut is filed visiting each node once: filing a node takes many
    // times a drawing visit, and each node is filed once however many ways lead to it.
    CountWalks();
    walk.insideWalkedOnce = walkVisits > walkVisitBound;
    Traverse(walk);
    info = walk.sceneInfo;
}

SnSceneInfo* GWorldLoading::GetSceneInfo()
{
    if (!runningTraversal && ((sceneInfoDirty > 0 && !sceneInfoLock) || !player.sceneInfo) &&
        player.worldScene)
        UpdateSceneInfo(true, false);
    return player.sceneInfo;
}

void GWorldLoading::CountWalks()
{
    if (runningTraversal)  // the marks a running walk reads stay as they are
        return;
    SnScene* world = player.worldScene;
    Ref<SnScene> ui = CCAD_UI::GetScene(player.cadUi.get());
    // Taken first: a change made while counting is counted next time. Only this world's
    // changes count, and only where they lie: what they do not reach is not entered again.
    walkCache.Invalidate(SnNode::takeStructureChanges(&player));
    const bool sameScenes =
        walksCountedAt != 0 && walksCounted[0] == world && walksCounted[1] == ui.get();
    if (sameScenes && (!world || !walkCache.IsStale(world)) &&
        (!ui || !walkCache.IsStale(ui.get())))
        return;
    walksCountedAt = 1;
    walksCounted[0] = world;
    walksCounted[1] = ui.get();
    walkCounts++;
    SnNode* roots[] = {world, ui.get()};
    if (!sameScenes) {
        walkCache.Clear();
        walkMarked.clear();  // a new world's nodes carry no marks of this table
        walkMarkedParents.clear();
        walkSelection.made = false;
    }
    GWalkCountTraversal count;
    count.player = &player;
    count.InitializeAttributes();
    walkVisits = count.Count(roots, 2, &walkCache);
    walkAllWork = count.getAllWork();
    walkReach = walkAllWork;
    walkDrawnReach = walkVisits;
    walkUsesMet = 0;
    walkShapeUses = count.getDrawnShapeUses();
    walkWrittenShapes = count.getWrittenDrawnShapes();
    int64_t drawnBudget = 0, hiddenBudget = 0;
    const bool cut = WalkBudgets(count, drawnBudget, hiddenBudget, walkChoicesOnce);
    const int64_t nodes = int64_t(walkCache.records.size());
    WalkSelection& last = walkSelection;
    // A change no cut lies above, within the margins the last selection left, keeps it: the
    // uses before the change fit as they did, and those after it fit in what was left.
    if (cut && last.made && !count.hasMetCut() && drawnBudget == last.drawnBudget &&
        hiddenBudget == last.hiddenBudget) {
        const int64_t drawnGrowth = walkVisits - last.drawn;
        const int64_t hiddenGrowth = (walkAllWork - walkVisits) - (last.all - last.drawn);
        if (drawnGrowth <= last.drawnLeft && hiddenGrowth <= last.hiddenLeft) {
            last.drawnLeft -= std::max<int64_t>(drawnGrowth, 0);
            last.hiddenLeft -= std::max<int64_t>(hiddenGrowth, 0);
            walkDrawnReach = walkDrawnReachKept + drawnGrowth;
            walkReach = walkReachKept + (walkAllWork - last.all) + (nodes - last.nodes);
            walkDrawnReachKept = walkDrawnReach;
            walkReachKept = walkReach;
            last.drawn = walkVisits;
            last.all = walkAllWork;
            last.nodes = nodes;
            return;
        }
    }
    ClearWalkCuts();
    last.made = false;
    if (!cut)
        return;
    const int cuts = count.Select(roots, 2, drawnBudget, hiddenBudget, nullptr);
    walkMarked = count.getMarked();
    walkMarkedParents = count.getMarkedParents();
    walkReach = walkReachKept = count.getReach();
    walkDrawnReach = walkDrawnReachKept = count.getDrawnReach();
    walkUsesMet = count.getUsesMet();
    last = {true,       drawnBudget, hiddenBudget, count.getDrawnLeft(), count.getHiddenLeft(),
            walkVisits, walkAllWork, nodes};
    if (cuts > 0)
        sayWalkCut(walkCutSaid, std::max(walkVisits, walkAllWork), cuts);
}

void GWorldLoading::ClearWalkCuts()
{
    // What the table no longer holds may be gone.
    for (SnNode* node : walkMarked)
        if (walkCache.Find(node))
            node->getWalkTally().ClearCuts();
    walkMarked.clear();
    for (const SnNode* parent : walkMarkedParents)
        if (auto found = walkCache.records.find(parent); found != walkCache.records.end())
            found->second.holdsCut = false;
    walkMarkedParents.clear();
}

bool GWorldLoading::WalkBudgets(const GWalkCountTraversal& count, int64_t& drawnBudget,
                                int64_t& hiddenBudget, bool& choicesOnce) const
{
    // A world is cut only while its walks pass both the bound and a multiple of what the part
    // they walk holds as written: a frame of what the drawn part holds, the walks through every
    // choice, beyond what a frame walks, of what the whole world holds. A world whose file
    // holds its work is drawn whole, however slowly; what no frame draws buys a frame nothing.
    const auto allowed = [this](int64_t written) {
        return std::max(walkVisitBound, amplified(written));
    };
    // A count that saturated is past every bound, whatever the other.
    constexpr int64_t kPast = GWalkCountTraversal::kSaturated;
    const int64_t drawn = count.getDrawnReach();
    const int64_t all = count.getAllWork();
    const bool frameCut = drawn >= kPast || drawn > allowed(count.getWrittenDrawnWork());
    choicesOnce = all >= kPast || all - std::min(all, drawn) > allowed(count.getWrittenWork());
    // A frame's walk past what is allowed is cut to the bound, a frame within it is kept.
    constexpr int64_t kWhole = GWalkCountTraversal::kSaturated;
    drawnBudget = frameCut ? walkVisitBound : kWhole;
    hiddenBudget = kWhole;
    return frameCut;
}

int64_t GWorldLoading::amplified(int64_t written) const
{
    return written > GWalkCountTraversal::kSaturated / std::max<int64_t>(walkAmplification, 1)
        ? GWalkCountTraversal::kSaturated
        : written * walkAmplification;
}

bool GWorldLoading::UsesOutnumberShapes() const
{
    return walksCountedAt != 0 && walkShapeUses > walkWrittenShapes;
}

void GWorldLoading::KeepWhatDrew(int64_t visits, int64_t shapes)
{
    // The frames after draw this much and are not timed again.
    walkKeptVisits = std::min(walkKeptVisits, visits);
    if (walkTimeCutSaid)
        return;
    walkTimeCutSaid = true;
    if (GReporter* reporter = player.GetReporter())
        reporter->Error("A frame of the scene took more than a second to draw: shared nodes "
                        "(DEF/USE) draw shapes that cover much of the window in too many ways; the "
                        "frames leave out the uses that did not fit (it drew %lld of %lld uses of "
                        "shapes)",
                        static_cast<long long>(shapes), static_cast<long long>(walkShapeUses));
}

void GWorldLoading::sayWalkCut(bool& said, int64_t work, int cuts)
{
    // Said once per world: nodes a script makes again and again, the world they join, and a
    // world whose cut comes and goes with its choices.
    const bool before = walkCutSaid || newNodesCutSaid;
    said = true;
    if (before)
        return;
    if (GReporter* reporter = player.GetReporter())
        reporter->Error("The scene's walks would make %lld%s node visits, more than %lld: shared "
                        "nodes (DEF/USE) are reached in too many ways; the walks leave out %d of "
                        "their uses",
                        static_cast<long long>(work),
                        work >= GWalkCountTraversal::kSaturated ? " or more" : "",
                        static_cast<long long>(walkVisitBound), cuts);
}

int64_t GWorldLoading::CountNewNodes(SnNode* const* roots, int n, const SnNode* parent)
{
    // The count is kept for the next: a world expands thousands of prototype instances of a few
    // nodes each, and making a count costs more than counting them. Taken out while it counts,
    // so that a count asked for meanwhile makes its own; one that entered many nodes is let go
    // with its table.
    std::unique_ptr<GWalkCountTraversal> made = std::move(newNodesCount);
    if (!made) {
        made = std::make_unique<GWalkCountTraversal>();
        made->player = &player;
        made->InitializeAttributes();
    }
    GWalkCountTraversal& count = *made;
    const int64_t work = count.Count(roots, n);
    const int64_t all = count.getAllWork();
    int64_t drawnBudget = 0, hiddenBudget = 0;
    bool choicesOnce = false;
    const bool frameCut = WalkBudgets(count, drawnBudget, hiddenBudget, choicesOnce);
    // Nodes new to the world are walked through every choice before the world is counted
    // again: their hidden choices are cut to the bound, quietly.
    if (choicesOnce)
        hiddenBudget = walkVisitBound;
    if (frameCut || choicesOnce)
        if (const int cuts = count.Select(roots, n, drawnBudget, hiddenBudget, parent);
            cuts > 0 && frameCut)
            sayWalkCut(newNodesCutSaid, std::max(work, all), cuts);
    const int64_t reach = count.getReach();
    constexpr int64_t kKeptCountNodes = 256;
    if (count.getEntered() <= kKeptCountNodes)
        newNodesCount = std::move(made);
    return reach;
}

int64_t GPlayer::CountNewNodes(SnNode* const* roots, int n, const SnNode* parent)
{
    return world.CountNewNodes(roots, n, parent);
}

int GWorldLoading::Traverse(GTraversal& t)
{
    CountWalks();
    // What the count foresaw for this walk (weighed, so at least a visit each; through every
    // choice for a walk that takes them all): past it a walk runs on by time.
    // In a world whose hidden choices would take the walks through them too far, a walk enters
    // those choices (every level of an LOD for a box, every choice for the registration) once,
    // each node there once.
    t.choicesOnce = walkChoicesOnce;
    const int64_t hiddenOnce = walkChoicesOnce ? int64_t(walkCache.records.size()) : 0;
    const int64_t everyChoice =
        walkChoicesOnce ? std::min(walkReach, walkDrawnReach + hiddenOnce) : walkReach;
    t.nodeVisitLimit =
        std::max(t.nodeVisitLimit, (t.traverseAll ? everyChoice : walkDrawnReach + hiddenOnce) + 1);
    t.player = &player;
    t.playerNodes[0] = player.defaultAppearance.getValue();
    t.playerNodes[1] = player.defaultMaterial.getValue();
    t.playerNodes[2] = player.defaultLineProperties.getValue();
    t.playerNodes[3] = player.defaultBox.getValue();
    GTraversal* outer = runningTraversal;
    runningTraversal = &t;
    int result = 0;
    if (SnScene* world = player.worldScene) {
        world->AddRef();
        result = world->Traverse(t);
        world->Release();
    }
    if (t.walkUserInterface)
        if (Ref<SnScene> ui = CCAD_UI::GetScene(player.cadUi.get()))
            ui->Traverse(t);
    runningTraversal = outer;
    return result;
}
