// A running level's frame: the demo level with its water, the fog over the cliff and a rain
// shower, updated 10 ms and drawn through the game's classes, against a plain OpenGL program that
// replays the draw calls those same frames made. A second case keeps the effects layers busy: a
// burst of comets flying to the panel and of one-shot particle effects on the board every quarter
// second. The replay sets only the state that changes
// between draws, as a hand-written renderer would; texture uploads and off-screen targets are not
// replayed, so the comparison is the frame's own cost over the bare drawing.
#include "engine/system/KRendererFactory.h"
#include "engine/window/KWindow.h"
#include "framework/events/EventsManager.h"
#include "framework/graphics/FontManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/MusicManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/FatalError.h"
#include "framework/util/RandomGenerator.h"
#include "framework/util/Utils.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/board/EffectsLayer.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/board/Resources.h"
#include "game/board/Weather.h"
#include "game/level/LevelData.h"
#include "game/profiles/ProfileManager.h"
#include "platform/system/Clock.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

// One draw call as the program made it, with the state it drew under.
struct DrawOp {
    GLenum mode = 0;
    GLsizei count = 0;
    bool clear = false;
    GLbitfield clearMask = 0;
    GLfloat clearColor[4] = {};
    GLuint texture = 0;
    bool texturing = false;
    // Pictures whose sides are not powers of two are rectangle textures.
    GLuint rectangleTexture = 0;
    bool rectangleTexturing = false;
    bool blend = false;
    GLint blendSrc = GL_ONE, blendDst = GL_ZERO;
    bool colorArray = false;
    bool texCoordArray = false;
    GLfloat color[4] = {1, 1, 1, 1};
    GLfloat modelview[16] = {};
    GLfloat projection[16] = {};
    GLfloat textureMatrix[16] = {};
    GLint viewport[4] = {};
    // Off-screen targets are framebuffer objects.
    GLint framebuffer = 0;
    bool scissor = false;
    GLint scissorBox[4] = {};
    // Into the frame's vertex store: 2 positions, 2 texture coordinates, 4 colour floats a vertex.
    size_t firstVertex = 0;
};

struct Frame {
    std::vector<DrawOp> ops;
    std::vector<GLfloat> vertices;
};

struct Recorder {
    bool on = false;
    std::vector<Frame> frames;
    int unrecorded = 0; // draws whose arrays live in buffer objects or are not floats
};
Recorder recorder;

using DrawArraysFn = void (*)(GLenum, GLint, GLsizei);
using ClearFn = void (*)(GLbitfield);

template <typename Fn> Fn Real(const char* name) {
    static Fn fn = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
    return fn;
}

constexpr GLenum kTextureRectangle = 0x84F5;
constexpr GLenum kTextureRectangleBinding = 0x84F6;

void CaptureState(DrawOp& op) {
    GLint value = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    op.texture = GLuint(value);
    op.texturing = glIsEnabled(GL_TEXTURE_2D);
    glGetIntegerv(kTextureRectangleBinding, &value);
    op.rectangleTexture = GLuint(value);
    op.rectangleTexturing = glIsEnabled(kTextureRectangle);
    op.blend = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC, &op.blendSrc);
    glGetIntegerv(GL_BLEND_DST, &op.blendDst);
    glGetFloatv(GL_CURRENT_COLOR, op.color);
    glGetFloatv(GL_MODELVIEW_MATRIX, op.modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, op.projection);
    glGetFloatv(GL_TEXTURE_MATRIX, op.textureMatrix);
    glGetIntegerv(GL_VIEWPORT, op.viewport);
    glGetIntegerv(0x8CA6 /* GL_FRAMEBUFFER_BINDING */, &op.framebuffer);
    op.scissor = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, op.scissorBox);
}

// Copies one client array's vertices [first, first + count) as `size` floats each, padded to
// `slot` floats; false when the array is not plain floats in client memory.
bool CopyArray(GLenum pointerName, GLenum sizeName, GLenum typeName, GLenum strideName, GLint first,
               GLsizei count, int slot, std::vector<GLfloat>& out, size_t base, int offset) {
    GLint size = 0, type = 0, stride = 0;
    glGetIntegerv(sizeName, &size);
    glGetIntegerv(typeName, &type);
    glGetIntegerv(strideName, &stride);
    void* pointer = nullptr;
    glGetPointerv(pointerName, &pointer);
    if (type != GL_FLOAT || !pointer || size < 1)
        return false;
    const int used = size < slot ? size : slot;
    const size_t step = stride ? size_t(stride) : sizeof(GLfloat) * size_t(size);
    const auto* bytes = static_cast<const unsigned char*>(pointer) + step * size_t(first);
    for (GLsizei i = 0; i < count; ++i) {
        GLfloat values[4];
        std::memcpy(values, bytes + step * size_t(i), sizeof(GLfloat) * size_t(used));
        for (int k = 0; k < used; ++k)
            out[base + size_t(i) * 8 + size_t(offset + k)] = values[k];
    }
    return true;
}

// What the program draws with its first texture unit, whichever unit it last chose.
struct FirstUnit {
    GLint active = 0, clientActive = 0;
    FirstUnit() {
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientActive);
        glActiveTexture(GL_TEXTURE0);
        glClientActiveTexture(GL_TEXTURE0);
    }
    ~FirstUnit() {
        glActiveTexture(GLenum(active));
        glClientActiveTexture(GLenum(clientActive));
    }
};

void RecordDraw(GLenum mode, GLint first, GLsizei count) {
    FirstUnit unit;
    GLint arrayBuffer = 0;
    glGetIntegerv(0x8894 /* GL_ARRAY_BUFFER_BINDING */, &arrayBuffer);
    if (arrayBuffer != 0 || !glIsEnabled(GL_VERTEX_ARRAY)) {
        ++recorder.unrecorded;
        return;
    }
    Frame& frame = recorder.frames.back();
    DrawOp op;
    op.mode = mode;
    op.count = count;
    CaptureState(op);
    op.firstVertex = frame.vertices.size() / 8;
    const size_t base = frame.vertices.size();
    frame.vertices.resize(base + size_t(count) * 8, 0.0f);
    GLint vertexSize = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_SIZE, &vertexSize);
    bool ok = CopyArray(GL_VERTEX_ARRAY_POINTER, GL_VERTEX_ARRAY_SIZE, GL_VERTEX_ARRAY_TYPE,
                        GL_VERTEX_ARRAY_STRIDE, first, count, 2, frame.vertices, base, 0);
    op.texCoordArray = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
    if (ok && op.texCoordArray)
        ok = CopyArray(GL_TEXTURE_COORD_ARRAY_POINTER, GL_TEXTURE_COORD_ARRAY_SIZE,
                       GL_TEXTURE_COORD_ARRAY_TYPE, GL_TEXTURE_COORD_ARRAY_STRIDE, first, count, 2,
                       frame.vertices, base, 2);
    op.colorArray = glIsEnabled(GL_COLOR_ARRAY);
    if (ok && op.colorArray)
        ok = CopyArray(GL_COLOR_ARRAY_POINTER, GL_COLOR_ARRAY_SIZE, GL_COLOR_ARRAY_TYPE,
                       GL_COLOR_ARRAY_STRIDE, first, count, 4, frame.vertices, base, 4);
    // Four-float positions carry pre-transformed x, y; z and w are not needed for 2D.
    if (!ok || vertexSize > 4) {
        frame.vertices.resize(base);
        ++recorder.unrecorded;
        return;
    }
    frame.ops.push_back(op);
}

} // namespace

// The program's own definitions come before the library's, so every draw the engine makes passes
// through here; the real call follows at once.
extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (recorder.on && !recorder.frames.empty())
        RecordDraw(mode, first, count);
    Real<DrawArraysFn>("glDrawArrays")(mode, first, count);
}

// Masked pictures draw in immediate mode with a second texture unit; those passes are counted and
// left out of the replay, which makes the baseline lighter than the game: the ratio errs high.
extern "C" void glBegin(GLenum mode) {
    if (recorder.on && !recorder.frames.empty())
        ++recorder.unrecorded;
    Real<void (*)(GLenum)>("glBegin")(mode);
}

extern "C" void glClear(GLbitfield mask) {
    if (recorder.on && !recorder.frames.empty()) {
        FirstUnit unit;
        DrawOp op;
        op.clear = true;
        op.clearMask = mask;
        glGetFloatv(GL_COLOR_CLEAR_VALUE, op.clearColor);
        CaptureState(op);
        recorder.frames.back().ops.push_back(op);
    }
    Real<ClearFn>("glClear")(mask);
}

namespace {

int64_t clockNanoseconds = int64_t(1000) * 1000000;
int64_t Now() {
    return clockNanoseconds;
}

// A board whose episode the benchmark chooses: the third episode draws its fog.
class FoggedBoard : public Pine::LevelBoard {
  public:
    void SetEpisode(const std::string& code) { episode = code; }
};

// The game's application over the demo data with a level's pictures loaded.
class BenchApp : public Pine::GameApp {
  public:
    explicit BenchApp(KWindow* openWindow) {
        window = openWindow;
        Pine::SetFatalErrorHandler([this](const std::string& text) { error += text + "\n"; });
        imageManager = new Pine::ImageManager();
        fontManager = new Pine::FontManager();
        soundManager = new Pine::SoundManager();
        musicManager = new Pine::MusicManager();
        resourceManager = new Pine::ResourceManager();
        resourceManager->ParseResourcesFile(L"res/xml/resources.xml");
        for (const wchar_t* group :
             {L"INIT", L"INGAME_INTERFACE", L"LEVELS_SHARED", L"EP01", L"LEVEL01", L"TUTORIAL", L"SOUNDS"})
            if (!resourceManager->LoadGroup(group))
                error += NarrowString(resourceManager->GetErrorText());
        if (!LoadStringTable())
            error += "no string table";
        widgetManager = new Pine::WidgetManager(this);
        widgetManager->Resize(Pine::Rect(0, 0, 1024, 768), Pine::Rect(0, 0, 1024, 768));
        profileManager = new Pine::ProfileManager();
    }
    ~BenchApp() override {
        ShutdownHook();
        ReleaseManagers();
        window = nullptr;
    }
    std::string error;
};

// Sanitizer builds only keep the program running; the figures come from an optimised build.
#ifdef NDEBUG
constexpr int kFrames = 200;
#else
constexpr int kFrames = 10;
#endif

std::vector<unsigned char> BackBuffer() {
    std::vector<unsigned char> pixels(size_t(1024) * 768 * 4);
    glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The window, the application and a level started afresh with the same seed, so each run of the
// frames sees the same level.
struct LevelRun {
    // Frames between two bursts of the busy case, and what each burst sends.
    static constexpr int kBurstEvery = 25;
    static constexpr int kCometsPerBurst = 4;
    static constexpr int kBlastsPerBurst = 4;

    explicit LevelRun(KWindow* window, bool busyEffects = false) : app(window), busy(busyEffects) {
        RandomGenerator::Instance().Seed(29);
        std::srand(29);
        if (!app.error.empty() || !app.GetLevelData()->LoadLevel(1, "01")) {
            error = app.error.empty() ? "level01 does not load" : app.error;
            return;
        }
        Pine::Resources::CreateInstance();
        board = std::make_unique<FoggedBoard>();
        board->Resize(0, 54, 1024, 714);
        Pine::EventsManager::GetInstance()->Clear();
        board->Init(1, app.GetLevelData());
        board->SetEpisode("EP03");
        board->GetWeather()->Init({Pine::WEATHER_RAIN}, 1000000, 1000, 2000, 0);
        // The game screen's panel layer, which takes the comets.
        panelLayer.board = board.get();
        board->SetHudLayer(&panelLayer);
        Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(Pine::GameEventId::on_start), nullptr, 0,
                                                      0);
        Step();
        if (!app.error.empty())
            error = app.error;
    }
    ~LevelRun() {
        board->SetHudLayer(nullptr);
        panelLayer.comets.Clear();
        panelLayer.blasts.Clear();
        board.reset();
        Pine::EventsManager::GetInstance()->Clear();
        Pine::Resources::ReleaseInstance();
    }
    void Step() {
        clockNanoseconds += int64_t(10) * 1000000;
        Pine::EventsManager::GetInstance()->DispatchEvents();
        board->Update();
    }
    // Comets from spots over the board to the panel's goals, and explosions where they leave.
    void Burst() {
        static const char* const kBlasts[] = {"ExplosionTask", "ResourceBorn", "BuildProgress",
                                              "BuildingEnd"};
        for (int i = 0; i < kCometsPerBurst; ++i) {
            const float x = float(100 + (bursts * 97 + i * 211) % 800);
            const float y = float(120 + (bursts * 53 + i * 137) % 480);
            panelLayer.LaunchTaskComet("bench", x, y, float(300 + 120 * i), 10.0f);
        }
        for (int i = 0; i < kBlastsPerBurst; ++i)
            board->AddPyroEffect(kBlasts[i % 4], float(150 + (bursts * 131 + i * 173) % 700),
                                 float(150 + (bursts * 71 + i * 101) % 400));
        ++bursts;
    }
    void Frame(KWindow* window) {
        if (busy && frames++ % kBurstEvery == 0)
            Burst();
        Step();
        window->setWorldView(0, 0, 0, 1, true);
        Pine::Graphics g(nullptr);
        g.SetColor(Pine::Color(0, 0, 0));
        g.FillRect(0, 0, 1024, 768);
        board->Draw(&g);
        panelLayer.Draw(&g);
        Pine::Graphics::EndRenderTarget();
        glFinish();
    }
    BenchApp app;
    std::unique_ptr<FoggedBoard> board;
    Pine::EffectsLayer panelLayer;
    bool busy = false;
    int frames = 0;
    int bursts = 0;
    std::string error;
};

struct Bench {
    std::unique_ptr<KWindow> window;
    std::string error;
    Bench() {
        platform::setClockSource(&Now);
        window.reset(KRendererFactory::createWindow(K_RENDERER_OPENGL, false));
        if (!window || !window->createGameWindow(1024, 768, 32, true, "Kelvara bench"))
            error = "no OpenGL window";
        else
            window->setClearColor(0, 0, 0, 1);
    }
};
Bench& TheBench() {
    static Bench bench;
    return bench;
}

void BindFramebuffer(GLuint framebuffer) {
    using BindFn = void (*)(GLenum, GLuint);
    static BindFn bind = reinterpret_cast<BindFn>(SDL_GL_GetProcAddress("glBindFramebuffer"));
    bind(0x8D40 /* GL_FRAMEBUFFER */, framebuffer);
}

void Replay(const Frame& frame) {
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_MODELVIEW);
    const DrawOp* last = nullptr;
    for (const DrawOp& op : frame.ops) {
        if (!last || std::memcmp(op.projection, last->projection, sizeof op.projection) != 0) {
            glMatrixMode(GL_PROJECTION);
            glLoadMatrixf(op.projection);
            glMatrixMode(GL_MODELVIEW);
        }
        if (!last || std::memcmp(op.textureMatrix, last->textureMatrix, sizeof op.textureMatrix) != 0) {
            glMatrixMode(GL_TEXTURE);
            glLoadMatrixf(op.textureMatrix);
            glMatrixMode(GL_MODELVIEW);
        }
        if (!last || std::memcmp(op.modelview, last->modelview, sizeof op.modelview) != 0)
            glLoadMatrixf(op.modelview);
        if (!last || op.framebuffer != last->framebuffer)
            BindFramebuffer(GLuint(op.framebuffer));
        if (!last || std::memcmp(op.viewport, last->viewport, sizeof op.viewport) != 0)
            glViewport(op.viewport[0], op.viewport[1], op.viewport[2], op.viewport[3]);
        if (!last || op.scissor != last->scissor)
            op.scissor ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
        if (op.scissor && (!last || std::memcmp(op.scissorBox, last->scissorBox, sizeof op.scissorBox) != 0))
            glScissor(op.scissorBox[0], op.scissorBox[1], op.scissorBox[2], op.scissorBox[3]);
        if (op.clear) {
            glClearColor(op.clearColor[0], op.clearColor[1], op.clearColor[2], op.clearColor[3]);
            Real<ClearFn>("glClear")(op.clearMask);
            last = &op;
            continue;
        }
        if (!last || op.texturing != last->texturing)
            op.texturing ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
        if (!last || op.texture != last->texture)
            glBindTexture(GL_TEXTURE_2D, op.texture);
        if (!last || op.rectangleTexturing != last->rectangleTexturing)
            op.rectangleTexturing ? glEnable(kTextureRectangle) : glDisable(kTextureRectangle);
        if (!last || op.rectangleTexture != last->rectangleTexture)
            glBindTexture(kTextureRectangle, op.rectangleTexture);
        if (!last || op.blend != last->blend)
            op.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        if (!last || op.blendSrc != last->blendSrc || op.blendDst != last->blendDst)
            glBlendFunc(GLenum(op.blendSrc), GLenum(op.blendDst));
        const GLfloat* base = frame.vertices.data() + op.firstVertex * 8;
        glVertexPointer(2, GL_FLOAT, 8 * sizeof(GLfloat), base);
        if (op.texCoordArray) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 8 * sizeof(GLfloat), base + 2);
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        if (op.colorArray) {
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(4, GL_FLOAT, 8 * sizeof(GLfloat), base + 4);
        } else {
            glDisableClientState(GL_COLOR_ARRAY);
            glColor4fv(op.color);
        }
        Real<DrawArraysFn>("glDrawArrays")(op.mode, 0, op.count);
        last = &op;
    }
    BindFramebuffer(0);
    glFinish();
}

// Pixels whose colour differs by more than a rounding step.
size_t CountDiffering(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        for (size_t k = 0; k < 3; ++k)
            if (std::abs(int(a[i + k]) - int(b[i + k])) > 8) {
                ++differing;
                break;
            }
    return differing;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The calling thread's processor time: what the program itself spends, apart from the
// rasteriser's threads and from whatever else the machine runs meanwhile.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Replays frames with the program's state kept aside, so the game draws on afterwards as before.
void ReplayFrames(const Frame* frames, size_t count) {
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glEnableClientState(GL_VERTEX_ARRAY);
    for (size_t i = 0; i < count; ++i)
        Replay(frames[i]);
    glPopClientAttrib();
    glPopAttrib();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Per iteration, on one level run: the first frames are written down (and make the pictures'
// textures, which the game uploads when first drawn); the next as many frames are timed through the
// game, a block at a time, each block followed by the written-down frames of the same place in
// the busy cycle replayed plainly while the run still holds the textures they name. Taking turns
// keeps both sides under the same load from the rest of the machine. The ratio of the two is the
// figure to watch (goal: at most 1.25).
void RunAgainstRawReplay(benchmark::State& state, bool busyEffects) {
    Bench& bench = TheBench();
    if (!bench.error.empty()) {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    KWindow* window = bench.window.get();
    constexpr int kBlock = LevelRun::kBurstEvery;
    static_assert(kFrames % kBlock == 0, "whole busy cycles");
    double gameSeconds = 0, replaySeconds = 0, gameCpu = 0, replayCpu = 0;
    size_t draws = 0, differing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<LevelRun>(window, busyEffects);
        if (!run->error.empty()) {
            state.SkipWithError(run->error.c_str());
            return;
        }
        // The layers fill up first, so that the written-down frames and the timed ones are as busy.
        if (busyEffects)
            for (int i = 0; i < kFrames / 2; ++i)
                run->Frame(window);
        recorder = Recorder();
        recorder.on = true;
        for (int i = 0; i < kFrames; ++i) {
            recorder.frames.emplace_back();
            run->Frame(window);
        }
        recorder.on = false;
        // The replay must draw what the game drew, or it measures something else.
        const std::vector<unsigned char> drawn = BackBuffer();
        ReplayFrames(&recorder.frames.back(), 1);
        differing = CountDiffering(drawn, BackBuffer());
        draws = 0;
        for (const Frame& frame : recorder.frames)
            draws += frame.ops.size();
        state.ResumeTiming();

        for (int first = 0; first < kFrames; first += kBlock) {
            auto start = std::chrono::steady_clock::now();
            double cpu = ThreadSeconds();
            for (int i = 0; i < kBlock; ++i)
                run->Frame(window);
            gameCpu += ThreadSeconds() - cpu;
            gameSeconds += Seconds(start);

            start = std::chrono::steady_clock::now();
            cpu = ThreadSeconds();
            ReplayFrames(recorder.frames.data() + first, kBlock);
            replayCpu += ThreadSeconds() - cpu;
            replaySeconds += Seconds(start);
        }

        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
    const double frames = double(state.iterations()) * kFrames;
    state.counters["game_ms_per_frame"] = gameSeconds * 1000 / frames;
    state.counters["replay_ms_per_frame"] = replaySeconds * 1000 / frames;
    state.counters["game_over_replay"] = replaySeconds > 0 ? gameSeconds / replaySeconds : 0;
    // The main thread's own share: the game's update and draw calls against the replay's calls.
    state.counters["game_cpu_ms_per_frame"] = gameCpu * 1000 / frames;
    state.counters["replay_cpu_ms_per_frame"] = replayCpu * 1000 / frames;
    state.counters["draws_per_frame"] = double(draws) / kFrames;
    state.counters["unreplayed_draws_per_frame"] = double(recorder.unrecorded) / kFrames;
    state.counters["replay_differing_pixels_pct"] = 100.0 * double(differing) / (1024.0 * 768.0);
}

void BM_LevelFrameAgainstRawReplay(benchmark::State& state) {
    RunAgainstRawReplay(state, false);
}
BENCHMARK(BM_LevelFrameAgainstRawReplay)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LevelFrameEffectsBusyAgainstRawReplay(benchmark::State& state) {
    RunAgainstRawReplay(state, true);
}
BENCHMARK(BM_LevelFrameEffectsBusyAgainstRawReplay)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
