// Draws written down as the program makes them and replayed by a plain OpenGL program: the
// baseline the level benchmarks measure the game against. Every glDrawArrays the engine makes, and
// every immediate-mode draw (masked pictures), passes through this program's own definitions, which
// note the state it draws under and copy its vertices, then make the real call; so do the
// framebuffer attachments and copies the Direct3D layer makes. The texture units' state is followed
// from the calls that change it: reading it back would choose units, which costs the game's draws.
#pragma once

#include "engine/window/KWindow.h"

#include <GL/gl.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace rawreplay {

constexpr size_t kStride = 10;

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
    // The first unit's texture environment (mode and combining), and the channels written.
    GLint environment[11] = {};
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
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
    // Into the frame's vertex store, kStride floats a vertex: 2 positions, 2 texture coordinates,
    // 4 colour floats, 2 coordinates for the second texture unit.
    size_t firstVertex = 0;
    // Drawn between glBegin and glEnd; masked when the second texture unit was on.
    bool immediate = false;
    bool masked = false;
    bool maskCoordArray = false;
    GLenum maskTarget = 0;
    GLuint maskTexture = 0;
    GLint maskParameters[4] = {}; // min and mag filter, wrap s and t
    GLint maskEnvironment[11] = {};
    // A texture attached to a framebuffer object (drawing moves to another picture), or a
    // framebuffer copied onto another (the Direct3D layer's present), with the bindings they used.
    bool attach = false;
    bool blit = false;
    GLenum attachTarget = 0, attachment = 0, attachTextureTarget = 0;
    GLuint attachTexture = 0;
    GLint attachLevel = 0;
    GLint readFramebuffer = 0;
    GLint blitRect[8] = {};
    GLbitfield blitMask = 0;
    GLenum blitFilter = 0;
};

struct Frame {
    std::vector<DrawOp> ops;
    std::vector<GLfloat> vertices;
};

struct Recorder {
    bool on = false;
    std::vector<Frame> frames;
    int unrecorded = 0; // draws whose arrays live in buffer objects or are not floats
    double seconds = 0; // spent writing draws down, to be taken off the game's time
    // Every draw the program makes and its vertices, written down or not: the frames the game is
    // timed on must draw as much as the frames the replay draws, or the two measure different work.
    size_t draws = 0;
    size_t vertices = 0;
};
extern Recorder recorder;

// The benchmarks' window, made once for the whole program.
struct Bench {
    std::unique_ptr<KWindow> window;
    std::string error;
    Bench();
};
Bench& TheBench();

// The back buffer's pixels, RGBA.
std::vector<unsigned char> BackBuffer();
// Pixels whose colour differs by more than a rounding step.
size_t CountDiffering(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);
// Fills the window's back buffer with one colour, so that a replay that leaves it alone shows.
void FillWindow(const GLfloat colour[4]);
// Replays frames with the program's state kept aside, so the game draws on afterwards as before;
// each frame is presented (the window's buffers swapped) and finished, as the game's frames are.
void ReplayFrames(const Frame* frames, size_t count);
// The draws and vertices the replay of these frames makes.
struct Drawn {
    size_t draws = 0;
    size_t vertices = 0;
};
Drawn ReplayedDraws(const Frame* frames, size_t count);

double Seconds(std::chrono::steady_clock::time_point since);
// The calling thread's processor time: what the program itself spends, apart from the
// rasteriser's threads and from whatever else the machine runs meanwhile.
double ThreadSeconds();

} // namespace rawreplay
