/*
 * Puts this program's own OpenGL and SDL entry points ahead of the library's, so that the engine's
 * drawing can be counted, written down and later issued again with bare OpenGL calls. While the
 * recorder is on and holds a frame, a draw, clear, framebuffer attachment or copy becomes a DrawOp
 * in that frame, with the state it depends on, and its vertices go into one flat array per frame.
 * The first two texture units are followed in a shadow copy; other state is read from OpenGL when
 * a draw is noted. ReplayFrames issues the recorded ops again, and needs the same context with the
 * textures and framebuffers they name still alive.
 */
#include "bench/game/board/RawReplay.h"

#include "engine/system/KRendererFactory.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace rawreplay {

// Shared by the entry points below and the benchmark, which sets `on` and adds an empty Frame
// before each frame it wants written down. The totals of draws and vertices grow even when `on` is
// false, so a caller can measure an unrecorded block by the difference before and after it.
Recorder recorder;

namespace {

using DrawArraysFn = void (*)(GLenum, GLint, GLsizei);
using ClearFn = void (*)(GLbitfield);

} // namespace
} // namespace rawreplay

// The library's own function behind one of this program's definitions; each use keeps its own (two
// functions of one type must not share a cache).
#define REAL(Fn, name)                                                                                       \
    ([] {                                                                                                    \
        static const auto fn = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));                                 \
        return fn;                                                                                           \
    }())

namespace rawreplay {
namespace {

constexpr GLenum kTextureRectangle = 0x84F5;
constexpr GLenum kTextureRectangleBinding = 0x84F6;

// The first two texture units as the program set them. Reading a unit's state through OpenGL
// means choosing that unit, and choosing another unit makes the driver check all textures again at
// the next draw: the recorder would make the game's draws dearer than they are. So the calls that
// change them are followed here instead.
// A unit's texture environment: its mode and how it combines.
constexpr GLenum kEnvironment[11] = {GL_TEXTURE_ENV_MODE, GL_COMBINE_RGB,   GL_SOURCE0_RGB,
                                     GL_OPERAND0_RGB,     GL_SOURCE1_RGB,   GL_OPERAND1_RGB,
                                     GL_COMBINE_ALPHA,    GL_SOURCE0_ALPHA, GL_OPERAND0_ALPHA,
                                     GL_SOURCE1_ALPHA,    GL_OPERAND1_ALPHA};
// SetMask writes these back by the same index under which CaptureMask read them, so the order here
// is also the order of DrawOp's maskParameters.
constexpr GLenum kMaskParameters[4] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S,
                                       GL_TEXTURE_WRAP_T};

// What one texture unit has enabled and bound; environment[k] is the value of the parameter named
// by kEnvironment[k].
struct UnitState {
    bool texturing = false, rectangleTexturing = false;
    GLuint texture = 0, rectangleTexture = 0;
    GLint environment[11] = {};
};
// `active` is an index and not an OpenGL name: 1 stands for GL_TEXTURE1. Changes followed before
// the first sync do no harm, since SyncUnits overwrites every field.
struct Units {
    bool synced = false;
    GLuint active = 0;
    UnitState unit[2];
} units;

using ActiveTextureFn = void (*)(GLenum);

// Calls the library directly, so units.active keeps the unit the program chose and can be used to
// return to it.
void ChooseUnit(GLuint unit) {
    REAL(ActiveTextureFn, "glActiveTexture")(GL_TEXTURE0 + unit);
}

// Reads both units from OpenGL, with the program's unit chosen again afterwards.
void SyncUnits() {
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    units.active = GLuint(active - GL_TEXTURE0);
    for (GLuint i = 0; i < 2; ++i) {
        ChooseUnit(i);
        UnitState& unit = units.unit[i];
        GLint value = 0;
        unit.texturing = glIsEnabled(GL_TEXTURE_2D);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
        unit.texture = GLuint(value);
        unit.rectangleTexturing = glIsEnabled(kTextureRectangle);
        glGetIntegerv(kTextureRectangleBinding, &value);
        unit.rectangleTexture = GLuint(value);
        for (int k = 0; k < 11; ++k)
            glGetTexEnviv(GL_TEXTURE_ENV, kEnvironment[k], &unit.environment[k]);
    }
    // The loop leaves the second unit chosen in the driver; without this the program's next bind
    // would land on the wrong unit.
    ChooseUnit(units.active);
    units.synced = true;
}

// Null when the program works on a third or later unit, for example after
// glActiveTexture(GL_TEXTURE2), which makes `active` 2. Callers then leave the shadow as it is.
UnitState* ActiveUnit() {
    return units.active < 2 ? &units.unit[units.active] : nullptr;
}

// Fills in what clears, array draws and immediate draws have in common. It must run before glBegin
// reaches the driver, because the queries are not allowed after it. The first unit comes from the
// shadow, so no unit is switched here once the shadow is synced.
void CaptureState(DrawOp& op) {
    if (!units.synced)
        SyncUnits();
    const UnitState& first = units.unit[0];
    op.texture = first.texture;
    op.texturing = first.texturing;
    op.rectangleTexture = first.rectangleTexture;
    op.rectangleTexturing = first.rectangleTexturing;
    std::memcpy(op.environment, first.environment, sizeof op.environment);
    glGetBooleanv(GL_COLOR_WRITEMASK, op.colorMask);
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
    // These queries answer for the client unit chosen at the moment, so for texture coordinates
    // the caller picks the unit first.
    GLint size = 0, type = 0, stride = 0;
    glGetIntegerv(sizeName, &size);
    glGetIntegerv(typeName, &type);
    glGetIntegerv(strideName, &stride);
    void* pointer = nullptr;
    glGetPointerv(pointerName, &pointer);
    // Colours may come as bytes, in BGRA order too, as the Direct3D layer hands them over.
    if (type == GL_UNSIGNED_BYTE && pointer && (size == 4 || size == GL_BGRA) && slot == 4) {
        // A stride of 0 means tightly packed in OpenGL, here four bytes a colour. With first = 2
        // and stride 0, reading starts 8 bytes in.
        const size_t step = stride ? size_t(stride) : 4;
        const auto* bytes = static_cast<const unsigned char*>(pointer) + step * size_t(first);
        // Gives the byte that holds red, green, blue and alpha in turn. With GL_BGRA the bytes 10,
        // 20, 30, 255 are read in the order 2, 1, 0, 3 and come out as red 30/255, green 20/255,
        // blue 10/255 and alpha 1.
        const int order[4] = {size == GL_BGRA ? 2 : 0, 1, size == GL_BGRA ? 0 : 2, 3};
        for (GLsizei i = 0; i < count; ++i)
            for (int k = 0; k < 4; ++k)
                out[base + size_t(i) * kStride + size_t(offset + k)] =
                    GLfloat(bytes[step * size_t(i) + size_t(order[k])]) / 255.0f;
        return true;
    }
    if (type != GL_FLOAT || !pointer || size < 1)
        return false;
    // Components beyond the slot are dropped: a position of four floats with a slot of 2 gives x
    // and y only.
    const int used = size < slot ? size : slot;
    // The tight step counts the whole element, not just the part used: four floats take 16 bytes
    // even when only two of them are copied.
    const size_t step = stride ? size_t(stride) : sizeof(GLfloat) * size_t(size);
    const auto* bytes = static_cast<const unsigned char*>(pointer) + step * size_t(first);
    for (GLsizei i = 0; i < count; ++i) {
        GLfloat values[4];
        // Copied bytewise, because a client array may start or step at addresses that are not
        // aligned for floats.
        std::memcpy(values, bytes + step * size_t(i), sizeof(GLfloat) * size_t(used));
        for (int k = 0; k < used; ++k)
            out[base + size_t(i) * kStride + size_t(offset + k)] = values[k];
    }
    return true;
}

// The first unit's client arrays, whichever unit the program last chose for its arrays (choosing
// a client unit changes nothing the driver draws with).
struct FirstClientUnit {
    // The program's choice is put back by the destructor, so each early return in RecordDraw
    // restores it too.
    GLint clientActive = 0;
    FirstClientUnit() {
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientActive);
        glClientActiveTexture(GL_TEXTURE0);
    }
    ~FirstClientUnit() { glClientActiveTexture(GLenum(clientActive)); }
};

void CaptureMask(DrawOp& op);

// Notes one array draw, to be called before the real draw and with at least one frame in the
// recorder. In a vertex's run of floats, 0 and 1 are the position, 2 and 3 the texture
// coordinates, 4 to 7 the colour, 8 and 9 the mask's coordinates. A draw that cannot be copied is
// left out of the frame and adds one to `unrecorded`.
void RecordDraw(GLenum mode, GLint first, GLsizei count) {
    FirstClientUnit unit;
    GLint arrayBuffer = 0;
    glGetIntegerv(0x8894 /* GL_ARRAY_BUFFER_BINDING */, &arrayBuffer);
    // With a buffer bound, an array's pointer is an offset into that buffer and not an address in
    // client memory, so there is nothing here that CopyArray could read.
    if (arrayBuffer != 0 || !glIsEnabled(GL_VERTEX_ARRAY)) {
        ++recorder.unrecorded;
        return;
    }
    Frame& frame = recorder.frames.back();
    DrawOp op;
    op.mode = mode;
    op.count = count;
    CaptureState(op);
    // Counted in vertices, while `base` counts floats. An index is kept and not a pointer, because
    // the vector may move its memory when later draws make it grow.
    op.firstVertex = frame.vertices.size() / kStride;
    const size_t base = frame.vertices.size();
    // Slots of arrays that are not enabled stay zero; the op's flags tell the replay not to point
    // OpenGL at them.
    frame.vertices.resize(base + size_t(count) * kStride, 0.0f);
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
    // A mask on the second unit, as the Direct3D layer draws masked pictures.
    CaptureMask(op);
    // The mask's coordinates belong to the second client unit, so it is chosen just for this copy.
    // The first is chosen again straight after, and FirstClientUnit then restores the program's
    // own choice.
    if (ok && op.masked) {
        glClientActiveTexture(GL_TEXTURE1);
        op.maskCoordArray = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
        if (op.maskCoordArray)
            ok = CopyArray(GL_TEXTURE_COORD_ARRAY_POINTER, GL_TEXTURE_COORD_ARRAY_SIZE,
                           GL_TEXTURE_COORD_ARRAY_TYPE, GL_TEXTURE_COORD_ARRAY_STRIDE, first, count, 2,
                           frame.vertices, base, 8);
        glClientActiveTexture(GL_TEXTURE0);
    }
    // Four-float positions carry pre-transformed x, y; z and w are not needed for 2D.
    if (!ok || vertexSize > 4) {
        // Takes back the space added above, so that a failed copy leaves no stray vertices and the
        // frame's array holds only what its ops refer to.
        frame.vertices.resize(base);
        ++recorder.unrecorded;
        return;
    }
    frame.ops.push_back(op);
}

// Times what the recorder spends from here to the end of the scope.
struct RecordingTime {
    // Starts counting when the object is made. Users open a scope that closes before the real
    // OpenGL call, so the driver's own work is not added to the recorder's time.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ~RecordingTime() { recorder.seconds += Seconds(start); }
};

} // namespace
} // namespace rawreplay

using namespace rawreplay;

// The program's own definitions come before the library's, so every draw the engine makes passes
// through here; the real call follows at once.
extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    // Counted whether or not the recorder is on. The replay calls the library's function directly
    // and so adds nothing here.
    ++recorder.draws;
    recorder.vertices += size_t(count);
    if (recorder.on && !recorder.frames.empty()) {
        RecordingTime timing;
        RecordDraw(mode, first, count);
    }
    REAL(DrawArraysFn, "glDrawArrays")(mode, first, count);
}

// Masked pictures draw in immediate mode with a second texture unit: the state is noted at glBegin
// (no state may be read before glEnd), the vertices as they come, each with the coordinates last
// given for both units.
namespace rawreplay {
namespace {

// True from a recorded glBegin to its glEnd. While it is true glVertex2f writes to the last frame
// without checking, so no frame may be added or removed in between.
bool immediateOn = false;
// The op being built between glBegin and glEnd; it joins the frame only at glEnd, when its vertex
// count is final.
DrawOp immediate;
// The latest s and t for each of the two units. They carry over from vertex to vertex, as OpenGL's
// current coordinates do, so a vertex given without new ones repeats the last.
GLfloat texCoords[2][2] = {};

// Relies on the shadow being up to date, so CaptureState must come first. When both targets are
// enabled the rectangle texture is taken, as fixed-function OpenGL gives it precedence over the 2D
// one. With neither enabled maskTarget stays 0 and the op counts as unmasked.
void CaptureMask(DrawOp& op) {
    const UnitState& second = units.unit[1];
    if (second.rectangleTexturing) {
        op.maskTarget = kTextureRectangle;
        op.maskTexture = second.rectangleTexture;
    } else if (second.texturing) {
        op.maskTarget = GL_TEXTURE_2D;
        op.maskTexture = second.texture;
    }
    op.masked = op.maskTarget != 0;
    if (!op.masked)
        return;
    std::memcpy(op.maskEnvironment, second.environment, sizeof op.maskEnvironment);
    using ParameterFn = void (*)(GLuint, GLenum, GLint*);
    // This call reads a texture's parameters by its name, with no need to bind it or switch units.
    // It is looked up once and the result kept, null included.
    static const auto textureParameter =
        reinterpret_cast<ParameterFn>(SDL_GL_GetProcAddress("glGetTextureParameteriv"));
    if (textureParameter) {
        for (int i = 0; i < 4; ++i)
            textureParameter(op.maskTexture, kMaskParameters[i], &op.maskParameters[i]);
        return;
    }
    // Without that call, parameters can only be read from the texture bound to the chosen unit.
    // ChooseUnit does not touch the shadow, so units.active still names the unit to go back to.
    ChooseUnit(1);
    for (int i = 0; i < 4; ++i)
        glGetTexParameteriv(op.maskTarget, kMaskParameters[i], &op.maskParameters[i]);
    ChooseUnit(units.active);
}

using MultiTexCoordFn = void (*)(GLenum, GLfloat, GLfloat);
// Set when the engine looks the function up. RecordMultiTexCoord is handed out only by that same
// lookup, so the pointer is filled before the wrapper can be called.
MultiTexCoordFn realMultiTexCoord = nullptr;

void RecordMultiTexCoord(GLenum unit, GLfloat s, GLfloat t) {
    if (immediateOn && (unit == GL_TEXTURE0 || unit == GL_TEXTURE1)) {
        texCoords[unit - GL_TEXTURE0][0] = s;
        texCoords[unit - GL_TEXTURE0][1] = t;
    }
    realMultiTexCoord(unit, s, t);
}

} // namespace
} // namespace rawreplay

// The texture units' state, followed as the program changes it.
extern "C" void glActiveTexture(GLenum unit) {
    units.active = GLuint(unit - GL_TEXTURE0);
    REAL(ActiveTextureFn, "glActiveTexture")(unit);
}

// The shadow of each unit follows the calls that change it, so the recorder never has to switch
// units to read it back.
static void FollowTexturing(GLenum capability, bool on) {
    // Other capabilities fall through unnoted. With the second unit active,
    // glDisable(GL_TEXTURE_2D) clears only units.unit[1].texturing, and the next draw is then
    // captured without a 2D mask.
    if (UnitState* unit = ActiveUnit()) {
        if (capability == GL_TEXTURE_2D)
            unit->texturing = on;
        else if (capability == kTextureRectangle)
            unit->rectangleTexturing = on;
    }
}

// Blending and the scissor test also pass through here but are not shadowed: reading them needs no
// change of unit, so they are queried when an op is captured.
extern "C" void glEnable(GLenum capability) {
    FollowTexturing(capability, true);
    REAL(void (*)(GLenum), "glEnable")(capability);
}

extern "C" void glDisable(GLenum capability) {
    FollowTexturing(capability, false);
    REAL(void (*)(GLenum), "glDisable")(capability);
}

extern "C" void glBindTexture(GLenum target, GLuint texture) {
    if (UnitState* unit = ActiveUnit()) {
        if (target == GL_TEXTURE_2D)
            unit->texture = texture;
        else if (target == kTextureRectangle)
            unit->rectangleTexture = texture;
    }
    REAL(void (*)(GLenum, GLuint), "glBindTexture")(target, texture);
}

extern "C" void glTexEnvi(GLenum target, GLenum name, GLint value) {
    // Only the parameters listed in kEnvironment are kept; another name matches no entry and is
    // just passed on.
    if (UnitState* unit = ActiveUnit(); unit && target == GL_TEXTURE_ENV)
        for (int k = 0; k < 11; ++k)
            if (kEnvironment[k] == name)
                unit->environment[k] = value;
    REAL(void (*)(GLenum, GLenum, GLint), "glTexEnvi")(target, name, value);
}

// A deleted texture leaves the units that held it with none.
extern "C" void glDeleteTextures(GLsizei count, const GLuint* textures) {
    // OpenGL itself unbinds a deleted texture from the current context's units, and the shadow has
    // to agree, or a later draw would be recorded with a name that is gone or has been given to a
    // new texture. A null list skips the loop.
    for (GLsizei i = 0; textures && i < count; ++i)
        for (UnitState& unit : units.unit) {
            if (unit.texture == textures[i])
                unit.texture = 0;
            if (unit.rectangleTexture == textures[i])
                unit.rectangleTexture = 0;
        }
    REAL(void (*)(GLsizei, const GLuint*), "glDeleteTextures")(count, textures);
}

namespace rawreplay {
namespace {

using AttachFn = void (*)(GLenum, GLenum, GLenum, GLuint, GLint);
using BlitFn = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
// Both are filled in when the engine looks the functions up. The replay uses them too: an attach
// or blit op exists only if its wrapper has run, and by then the pointer is set.
AttachFn realAttach = nullptr;
BlitFn realBlit = nullptr;

constexpr GLenum kDrawFramebuffer = 0x8CA9, kReadFramebuffer = 0x8CA8;
constexpr GLenum kDrawFramebufferBinding = 0x8CA6, kReadFramebufferBinding = 0x8CAA;

// Checks for a frame as well as the switch, since the recorder may be turned on before the first
// frame is added and back() on an empty vector is undefined.
bool Recording() {
    return recorder.on && !recorder.frames.empty();
}

// The Direct3D layer draws into framebuffer objects, moving their colour attachment from picture
// to picture, and presents by copying its back buffer onto the window's: both are replayed.
void RecordAttach(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture, GLint level) {
    if (Recording()) {
        RecordingTime timing;
        DrawOp op;
        op.attach = true;
        op.attachTarget = target;
        op.attachment = attachment;
        op.attachTextureTarget = textureTarget;
        op.attachTexture = texture;
        op.attachLevel = level;
        // The replay must bind this same framebuffer before attaching. Any target but the read one
        // is looked up as the draw binding, which is also where GL_FRAMEBUFFER attaches.
        glGetIntegerv(target == kReadFramebuffer ? kReadFramebufferBinding : kDrawFramebufferBinding,
                      &op.framebuffer);
        recorder.frames.back().ops.push_back(op);
    }
    realAttach(target, attachment, textureTarget, texture, level);
}

void RecordBlit(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1,
                GLbitfield mask, GLenum filter) {
    if (Recording()) {
        RecordingTime timing;
        DrawOp op;
        op.blit = true;
        const GLint rect[8] = {sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1};
        std::memcpy(op.blitRect, rect, sizeof rect);
        op.blitMask = mask;
        op.blitFilter = filter;
        glGetIntegerv(kDrawFramebufferBinding, &op.framebuffer);
        glGetIntegerv(kReadFramebufferBinding, &op.readFramebuffer);
        // A copy is clipped by the scissor of the draw side, so that belongs to the op; matrices,
        // textures and blending do not affect it and are not captured.
        op.scissor = glIsEnabled(GL_SCISSOR_TEST);
        glGetIntegerv(GL_SCISSOR_BOX, op.scissorBox);
        recorder.frames.back().ops.push_back(op);
    }
    realBlit(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
}

} // namespace
} // namespace rawreplay

// The engine looks its extension calls up through here; the multitexture coordinates, the unit
// chosen, framebuffer attachments and copies are noted.
extern "C" void* SDL_GL_GetProcAddress(const char* name) {
    // Taken straight from the next library, because this definition replaces the function of that
    // name for the whole program.
    static auto real = reinterpret_cast<void* (*)(const char*)>(dlsym(RTLD_NEXT, "SDL_GL_GetProcAddress"));
    void* function = real(name);
    // A missing function stays missing for the caller. A wrapper returned here would make the
    // engine believe the extension exists and would have nothing to call.
    if (!function)
        return function;
    if (std::strcmp(name, "glMultiTexCoord2fARB") == 0 || std::strcmp(name, "glMultiTexCoord2f") == 0) {
        realMultiTexCoord = reinterpret_cast<MultiTexCoordFn>(function);
        return reinterpret_cast<void*>(&RecordMultiTexCoord);
    }
    if (std::strcmp(name, "glActiveTextureARB") == 0 || std::strcmp(name, "glActiveTexture") == 0)
        return reinterpret_cast<void*>(&glActiveTexture);
    if (std::strcmp(name, "glFramebufferTexture2D") == 0) {
        realAttach = reinterpret_cast<AttachFn>(function);
        return reinterpret_cast<void*>(&RecordAttach);
    }
    if (std::strcmp(name, "glBlitFramebuffer") == 0) {
        realBlit = reinterpret_cast<BlitFn>(function);
        return reinterpret_cast<void*>(&RecordBlit);
    }
    return function;
}

extern "C" void glBegin(GLenum mode) {
    ++recorder.draws;
    if (recorder.on && !recorder.frames.empty()) {
        RecordingTime timing;
        // A fresh op resets the vertex count and the mask left from the previous immediate draw.
        immediate = DrawOp();
        immediate.mode = mode;
        immediate.immediate = true;
        CaptureState(immediate);
        CaptureMask(immediate);
        immediate.firstVertex = recorder.frames.back().vertices.size() / kStride;
        immediateOn = true;
    }
    REAL(void (*)(GLenum), "glBegin")(mode);
}

extern "C" void glVertex2f(GLfloat x, GLfloat y) {
    ++recorder.vertices;
    if (immediateOn) {
        RecordingTime timing;
        std::vector<GLfloat>& vertices = recorder.frames.back().vertices;
        // The same layout as RecordDraw writes: position, first unit's coordinates, four colour
        // floats, second unit's coordinates. The colour stays zero, since ReplayImmediate sets
        // op.color once for the whole draw. The number of values must equal kStride, or all later
        // vertices of the frame would shift.
        vertices.insert(vertices.end(), {x, y, texCoords[0][0], texCoords[0][1], 0.0f, 0.0f, 0.0f, 0.0f,
                                         texCoords[1][0], texCoords[1][1]});
        ++immediate.count;
    }
    REAL(void (*)(GLfloat, GLfloat), "glVertex2f")(x, y);
}

extern "C" void glEnd() {
    // Tests immediateOn and not the recorder's switch, so an op is closed only if glBegin opened
    // one.
    if (immediateOn) {
        RecordingTime timing;
        immediateOn = false;
        recorder.frames.back().ops.push_back(immediate);
    }
    REAL(void (*)(), "glEnd")();
}

extern "C" void glClear(GLbitfield mask) {
    if (recorder.on && !recorder.frames.empty()) {
        RecordingTime timing;
        DrawOp op;
        op.clear = true;
        op.clearMask = mask;
        // A clear also obeys the colour mask and the scissor and lands in the bound framebuffer,
        // so it needs the captured state besides its own colour and mask.
        glGetFloatv(GL_COLOR_CLEAR_VALUE, op.clearColor);
        CaptureState(op);
        recorder.frames.back().ops.push_back(op);
    }
    REAL(ClearFn, "glClear")(mask);
}

namespace rawreplay {

namespace {

// The default target binds the framebuffer for both drawing and reading; the separate targets
// change one side and leave the other.
void BindFramebuffer(GLuint framebuffer, GLenum target = 0x8D40 /* GL_FRAMEBUFFER */) {
    using BindFn = void (*)(GLenum, GLuint);
    static BindFn bind = reinterpret_cast<BindFn>(SDL_GL_GetProcAddress("glBindFramebuffer"));
    bind(target, framebuffer);
}

// As a plain program draws a masked picture: the mask on the second unit, the vertices one by one.
void SetMask(const DrawOp& op) {
    // These calls go through the definitions above, so the shadow follows the replay as well. The
    // first unit is chosen again at the end, because Replay sets its textures and environment
    // without choosing a unit.
    glActiveTexture(GL_TEXTURE1);
    glEnable(op.maskTarget);
    glBindTexture(op.maskTarget, op.maskTexture);
    for (int i = 0; i < 4; ++i)
        glTexParameteri(op.maskTarget, kMaskParameters[i], op.maskParameters[i]);
    for (int i = 0; i < 11; ++i)
        glTexEnvi(GL_TEXTURE_ENV, kEnvironment[i], op.maskEnvironment[i]);
    glActiveTexture(GL_TEXTURE0);
}

// Undoes SetMask, so that a following unmasked draw is textured by the first unit alone.
void ClearMask(const DrawOp& op) {
    glActiveTexture(GL_TEXTURE1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(op.maskTarget);
    glBindTexture(op.maskTarget, 0);
    glActiveTexture(GL_TEXTURE0);
}

// The glBegin, glVertex2f and glEnd of the library are called directly, which keeps the replay out
// of the recorder's totals. `vertices` points at the op's own first vertex.
void ReplayImmediate(const DrawOp& op, const GLfloat* vertices) {
    if (op.masked)
        SetMask(op);
    glColor4fv(op.color);
    REAL(void (*)(GLenum), "glBegin")(op.mode);
    for (GLsizei i = 0; i < op.count; ++i) {
        const GLfloat* v = vertices + size_t(i) * kStride;
        // Coordinates go before the position, as glVertex2f emits the vertex with whatever
        // coordinates are current at that moment.
        glMultiTexCoord2f(GL_TEXTURE0, v[2], v[3]);
        if (op.masked)
            glMultiTexCoord2f(GL_TEXTURE1, v[8], v[9]);
        REAL(void (*)(GLfloat, GLfloat), "glVertex2f")(v[0], v[1]);
    }
    REAL(void (*)(), "glEnd")();
    if (op.masked)
        ClearMask(op);
}

void Replay(const Frame& frame) {
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_MODELVIEW);
    // `last` is the latest clear or draw, whose matrices and viewport are in effect; `lastDraw` is
    // the latest draw, whose textures, environment and blending are. After draw A and a clear,
    // draw B compares its matrices with the clear and its texture with A. Null means nothing is
    // known yet, so the first op sets everything.
    const DrawOp *last = nullptr, *lastDraw = nullptr;
    // The framebuffer bound for drawing and the scissor, which attachments and copies change too.
    GLint drawFramebuffer = -1;
    // The starting value -1 equals neither on nor off, so the first op sets the test whatever the
    // game left.
    int scissor = -1;
    GLint scissorBox[4] = {-1, -1, -1, -1};
    // The box is sent only while the test is on, and is remembered while it is off: switching the
    // test off and on again around the same box costs no glScissor.
    auto setScissor = [&](const DrawOp& op) {
        if (int(op.scissor) != scissor)
            op.scissor ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
        scissor = op.scissor;
        if (op.scissor && std::memcmp(op.scissorBox, scissorBox, sizeof scissorBox) != 0) {
            glScissor(op.scissorBox[0], op.scissorBox[1], op.scissorBox[2], op.scissorBox[3]);
            std::memcpy(scissorBox, op.scissorBox, sizeof scissorBox);
        }
    };
    // 2 is neither GL_FALSE nor GL_TRUE, so the first op's mask is sure to differ and be set.
    GLboolean colorMask[4] = {2, 2, 2, 2};
    for (const DrawOp& op : frame.ops) {
        if (op.attach) {
            BindFramebuffer(GLuint(op.framebuffer), op.attachTarget);
            // Attaching through the read target leaves the draw binding alone. GL_FRAMEBUFFER sets
            // the binding to -1, which matches no framebuffer, so the next draw binds its own
            // again.
            if (op.attachTarget != kReadFramebuffer)
                drawFramebuffer = op.attachTarget == kDrawFramebuffer ? op.framebuffer : -1;
            realAttach(op.attachTarget, op.attachment, op.attachTextureTarget, op.attachTexture,
                       op.attachLevel);
            continue;
        }
        if (op.blit) {
            BindFramebuffer(GLuint(op.readFramebuffer), kReadFramebuffer);
            BindFramebuffer(GLuint(op.framebuffer), kDrawFramebuffer);
            // Noted so that a draw into the same framebuffer right after the copy does not bind it
            // a second time.
            drawFramebuffer = op.framebuffer;
            setScissor(op);
            const GLint* r = op.blitRect;
            realBlit(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], op.blitMask, op.blitFilter);
            continue;
        }
        if (!last || std::memcmp(op.projection, last->projection, sizeof op.projection) != 0) {
            // The mode returns to GL_MODELVIEW after each change, which lets the modelview matrix
            // below be loaded without choosing a mode.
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
        if (op.framebuffer != drawFramebuffer) {
            BindFramebuffer(GLuint(op.framebuffer), kDrawFramebuffer);
            drawFramebuffer = op.framebuffer;
        }
        if (!last || std::memcmp(op.viewport, last->viewport, sizeof op.viewport) != 0)
            glViewport(op.viewport[0], op.viewport[1], op.viewport[2], op.viewport[3]);
        setScissor(op);
        if (std::memcmp(op.colorMask, colorMask, sizeof colorMask) != 0) {
            glColorMask(op.colorMask[0], op.colorMask[1], op.colorMask[2], op.colorMask[3]);
            std::memcpy(colorMask, op.colorMask, sizeof colorMask);
        }
        if (op.clear) {
            glClearColor(op.clearColor[0], op.clearColor[1], op.clearColor[2], op.clearColor[3]);
            REAL(ClearFn, "glClear")(op.clearMask);
            // Only `last` moves on: the clear has set matrices, viewport and masks but no textures
            // or blending.
            last = &op;
            continue;
        }
        // A clear set none of what follows: a draw compares with the draw before it.
        const DrawOp* before = lastDraw;
        lastDraw = &op;
        if (!before || op.texturing != before->texturing)
            op.texturing ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
        if (!before || op.texture != before->texture)
            glBindTexture(GL_TEXTURE_2D, op.texture);
        if (!before || op.rectangleTexturing != before->rectangleTexturing)
            op.rectangleTexturing ? glEnable(kTextureRectangle) : glDisable(kTextureRectangle);
        if (!before || op.rectangleTexture != before->rectangleTexture)
            glBindTexture(kTextureRectangle, op.rectangleTexture);
        for (int k = 0; k < 11; ++k)
            if (!before || op.environment[k] != before->environment[k])
                glTexEnvi(GL_TEXTURE_ENV, kEnvironment[k], op.environment[k]);
        if (!before || op.blend != before->blend)
            op.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        if (!before || op.blendSrc != before->blendSrc || op.blendDst != before->blendDst)
            glBlendFunc(GLenum(op.blendSrc), GLenum(op.blendDst));
        const GLfloat* base = frame.vertices.data() + op.firstVertex * kStride;
        if (op.immediate) {
            ReplayImmediate(op, base);
            last = &op;
            continue;
        }
        // OpenGL reads straight from the frame's own array, with no copy. Since `base` already
        // points at the op's first vertex, the draw below starts at 0 and not at the game's
        // `first`.
        glVertexPointer(2, GL_FLOAT, kStride * sizeof(GLfloat), base);
        if (op.texCoordArray) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, kStride * sizeof(GLfloat), base + 2);
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        if (op.colorArray) {
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(4, GL_FLOAT, kStride * sizeof(GLfloat), base + 4);
        } else {
            glDisableClientState(GL_COLOR_ARRAY);
            // Set for every draw without a colour array, with no comparison, because a draw with
            // the array enabled leaves the current colour undefined.
            glColor4fv(op.color);
        }
        if (op.masked) {
            SetMask(op);
            if (op.maskCoordArray) {
                glClientActiveTexture(GL_TEXTURE1);
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                // The mask's coordinates sit at floats 8 and 9, and the pointer belongs to the
                // second client unit. The first is chosen again at once, as the next op's pointers
                // are meant for it.
                glTexCoordPointer(2, GL_FLOAT, kStride * sizeof(GLfloat), base + 8);
                glClientActiveTexture(GL_TEXTURE0);
            }
        }
        REAL(DrawArraysFn, "glDrawArrays")(op.mode, 0, op.count);
        if (op.masked) {
            ClearMask(op);
            // The second unit's array must be off again, or a later draw without a mask would
            // still have OpenGL fetch coordinates through the old pointer.
            glClientActiveTexture(GL_TEXTURE1);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glClientActiveTexture(GL_TEXTURE0);
        }
        last = &op;
    }
    // Each replayed frame ends with the window's framebuffer bound, a swap and a wait for the
    // drawing to finish, so a time taken around the replay includes the work and not just the
    // queuing of it.
    BindFramebuffer(0);
    SDL_GL_SwapWindow(SDL_GL_GetCurrentWindow());
    glFinish();
}

} // namespace

// On failure only `error` is set; callers must test it before using the window.
Bench::Bench() {
    window.reset(KRendererFactory::createWindow(K_RENDERER_OPENGL, false));
    if (!window || !window->createGameWindow(1024, 768, 32, true, "Kelvara bench"))
        error = "no OpenGL window";
    else
        window->setClearColor(0, 0, 0, 1);
}

// The window is made on the first call and then shared by every benchmark in the process.
Bench& TheBench() {
    static Bench bench;
    return bench;
}

std::vector<unsigned char> BackBuffer() {
    // The program may have its off-screen picture bound already for the next frame.
    GLint bound = 0;
    // Only the read binding is changed and put back, so the framebuffer being drawn to is not
    // disturbed.
    glGetIntegerv(kReadFramebufferBinding, &bound);
    BindFramebuffer(0, kReadFramebuffer);
    std::vector<unsigned char> pixels(size_t(1024) * 768 * 4);
    glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    BindFramebuffer(GLuint(bound), kReadFramebuffer);
    return pixels;
}

// Counts pixels and not channels: the first of red, green and blue that is more than 8 apart
// settles the pixel, and alpha is ignored. Red 100 against 108 counts as equal, 100 against 109 as
// differing. `b` must be at least as long as `a`.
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

// Processor time of the calling thread only: time spent asleep or waiting, and work done by other
// threads such as the driver's, is not in it.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void FillWindow(const GLfloat colour[4]) {
    GLint bound = 0;
    glGetIntegerv(kDrawFramebufferBinding, &bound);
    BindFramebuffer(0, kDrawFramebuffer);
    // Saves the clear colour, the colour mask and the scissor, which are changed next because a
    // mask or scissor left by the game would keep part of the window from being filled. The
    // framebuffer binding is not covered and is restored by hand.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    REAL(ClearFn, "glClear")(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
    BindFramebuffer(GLuint(bound), kDrawFramebuffer);
    glFinish();
}

// Leaves out clears, attachments and copies, which the recorder's running total of draws does not
// count either, so the two figures can be compared.
Drawn ReplayedDraws(const Frame* frames, size_t count) {
    Drawn drawn;
    for (size_t i = 0; i < count; ++i)
        for (const DrawOp& op : frames[i].ops)
            if (!op.clear && !op.attach && !op.blit) {
                ++drawn.draws;
                drawn.vertices += size_t(op.count);
            }
    return drawn;
}

void ReplayFrames(const Frame* frames, size_t count) {
    // Framebuffer bindings are no part of the pushed state; the attachments end as the game left
    // them, the replay making the same ones.
    GLint drawBound = 0, readBound = 0;
    glGetIntegerv(kDrawFramebufferBinding, &drawBound);
    glGetIntegerv(kReadFramebufferBinding, &readBound);
    // glPushAttrib saves the matrix mode but not the matrices, so each of the three stacks is
    // pushed by itself.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    // Enabled once for all frames; Replay only moves the vertex pointer. The client attributes
    // pushed above bring the game's own arrays back afterwards.
    glEnableClientState(GL_VERTEX_ARRAY);
    for (size_t i = 0; i < count; ++i)
        Replay(frames[i]);
    glPopClientAttrib();
    glPopAttrib();
    // The texture matrix stack belongs to the active unit. glPopAttrib has just restored the unit
    // that was active at the push, so this pop has to come after it.
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    BindFramebuffer(GLuint(drawBound), kDrawFramebuffer);
    BindFramebuffer(GLuint(readBound), kReadFramebuffer);
    // glPopAttrib put the units back inside the driver, past the definitions above, so the shadow
    // still holds the last replayed op's values and must be read afresh before the game draws
    // again.
    SyncUnits();
}

} // namespace rawreplay
