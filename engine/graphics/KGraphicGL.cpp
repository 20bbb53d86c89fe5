/*
 * Draws pictures through fixed-function OpenGL: decoded pixels become one texture or a set of
 * spliced ones, and fills, blits, masked draws and off-screen targets work from them. Draws go
 * through one shared state cache that remembers texture, blending, colour and arrays, so that
 * mainly changes reach the driver; code that calls GL directly has to update or invalidate it.
 * Callers give y growing downwards, and the draws subtract it from the cache's flipHeight. A
 * window has to be attached before pictures can be drawn, and detaching it frees the textures of
 * all living pictures.
 */
#include "engine/graphics/KGraphicGL.h"

#include "engine/graphics/KBatchGL.h"
#include "engine/graphics/KTextureCount.h"
#include "engine/resource/KResource.h"
#include "engine/system/KMiscTools.h"
#include "engine/window/KWindowGL.h"

#include "platform/system/Files.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// A GL context has one current state, so all pictures share one record of it. An entry that no
// longer matches the context makes a later draw skip a call it needs.
KGraphicGL::StateCache KGraphicGL::stateCache;
// Pictures enter in the constructor and leave in the destructor, so detachWindow can reach those
// still alive.
KList<KGraphicGL> KGraphicGL::instances;

namespace {

// Room for the clipped triangles of one spliced quad piece (2 x 16 triangles).
constexpr int kStaticVertices = 96;
// GL keeps a pointer to this array while no batch is bound, so a draw just overwrites the
// contents. glDrawArrays has read client arrays by the time it returns, which lets the next draw
// reuse them at once.
float staticPositions[kStaticVertices * 2];
// Runs parallel to staticPositions, two floats a vertex, and holds coordinates already divided by
// the cache's divisors.
float staticTexCoords[kStaticVertices * 2];

// The cache compares the GL values this returns, so two factors that map to the same value cause
// no extra glBlendFunc.
GLenum glBlendFactor(KBlendFactor factor) {
    switch (factor) {
    case KBlendFactor::Zero:
        return GL_ZERO;
    case KBlendFactor::One:
        return GL_ONE;
    case KBlendFactor::DestColor:
        return GL_DST_COLOR;
    case KBlendFactor::InvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    case KBlendFactor::SrcAlpha:
        return GL_SRC_ALPHA;
    case KBlendFactor::InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case KBlendFactor::DestAlpha:
        return GL_DST_ALPHA;
    case KBlendFactor::InvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case KBlendFactor::SrcAlphaSaturate:
        return GL_SRC_ALPHA_SATURATE;
    case KBlendFactor::SrcColor:
        return GL_SRC_COLOR;
    case KBlendFactor::InvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    }
    // Reached only by a value outside the cases above; it then counts as source alpha.
    return GL_SRC_ALPHA;
}

// Modes other than repeat and mirror clamp to the edge texel, so filtering at a border does not
// mix in the opposite side.
GLenum glWrap(KTextureWrap wrap) {
    switch (wrap) {
    case KTextureWrap::Repeat:
        return GL_REPEAT;
    case KTextureWrap::Mirror:
        return GL_MIRRORED_REPEAT;
    default:
        return GL_CLAMP_TO_EDGE;
    }
}

// Without a window the answer is no, and chooseTextureLayout then falls back to square 2D
// textures.
bool windowHasRectangles() {
    return KGraphicGL::stateCache.window && KGraphicGL::stateCache.window->hasRectangleTextures();
}

// Does not touch colorNotWhite: a caller that sets a tint must raise that flag itself, or a later
// untinted draw keeps the tint.
void setColor(float r, float g, float b, float a) {
    glColor4f(r, g, b, a);
}

// Blending is switched only when it changes: nearly every draw blends, and each switch asked of the
// driver costs it a lookup even when nothing changes.
void setBlending(bool on) {
    KGraphicGL::StateCache& cache = KGraphicGL::stateCache;
    // An unknown state is stored as -1, which equals neither 0 nor 1, so the first call after a
    // reset does reach the driver.
    if (cache.blending == int8_t(on))
        return;
    on ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    cache.blending = int8_t(on);
}

// Brings context and cache to the same known state after the current context has changed. What is
// not set here is stored as -1, so the next draw sends it. flipHeight is the window's height for
// the screen and 0 for a picture, where a draw at y = 10 is then sent as -10.
void resetCacheAndArrays(float flipHeight) {
    KGraphicGL::StateCache& cache = KGraphicGL::stateCache;
    cache.boundTexture = 0;
    cache.boundTarget = 0;
    cache.divisorWidth = cache.divisorHeight = 1;
    cache.flipHeight = flipHeight;
    cache.blendSource = cache.blendDest = -1;
    cache.blending = -1;
    cache.colorNotWhite = false;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // Also clears boundBatch, so a batch bound before the switch is not taken to be bound still.
    KGraphicGL::bindStaticArrays();
    setColor(1, 1, 1, 1);
}

} // namespace

KGraphicGL::KGraphicGL() {
    for (int32_t i = 0; i < kMaxTextures; i++) {
        // No GL format is -1, so the reuse test in fillTexture cannot match a slot that was never
        // filled.
        internalFormats[i] = -1;
        // Texture coordinates are divided by these sizes, so an empty slot holds 1 and not 0.
        textureWidths[i] = textureHeights[i] = 1;
        textureTargets[i] = GL_TEXTURE_2D;
        filterDirty[i] = wrapDirty[i] = true;
    }
    instances.append(this);
}

KGraphicGL::~KGraphicGL() {
    // Must come while the object is whole: it takes the picture off the stack of open targets and
    // its texture name out of the cache, so neither outlives the object.
    freePicture();
    instances.remove(this);
}

// --- State -----------------------------------------------------------------------------------

void KGraphicGL::bindStaticArrays() {
    // While a colour array is enabled GL takes colours from it and ignores glColor, which every
    // draw in this class relies on. Clearing boundBatch at the end tells those draws that the
    // arrays are theirs again.
    glDisableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, staticPositions);
    glTexCoordPointer(2, GL_FLOAT, 0, staticTexCoords);
    stateCache.boundBatch = nullptr;
}

// Switches off both targets, since either may be the enabled one. The coordinate array goes off
// too; applyTexture takes a boundTexture of 0 as its sign to enable it again.
void KGraphicGL::unbindTexture() {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    stateCache.boundTexture = 0;
    stateCache.boundTarget = 0;
    stateCache.divisorWidth = stateCache.divisorHeight = 1;
}

uint32_t KGraphicGL::glFilter() const {
    // Linear with mipmaps blends two levels as well as neighbouring texels; nearest takes one
    // texel from one level.
    if (linearFiltering)
        return mipmapping ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    return mipmapping ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
}

// Changes only the filter, sent when a texture is next bound. The smaller levels themselves are
// made in uploadSingle, so mipmapping has to be on before the picture is uploaded.
void KGraphicGL::setMipmapping(bool value) {
    if (value == mipmapping)
        return;
    KGraphic::setMipmapping(value);
    for (bool& dirty : filterDirty)
        dirty = true;
}

// GL stores the filter in each texture object, not in the context, so every slot is marked and
// gets the new value when it is next bound.
void KGraphicGL::setTextureFiltering(bool linear) {
    KGraphic::setTextureFiltering(linear);
    for (bool& dirty : filterDirty)
        dirty = true;
}

// As with the filter, nothing is sent here; applyTexture sends the mode to each texture on its
// next use.
void KGraphicGL::setTextureWrapMode(int32_t mode) {
    KGraphic::setTextureWrapMode(mode);
    for (bool& dirty : wrapDirty)
        dirty = true;
}

// Makes texture index current and brings its filter and wrap mode up to date. The bind is skipped
// when the name is already bound, but the dirty flags are still looked at, because a setting may
// have changed since the last draw.
void KGraphicGL::applyTexture(int32_t index) {
    // An index out of range and an empty slot both give name 0, which switches texturing off; the
    // blits test boundTexture and then draw nothing.
    GLuint name = (index >= 0 && index < kMaxTextures) ? textureIds[index] : 0;
    if (name != stateCache.boundTexture) {
        if (name == 0) {
            unbindTexture();
        } else {
            if (stateCache.boundTexture == 0)
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            GLenum target = textureTargets[index];
            // GL gives an enabled rectangle target precedence over a 2D one, so leaving the old
            // target on could hide the new texture.
            if (target != stateCache.boundTarget) {
                if (stateCache.boundTarget)
                    glDisable(stateCache.boundTarget);
                glEnable(target);
            }
            glBindTexture(target, name);
            stateCache.boundTexture = name;
            stateCache.boundTarget = target;
            // A 2D texture is addressed from 0 to 1 and a rectangle texture in pixels. Source x =
            // 32 in a texture 64 wide becomes u = 32 / 64 = 0.5 for the first, and stays 32 / 1 =
            // 32 for the second.
            bool normalized = target == GL_TEXTURE_2D;
            stateCache.divisorWidth = normalized ? textureWidths[index] : 1;
            stateCache.divisorHeight = normalized ? textureHeights[index] : 1;
        }
    }
    if (name == 0)
        return;
    // glTexParameteri acts on the bound texture, so this part has to follow the bind above.
    GLenum target = textureTargets[index];
    if (filterDirty[index]) {
        // The minification filter tells the magnification one too (linear or not).
        const GLint filter = GLint(glFilter());
        // Setting a filter and then setting it back leaves the flag raised but the value equal,
        // and nothing is sent. A sent value of 0 stands for unknown, as no GL filter has that
        // value.
        if (sentFilter[index] != filter) {
            glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
            // Magnification knows no mipmaps.
            glTexParameteri(target, GL_TEXTURE_MAG_FILTER, linearFiltering ? GL_LINEAR : GL_NEAREST);
            sentFilter[index] = filter;
        }
        filterDirty[index] = false;
    }
    if (wrapDirty[index]) {
        const GLint wrap = GLint(glWrap(wrapMode));
        // Works as for the filter: 0 is no GL wrap mode, so a fresh texture gets its mode on first
        // use.
        if (sentWrap[index] != wrap) {
            glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
            sentWrap[index] = wrap;
        }
        wrapDirty[index] = false;
    }
}

// Prepares an unblended draw. The blend factors are not sent, since GL ignores them while blending
// is off; the cached ones stay valid for the next blended draw.
void KGraphicGL::applyOpaqueState(int32_t index) {
    applyTexture(index);
    setBlending(false);
    if (colorEnabled) {
        setColor(blitColor[0], blitColor[1], blitColor[2], blitColor[3]);
        stateCache.colorNotWhite = true;
    } else if (stateCache.colorNotWhite) {
        // White leaves texels unchanged. It is sent only when an earlier draw left a tint behind.
        setColor(1, 1, 1, 1);
        stateCache.colorNotWhite = false;
    }
}

// Prepares a blended draw, with alpha scaling the opacity of the whole blit. It is called again
// for each piece of a spliced picture; when nothing but the texture differs, the factors are not
// sent again.
void KGraphicGL::applyBlendState(int32_t index, float alpha) {
    applyTexture(index);
    setBlending(true);
    GLenum source = glBlendFactor(blendSource), dest = glBlendFactor(blendDestination);
    // The cached factors are -1 after a reset, which no GL factor equals, so the first blended
    // draw sends its own.
    if (int32_t(source) != stateCache.blendSource || int32_t(dest) != stateCache.blendDest) {
        glBlendFunc(source, dest);
        stateCache.blendSource = int32_t(source);
        stateCache.blendDest = int32_t(dest);
    }
    if (colorEnabled) {
        // The two opacities multiply: a blit colour with alpha 0.5 drawn at alpha 0.5 gives 0.25.
        setColor(blitColor[0], blitColor[1], blitColor[2], blitColor[3] * alpha);
        stateCache.colorNotWhite = true;
    } else if (alpha < 1) {
        // An alpha of 1 or more without a blit colour needs no tint and falls through to the white
        // case below.
        setColor(1, 1, 1, alpha);
        stateCache.colorNotWhite = true;
    } else if (stateCache.colorNotWhite) {
        setColor(1, 1, 1, 1);
        stateCache.colorNotWhite = false;
    }
}

// Prepares an untextured draw that still uses this picture's blend factors. The colour is sent
// every time and marked as not white, even if it happens to be white, so the next textured draw
// resets it.
void KGraphicGL::applyFillState(float r, float g, float b, float a) {
    // With a texture target left on, the fill would be multiplied by a texel of the last picture.
    if (stateCache.boundTexture != 0 || stateCache.boundTarget != 0)
        unbindTexture();
    setBlending(true);
    GLenum source = glBlendFactor(blendSource), dest = glBlendFactor(blendDestination);
    if (int32_t(source) != stateCache.blendSource || int32_t(dest) != stateCache.blendDest) {
        glBlendFunc(source, dest);
        stateCache.blendSource = int32_t(source);
        stateCache.blendDest = int32_t(dest);
    }
    setColor(r, g, b, a);
    stateCache.colorNotWhite = true;
}

// Common start of the fills; on false the caller must draw nothing.
bool KGraphicGL::beginFill(float r, float g, float b, float a) {
    // Written as a negated comparison so that a NaN alpha is refused along with zero and negative
    // ones.
    if (!(a > 0))
        return false;
    // A batch has pointed GL at its own vertices; without this the fill would draw those instead
    // of staticPositions.
    if (stateCache.boundBatch)
        bindStaticArrays();
    applyFillState(r, g, b, a);
    return true;
}

// Needs bindStaticArrays to be in force and at most kStaticVertices vertices. It copies positions
// only, because the coordinate array is off during fills.
void KGraphicGL::drawStatic(const float* positions, int32_t vertices, uint32_t mode) {
    std::memcpy(staticPositions, positions, sizeof(float) * 2 * size_t(vertices));
    glDrawArrays(mode, 0, vertices);
}

// --- Loading ---------------------------------------------------------------------------------

bool KGraphicGL::loadPicture(const char* path, bool highQuality, bool alpha, bool splice, int32_t mode,
                             const KSplice* spliceTable) {
    if (!isValidLoadMode(mode) || !path)
        return false;
    // The upload stage works from pixels an earlier decode call left in this object, so the file
    // is not read again.
    if (mode == K_LOAD_UPLOAD)
        return loadPictureFromMemory(path, nullptr, 0, highQuality, alpha, splice, mode, spliceTable);
    unsigned char* data = nullptr;
    uint32_t size = 0;
    if (!KResource::loadFile(path, data, size))
        return false;
    bool result = loadPictureFromMemory(path, data, size, highQuality, alpha, splice, mode, spliceTable);
    // The file's bytes belong to this method and are released whether or not the load succeeded.
    delete[] data;
    return result;
}

// Runs in two stages that can be called apart: K_LOAD_DECODE stops once the pixels are in image,
// K_LOAD_UPLOAD starts from there, and the remaining valid mode does both in one call. For an
// upload, name, data and size are not looked at.
bool KGraphicGL::loadPictureFromMemory(const char* name, const uint8_t* data, size_t size, bool highQuality,
                                       bool alpha, bool splice, int32_t mode, const KSplice* spliceTable) {
    if (!isValidLoadMode(mode))
        return false;
    if (mode != K_LOAD_UPLOAD) {
        // The old picture goes before decoding starts, so a failed decode leaves this object
        // empty.
        freePicture();
        if (!decodePicture(name, data, size, image))
            return false;
        setPath(picturePath, name);
        maskPath[0] = 0;
        // Drops the mark of a mask decoded earlier, which finishLoad would otherwise apply to this
        // picture.
        pendingMask = false;
        trueColor = highQuality;
        hasAlpha = alpha;
        width = float(image.getWidth());
        height = float(image.getHeight());
        if (mode == K_LOAD_DECODE)
            return true;
    }
    return finishLoad(splice, spliceTable);
}

// Second stage of all file and memory loads: turns the decoded image, with its mask if one is
// pending, into textures.
bool KGraphicGL::finishLoad(bool splice, const KSplice* spliceTable) {
    if (!image.getPixels())
        return false; // nothing was decoded for this upload
    // Without a mask, an alpha channel or a colour key no pixel can turn out transparent, so the
    // request for alpha is dropped and the texture gets an RGB format.
    if (!pendingMask && !image.hasAlphaChannel() && !colorKeyEnabled)
        hasAlpha = false;
    bool result = uploadImage(spliceTable, image.getPixels(), pendingMask ? maskImage.getPixels() : nullptr,
                              image.getWidth(), image.getHeight(), splice);
    // The pixels go whether or not the upload worked, so a second upload call needs a new decode
    // first.
    image.freePixels();
    maskImage.freePixels();
    pendingMask = false;
    return result;
}

bool KGraphicGL::loadPictureWithMask(const char* path, const char* maskFile, bool highQuality, bool splice,
                                     int32_t mode, const KSplice* spliceTable) {
    if (!isValidLoadMode(mode) || !path || !maskFile)
        return false;
    // Both images are already decoded in this stage; the paths are passed on without being opened.
    if (mode == K_LOAD_UPLOAD)
        return loadPictureWithMaskFromMemory(path, nullptr, 0, maskFile, nullptr, 0, highQuality, splice,
                                             mode, spliceTable);
    unsigned char *data = nullptr, *maskData = nullptr;
    uint32_t size = 0, maskSize = 0;
    if (!KResource::loadFile(path, data, size))
        return false;
    if (!KResource::loadFile(maskFile, maskData, maskSize)) {
        // The first file is already in memory when the second one fails, so it has to be released
        // here.
        delete[] data;
        return false;
    }
    bool result = loadPictureWithMaskFromMemory(path, data, size, maskFile, maskData, maskSize, highQuality,
                                                splice, mode, spliceTable);
    delete[] data;
    delete[] maskData;
    return result;
}

// Has the same two stages as the load without a mask, but both images must decode before the paths
// and sizes are taken over.
bool KGraphicGL::loadPictureWithMaskFromMemory(const char* name, const uint8_t* data, size_t size,
                                               const char* maskName, const uint8_t* maskData, size_t maskSize,
                                               bool highQuality, bool splice, int32_t mode,
                                               const KSplice* spliceTable) {
    if (!isValidLoadMode(mode))
        return false;
    if (mode != K_LOAD_UPLOAD) {
        freePicture();
        if (!decodePicture(name, data, size, image))
            return false;
        // The mask is read with the picture's size: a mask of another size would be read
        // outside its pixels, so it is refused.
        if (!decodePicture(maskName, maskData, maskSize, maskImage) ||
            maskImage.getWidth() != image.getWidth() || maskImage.getHeight() != image.getHeight()) {
            image.freePixels();
            maskImage.freePixels();
            return false;
        }
        setPath(picturePath, name);
        setPath(maskPath, maskName);
        // Remembered between calls, so that a separate upload call knows that maskImage belongs to
        // this picture.
        pendingMask = true;
        trueColor = highQuality;
        width = float(image.getWidth());
        height = float(image.getHeight());
        if (mode == K_LOAD_DECODE) {
            hasAlpha = true;
            return true;
        }
    }
    // Refuses an upload when the last decode was one without a mask, or when the pair was already
    // uploaded.
    if (!pendingMask)
        return false;
    // The mask supplies the opacity, so the picture has alpha whatever the image itself contains.
    hasAlpha = true;
    return finishLoad(splice, spliceTable);
}

// Does not free the old textures first: uploadImage lets fillTexture overwrite a texture in place
// when its size, target and format are unchanged.
bool KGraphicGL::makePictureFromArray(const uint32_t* pixels, int32_t w, int32_t h, bool highQuality,
                                      bool alpha, bool splice, const KSplice* spliceTable) {
    if (!pixels || w <= 0 || h <= 0)
        return false;
    width = float(w);
    height = float(h);
    trueColor = highQuality;
    hasAlpha = alpha;
    if (!uploadImage(spliceTable, pixels, nullptr, w, h, splice))
        return false;
    // Only the pointer is kept. The caller's array must stay alive, with the same size, for as
    // long as refreshPictureFromArray may be called.
    keptPixels = pixels;
    return true;
}

// Uploads the caller's array again after its pixels have changed. The stored splices are passed
// back as the table, so the cuts and texture sizes stay the same and the existing textures can be
// overwritten in place.
void KGraphicGL::refreshPictureFromArray() {
    if (!keptPixels)
        return;
    // uploadImage writes into splices while it reads the table, so the two must not be the same
    // memory. The extra entry leaves at least one zeroed entry after the last splice even when all
    // kMaxSplices are used. Being static, the table serves one refresh at a time.
    static KSplice table[kMaxSplices + 1];
    std::memset(table, 0, sizeof(table));
    std::memcpy(table, splices, sizeof(KSplice) * size_t(spliceCount));
    uploadImage(table, keptPixels, nullptr, int32_t(width), int32_t(height), spliceCount != 0);
}

// Empties one slot back to its constructed state; calling it on an empty slot does no harm.
void KGraphicGL::deleteTexture(int32_t index) {
    if (textureIds[index] != 0) {
        // GL may hand a deleted name out again. If the cache still held it, applyTexture would
        // take the new texture for bound and skip the bind.
        if (textureIds[index] == stateCache.boundTexture)
            unbindTexture();
        // Without a window there is no context to delete from, so the name is merely forgotten.
        if (stateCache.window)
            glDeleteTextures(1, &textureIds[index]);
    }
    textureIds[index] = 0;
    internalFormats[index] = -1;
    textureWidths[index] = textureHeights[index] = 1;
    sentFilter[index] = sentWrap[index] = 0;
}

// Drops the render target, textures, splices and decoded pixels. The target goes first because
// releasing it makes the window's context current, and the texture deletions that follow need
// that.
void KGraphicGL::freePicture() {
    releaseRenderTarget();
    for (int32_t i = 0; i < kMaxTextures; i++)
        deleteTexture(i);
    textureCount = 0;
    spliceCount = 0;
    image.freePixels();
    maskImage.freePixels();
    pendingMask = false;
}

// Chooses between one texture and several. Splicing without a table computes the cuts here,
// splicing with one copies the caller's, and no splicing uses a single texture.
bool KGraphicGL::uploadImage(const KSplice* spliceTable, const uint32_t* pixels, const uint32_t* maskPixels,
                             int32_t w, int32_t h, bool splice) {
    bool result;
    if (splice && !spliceTable) {
        spliceCount = KImageSplicer::buildSplices(splices, uint32_t(w), uint32_t(h));
        // A picture that needs one piece and fits 1024 x 768 becomes a plain texture: 800 x 600
        // with a single splice ends with spliceCount 0 and is then drawn by the ordinary blits.
        if (spliceCount == 1 && w <= 1024 && h <= 768) {
            spliceCount = 0;
            result = uploadSingle(pixels, maskPixels, w, h);
        } else {
            result = uploadSpliced(pixels, maskPixels, w, h);
        }
    } else if (splice) {
        spliceCount = copySpliceTable(spliceTable, splices);
        result = uploadSpliced(pixels, maskPixels, w, h);
    } else {
        spliceCount = 0;
        result = uploadSingle(pixels, maskPixels, w, h);
    }
    // fillTexture binds directly, past the cache; this puts texturing and the cache back in step
    // before the next draw.
    unbindTexture();
    return result;
}

// Copies a part of the picture into a texture's texels and settles the opacity of each pixel on
// the way. The colour is in the low 24 bits and alpha in the top byte. The part is clipped to the
// picture, but the caller has to make sure that it fits the texels from (destX, destY) on.
void KGraphicGL::convertPixels(const uint32_t* pixels, const uint32_t* maskPixels, int32_t imageWidth,
                               int32_t imageHeight, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               uint32_t* texels, int32_t texWidth, int32_t destX, int32_t destY) const {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, imageWidth);
    y2 = std::min(y2, imageHeight);
    bool withMask = maskPixels && hasAlpha;
    auto alphaOf = [&](int32_t x, int32_t y) -> uint32_t {
        size_t at = size_t(y) * size_t(imageWidth) + size_t(x);
        // The mask's opacity is the second lowest byte of its pixel: 0x00408020 gives 0x80.
        // Without a mask the picture's own top byte is used.
        return withMask ? (maskPixels[at] >> 8) & 0xFF : pixels[at] >> 24;
    };
    // Neighbours whose colour a transparent pixel borrows, so filtering shows no dark fringe.
    static const int kNeighbours[8][2] = {{0, 1},  {0, -1}, {-1, -1}, {1, -1},
                                          {-1, 1}, {1, 1},  {-1, 0},  {1, 0}};
    for (int32_t y = y1; y < y2; y++) {
        uint32_t* out = texels + size_t(destY + y - y1) * size_t(texWidth) + size_t(destX);
        const uint32_t* in = pixels + size_t(y) * size_t(imageWidth);
        if (!hasAlpha) {
            // The alpha bytes are copied as they come; the RGB format chosen for such a picture
            // makes GL ignore them.
            std::memcpy(out, in + x1, sizeof(uint32_t) * size_t(x2 - x1));
            continue;
        }
        for (int32_t x = x1; x < x2; x++) {
            uint32_t pixel = (in[x] & 0xFFFFFFu) | (alphaOf(x, y) << 24);
            // The comparison looks at the colour alone, so a pixel matches the key whatever its
            // alpha was. A match loses its alpha and then goes through the borrowing below.
            if (colorKeyEnabled && (pixel & 0xFFFFFFu) == colorKey)
                pixel &= 0xFFFFFFu;
            if ((pixel >> 24) == 0) {
                // The first visible neighbour in table order wins: above and below, then
                // diagonals, then the sides. With none, the pixel keeps its own colour.
                for (const auto& n : kNeighbours) {
                    int32_t nx = x + n[0], ny = y + n[1];
                    // Tested against the whole picture and not the part being copied, so a pixel
                    // at a splice's edge can borrow from across the cut.
                    if (nx < 0 || ny < 0 || nx >= imageWidth || ny >= imageHeight)
                        continue;
                    if (alphaOf(nx, ny) != 0) {
                        // Alpha stays 0, so the pixel remains invisible: 0x00000000 beside
                        // 0xFF0000FF becomes 0x000000FF, and linear filtering between the two
                        // fades the alpha without darkening the colour.
                        pixel = pixels[size_t(ny) * size_t(imageWidth) + size_t(nx)] & 0xFFFFFFu;
                        break;
                    }
                }
            }
            out[x - x1] = pixel;
        }
    }
}

// Puts texels into slot index, in place if the texture there fits and otherwise as a new one. It
// leaves the texture bound, which uploadSingle uses to add the smaller levels.
bool KGraphicGL::fillTexture(int32_t index, uint32_t target, int32_t internalFormat, int32_t texWidth,
                             int32_t texHeight, const uint32_t* texels) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Empties the queue of older errors, so the check at the end reports on this upload alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    bool reuse = textureIds[index] != 0 && internalFormats[index] == internalFormat &&
                 textureTargets[index] == target && textureWidths[index] == float(texWidth) &&
                 textureHeights[index] == float(texHeight);
    // A new texture object starts with GL's own defaults, so filter and wrap mode are marked to be
    // sent at the next bind.
    filterDirty[index] = wrapDirty[index] = true;
    sentFilter[index] = sentWrap[index] = 0;
    if (reuse) {
        glBindTexture(target, textureIds[index]);
        glTexSubImage2D(target, 0, 0, 0, texWidth, texHeight, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    } else {
        // Resets the slot's fields as well, so it has to run before the new values are stored
        // below.
        deleteTexture(index);
        textureTargets[index] = target;
        internalFormats[index] = internalFormat;
        textureWidths[index] = float(texWidth);
        textureHeights[index] = float(texHeight);
        glGenTextures(1, &textureIds[index]);
        KTextureCount::add(false);
        glBindTexture(target, textureIds[index]);
        glTexImage2D(target, 0, internalFormat, texWidth, texHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    }
    // The binding changed behind the cache's back.
    stateCache.boundTexture = 0;
    // A texture the driver refused would draw nothing while the load reported success.
    return glGetError() == GL_NO_ERROR;
}

// Uploads the whole picture into slot 0, at the texture's top left corner.
bool KGraphicGL::uploadSingle(const uint32_t* pixels, const uint32_t* maskPixels, int32_t w, int32_t h) {
    // Rectangle textures cannot have mipmaps, so a mipmapped picture is given a square 2D texture
    // even where rectangles are available.
    TextureLayout layout = chooseTextureLayout(w, h, windowHasRectangles() && !mipmapping, 1);
    int32_t texW = layout.width, texH = layout.height;
    uint32_t target = layout.target;
    // Textures left over from an earlier spliced upload are no longer used and would hold on to
    // memory.
    for (int32_t i = 1; i < kMaxTextures; i++)
        deleteTexture(i);
    textureCount = 1;
    // Filled with zeros, so the part of the texture beyond the picture is transparent.
    std::vector<uint32_t> texels(size_t(texW) * size_t(texH), 0);
    convertPixels(pixels, maskPixels, w, h, 0, 0, w, h, texels.data(), texW, 0, 0);
    // The sized formats ask for 8 bits a channel; the unsized ones leave the depth to the driver.
    int32_t format = hasAlpha ? (trueColor ? GL_RGBA8 : GL_RGBA) : (trueColor ? GL_RGB8 : GL_RGB);
    // Has to be worked out before fillTexture, which overwrites the very fields compared here.
    bool created = textureIds[0] == 0 || internalFormats[0] != format || textureTargets[0] != target ||
                   textureWidths[0] != float(texW) || textureHeights[0] != float(texH);
    bool ok = fillTexture(0, target, format, texW, texH, texels.data());
    if (ok && mipmapping && created) {
        // Each level is resampled from the picture itself, halved as often as the level.
        std::vector<uint32_t> level(pixels, pixels + size_t(w) * size_t(h));
        std::vector<uint32_t> maskLevel;
        if (maskPixels)
            maskLevel.assign(maskPixels, maskPixels + size_t(w) * size_t(h));
        int32_t levelW = texW, levelH = texH, imageW = w, imageH = h;
        // Runs down to 1 x 1, because GL treats a texture with a mipmap filter as incomplete
        // unless the whole chain exists. For a 200 x 100 picture in a 256 x 256 texture, level 1
        // holds 100 x 50 in 128 x 128 and level 2 holds 50 x 25 in 64 x 64, so the picture keeps
        // the same share and the same coordinates.
        for (int32_t n = 1; levelW > 1 || levelH > 1; n++) {
            levelW = std::max(levelW / 2, 1);
            levelH = std::max(levelH / 2, 1);
            int32_t newW = std::max(imageW / 2, 1), newH = std::max(imageH / 2, 1);
            KImage scaled;
            uint32_t* copy = new uint32_t[level.size()];
            std::memcpy(copy, level.data(), level.size() * sizeof(uint32_t));
            // The image takes the copy over, which is why it is not deleted here; level itself is
            // refilled from the result.
            scaled.setPixels(imageW, imageH, true, copy);
            scaled.resample(newW, newH);
            level.assign(scaled.getPixels(), scaled.getPixels() + size_t(newW) * size_t(newH));
            // The mask shrinks in step with the picture, so each level's opacity still lines up
            // with its colours.
            if (!maskLevel.empty()) {
                KImage scaledMask;
                uint32_t* maskCopy = new uint32_t[maskLevel.size()];
                std::memcpy(maskCopy, maskLevel.data(), maskLevel.size() * sizeof(uint32_t));
                scaledMask.setPixels(imageW, imageH, true, maskCopy);
                scaledMask.resample(newW, newH);
                maskLevel.assign(scaledMask.getPixels(),
                                 scaledMask.getPixels() + size_t(newW) * size_t(newH));
            }
            imageW = newW;
            imageH = newH;
            std::vector<uint32_t> levelTexels(size_t(levelW) * size_t(levelH), 0);
            // Mask, colour key and borrowed colours are applied afresh on each level, to the
            // resampled pixels and not to finished texels.
            convertPixels(level.data(), maskLevel.empty() ? nullptr : maskLevel.data(), imageW, imageH, 0, 0,
                          std::min(imageW, levelW), std::min(imageH, levelH), levelTexels.data(), levelW, 0,
                          0);
            // Goes to the texture that fillTexture left bound. The target is 2D for certain, as
            // rectangles were ruled out for mipmapped pictures.
            glTexImage2D(GL_TEXTURE_2D, n, format, levelW, levelH, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         levelTexels.data());
        }
    }
    return ok;
}

// Builds each texture from the splices that name it. Expects splices and spliceCount to be filled
// in already.
bool KGraphicGL::uploadSpliced(const uint32_t* pixels, const uint32_t* maskPixels, int32_t w, int32_t h) {
    int32_t count = 0;
    for (int32_t i = 0; i < spliceCount; i++)
        count = std::max(count, splices[i].texture + 1);
    // The count is the highest texture number used plus one, so splices in textures 0, 1 and 1
    // give 2. The slots have room for kMaxTextures.
    count = std::min(count, int32_t(kMaxTextures));
    for (int32_t i = count; i < kMaxTextures; i++)
        deleteTexture(i);
    textureCount = count;
    int32_t format = hasAlpha ? (trueColor ? GL_RGBA8 : GL_RGBA) : (trueColor ? GL_RGB8 : GL_RGB);
    bool ok = true;
    for (int32_t t = 0; t < count; t++) {
        int32_t extentW = 0, extentH = 0;
        for (int32_t i = 0; i < spliceCount; i++) {
            const KSplice& s = splices[i];
            if (s.texture != t)
                continue;
            // The texture has to reach the far edge of its farthest splice: source 256 to 512
            // placed at texX 10 needs 512 - 256 + 10 = 266 pixels.
            extentW = std::max(extentW, int32_t(s.srcX2 - s.srcX1 + s.texX));
            extentH = std::max(extentH, int32_t(s.srcY2 - s.srcY1 + s.texY));
        }
        TextureLayout layout = chooseTextureLayout(extentW, extentH, windowHasRectangles(), 64);
        int32_t texW = layout.width, texH = layout.height;
        uint32_t target = layout.target;
        std::vector<uint32_t> texels(size_t(texW) * size_t(texH), 0);
        for (int32_t i = 0; i < spliceCount; i++) {
            const KSplice& s = splices[i];
            // A negative place would write before the start of the texels.
            if (s.texture != t || s.texX < 0 || s.texY < 0)
                continue;
            // Keep every splice inside its texture whatever a caller's table says.
            int32_t x1 = int32_t(s.srcX1), y1 = int32_t(s.srcY1);
            int32_t x2 = std::min(int32_t(s.srcX2), x1 + texW - int32_t(s.texX));
            int32_t y2 = std::min(int32_t(s.srcY2), y1 + texH - int32_t(s.texY));
            convertPixels(pixels, maskPixels, w, h, x1, y1, x2, y2, texels.data(), texW, int32_t(s.texX),
                          int32_t(s.texY));
        }
        // fillTexture stands on the left of the && so that the remaining textures are still
        // uploaded after one has failed.
        ok = fillTexture(t, target, format, texW, texH, texels.data()) && ok;
    }
    return ok;
}

// Picks the texture's size and kind for a given content size. With rectangles each side is rounded
// up by itself, so 300 x 100 gives 512 x 128; without them the longer side decides both, giving
// 512 x 512.
KGraphicGL::TextureLayout KGraphicGL::chooseTextureLayout(int32_t width, int32_t height, bool rectangles,
                                                          int32_t minimum) {
    TextureLayout layout;
    if (rectangles) {
        layout.width = int32_t(nextPowerOfTwo(uint32_t(std::max(width, minimum))));
        layout.height = int32_t(nextPowerOfTwo(uint32_t(std::max(height, minimum))));
        // A square result with power-of-two sides needs no extension, so it uses the ordinary 2D
        // target and its coordinates from 0 to 1.
        layout.target = layout.width == layout.height ? GL_TEXTURE_2D : GL_TEXTURE_RECTANGLE_ARB;
    } else {
        layout.width = layout.height = int32_t(nextPowerOfTwo(uint32_t(std::max({width, height, minimum}))));
        layout.target = GL_TEXTURE_2D;
    }
    return layout;
}

// --- Simple queries --------------------------------------------------------------------------

float KGraphicGL::getTextureWidth() {
    return textureWidths[0];
}

float KGraphicGL::getTextureHeight() {
    return textureHeights[0];
}

// What a pixel position has to be divided by to get a texture coordinate: the width for a 2D
// texture, 1 for a rectangle texture, which is addressed in pixels.
float KGraphicGL::getTexCoordWidth() {
    return textureTargets[0] == GL_TEXTURE_2D ? textureWidths[0] : 1;
}

float KGraphicGL::getTexCoordHeight() {
    return textureTargets[0] == GL_TEXTURE_2D ? textureHeights[0] : 1;
}

// --- Fills -----------------------------------------------------------------------------------

void KGraphicGL::plotPixel(float x, float y, float r, float g, float b, float a) {
    if (!beginFill(r, g, b, a))
        return;
    // In a window 600 high, y = 10 from the top becomes 590 from the bottom.
    const float p[2] = {x, stateCache.flipHeight - y};
    drawStatic(p, 1, GL_POINTS);
}

void KGraphicGL::drawLine(float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
    if (!beginFill(r, g, b, a))
        return;
    float h = stateCache.flipHeight;
    const float p[4] = {x1, h - y1, x2, h - y2};
    drawStatic(p, 2, GL_LINES);
}

void KGraphicGL::fillRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
    if (!beginFill(r, g, b, a))
        return;
    float h = stateCache.flipHeight;
    // Strip order: top left, top right, bottom left, bottom right.
    const float p[8] = {x1, h - y1, x2, h - y1, x1, h - y2, x2, h - y2};
    drawStatic(p, 4, GL_TRIANGLE_STRIP);
}

// The corners are given going round the quad, while a strip zigzags, so the fourth is sent before
// the third; in the given order the two triangles would overlap and leave a gap.
void KGraphicGL::fillQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                          float r, float g, float b, float a) {
    if (!beginFill(r, g, b, a))
        return;
    float h = stateCache.flipHeight;
    const float p[8] = {x1, h - y1, x2, h - y2, x4, h - y4, x3, h - y3};
    drawStatic(p, 4, GL_TRIANGLE_STRIP);
}

// Belongs to no picture, so it cannot use a picture's blend factors and sets plain alpha blending
// itself. The factors go into the cache, and the next picture that uses others sends its own
// again.
void KGraphicGL::fillScreenRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
    if (!(a > 0))
        return;
    if (stateCache.boundBatch)
        bindStaticArrays();
    if (stateCache.boundTexture != 0 || stateCache.boundTarget != 0)
        unbindTexture();
    setBlending(true);
    if (stateCache.blendSource != GL_SRC_ALPHA || stateCache.blendDest != GL_ONE_MINUS_SRC_ALPHA) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        stateCache.blendSource = GL_SRC_ALPHA;
        stateCache.blendDest = GL_ONE_MINUS_SRC_ALPHA;
    }
    setColor(r, g, b, a);
    stateCache.colorNotWhite = true;
    float h = stateCache.flipHeight;
    const float p[8] = {x1, h - y1, x2, h - y1, x1, h - y2, x2, h - y2};
    drawStatic(p, 4, GL_TRIANGLE_STRIP);
}

// --- Blits -----------------------------------------------------------------------------------

void KGraphicGL::drawTexturedRect(float x1, float y1, float x2, float y2, float destX, float destY,
                                  bool flipX, bool flipY) {
    // The picture has no texture in this slot; drawing on would give a plain coloured rectangle.
    if (stateCache.boundTexture == 0)
        return;
    // destY is already flipped, with up being larger, so the bottom edge lies the height below it.
    drawStretchedRect(x1, y1, x2, y2, destX, destY, destX + (x2 - x1), destY - (y2 - y1), flipX, flipY);
}

// Needs applyTexture to have run, since the divisors belong to the bound texture. Top and bottom
// are in flipped coordinates.
void KGraphicGL::drawStretchedRect(float x1, float y1, float x2, float y2, float left, float top, float right,
                                   float bottom, bool flipX, bool flipY) {
    float u1 = x1 / stateCache.divisorWidth, u2 = x2 / stateCache.divisorWidth;
    float v1 = y1 / stateCache.divisorHeight, v2 = y2 / stateCache.divisorHeight;
    // A flip swaps coordinates and leaves the rectangle in place: source 16 to 48 in a 2D texture
    // 64 wide gives u from 0.25 to 0.75, flipped from 0.75 to 0.25.
    if (flipX)
        std::swap(u1, u2);
    if (flipY)
        std::swap(v1, v2);
    const float p[8] = {left, top, right, top, left, bottom, right, bottom};
    const float t[8] = {u1, v1, u2, v1, u1, v2, u2, v2};
    std::memcpy(staticPositions, p, sizeof(p));
    std::memcpy(staticTexCoords, t, sizeof(t));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Uses slot 0 only; the pieces of a spliced picture are drawn by drawSpliced.
void KGraphicGL::drawBlit(float x1, float y1, float x2, float y2, float destX, float destY, bool flipX,
                          bool flipY, bool blended) {
    if (stateCache.boundBatch)
        bindStaticArrays();
    if (blended)
        applyBlendState(0, 1);
    else
        applyOpaqueState(0);
    drawTexturedRect(x1, y1, x2, y2, destX, stateCache.flipHeight - destY, flipX, flipY);
}

// Rotates and zooms about a pivot, the middle of the source rectangle moved by centerX and
// centerY. The rectangle is drawn around the origin and the matrix carries it to its place.
void KGraphicGL::drawBlitTransformed(float x1, float y1, float x2, float y2, float destX, float destY,
                                     float angle, float zoom, float alpha, bool flipX, bool flipY,
                                     float centerX, float centerY, bool blended) {
    if (stateCache.boundBatch)
        bindStaticArrays();
    if (blended)
        applyBlendState(0, alpha);
    else
        applyOpaqueState(0);
    float cx = (x2 - x1) / 2 + centerX, cy = (y2 - y1) / 2 + centerY;
    glPushMatrix();
    // GL applies the last matrix call first: zoom, then rotation, then this move, so the pivot
    // stays put at any angle or zoom. A 100 x 40 blit to (10, 20) in a window 600 high has its
    // pivot at (60, 560) and its corners at -50 to 50 and 20 to -20 around it.
    glTranslatef(destX + cx, stateCache.flipHeight - destY - cy, 0);
    glRotatef(angle, 0, 0, 1);
    glScalef(zoom, zoom, 1);
    drawTexturedRect(x1, y1, x2, y2, -cx, cy, flipX, flipY);
    glPopMatrix();
}

// Stretches by placing the corners at the destination's size instead of scaling the matrix, so the
// pivot is measured on the destination rectangle, not on the source.
void KGraphicGL::stretchAlphaRect(float x1, float y1, float x2, float y2, float destX1, float destY1,
                                  float destX2, float destY2, float alpha, float angle, bool flipX,
                                  bool flipY, float centerX, float centerY) {
    if (!(alpha > 0))
        return;
    if (stateCache.boundBatch)
        bindStaticArrays();
    applyBlendState(0, alpha);
    float w = destX2 - destX1, h = destY2 - destY1;
    float cx = w / 2 + centerX, cy = h / 2 + centerY;
    glPushMatrix();
    glTranslatef(destX1 + cx, stateCache.flipHeight - destY1 - cy, 0);
    glRotatef(angle, 0, 0, 1);
    // drawStretchedRect does not test for a texture itself, unlike drawTexturedRect.
    if (stateCache.boundTexture != 0)
        drawStretchedRect(x1, y1, x2, y2, -cx, cy, w - cx, cy - h, flipX, flipY);
    glPopMatrix();
}

// Draws the pieces under one common matrix, each placed relative to the same pivot, so the whole
// rotates and zooms as a single picture. A picture without splices draws nothing here.
void KGraphicGL::drawSpliced(float x1, float y1, float x2, float y2, float destX, float destY, float angle,
                             float zoom, float alpha, bool flipX, bool flipY, float centerX, float centerY,
                             bool blended) {
    if (spliceCount == 0 || !(zoom > 0))
        return;
    if (stateCache.boundBatch)
        bindStaticArrays();
    float cx = (x2 - x1) / 2 + centerX, cy = (y2 - y1) / 2 + centerY;
    glPushMatrix();
    glTranslatef(destX + cx, stateCache.flipHeight - destY - cy, 0);
    glRotatef(angle, 0, 0, 1);
    glScalef(zoom, zoom, 1);
    KSplice pieces[kMaxSplices];
    // Only the start passed to the splicer is held at 0; the offsets below still use the caller's
    // x1 and y1. A source starting at -10 therefore leaves its first 10 pixels empty instead of
    // shifting the picture.
    int32_t count = KImageSplicer::buildDrawPiecesInRect(splices, spliceCount, std::max(x1, 0.0f),
                                                         std::max(y1, 0.0f), x2, y2, pieces);
    for (int32_t i = 0; i < count; i++) {
        const KSplice& p = pieces[i];
        if (blended)
            applyBlendState(p.texture, alpha);
        else
            applyOpaqueState(p.texture);
        float pw = p.srcX2 - p.srcX1, ph = p.srcY2 - p.srcY1;
        // Flipping mirrors the order of the pieces as well as each piece: with a source from 0 to
        // 100, the piece 0 to 64 moves to 100 - 64 = 36 and the piece 64 to 100 moves to 0.
        float left = flipX ? (x2 - p.srcX2) - cx : (p.srcX1 - x1) - cx;
        float top = flipY ? cy - (y2 - p.srcY2) : cy - (p.srcY1 - y1);
        drawTexturedRect(p.texX, p.texY, p.texX + pw, p.texY + ph, left, top, flipX, flipY);
    }
    glPopMatrix();
}

void KGraphicGL::blitSplicedRectTransformedF(float x1, float y1, float x2, float y2, float destX, float destY,
                                             float angle, float zoom, bool flipX, bool flipY, float centerX,
                                             float centerY) {
    drawSpliced(x1, y1, x2, y2, destX, destY, angle, zoom, 1, flipX, flipY, centerX, centerY, false);
}

void KGraphicGL::blitSplicedAlphaRectTransformedF(float x1, float y1, float x2, float y2, float destX,
                                                  float destY, float angle, float zoom, float alpha,
                                                  bool flipX, bool flipY, float centerX, float centerY) {
    drawSpliced(x1, y1, x2, y2, destX, destY, angle, zoom, alpha, flipX, flipY, centerX, centerY, true);
}

// Maps one source quad to any destination quad. A spliced picture splits both along the line from
// corner 1 to corner 3, cuts the source triangles at the edges of each piece and carries the cut
// corners over to the matching destination triangle.
void KGraphicGL::blitQuadToQuad(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4,
                                float sy4, float dx1, float dy1, float dx2, float dy2, float dx3, float dy3,
                                float dx4, float dy4) {
    if (stateCache.boundBatch)
        bindStaticArrays();
    float h = stateCache.flipHeight;
    if (spliceCount == 0) {
        applyBlendState(0, 1);
        // A picture without a texture draws nothing, as every other blit does, not a plain quad.
        if (stateCache.boundTexture == 0)
            return;
        float dw = stateCache.divisorWidth, dh = stateCache.divisorHeight;
        // Corner 4 comes before corner 3 to suit the strip, in the source and the destination
        // alike.
        const float t[8] = {sx1 / dw, sy1 / dh, sx2 / dw, sy2 / dh, sx4 / dw, sy4 / dh, sx3 / dw, sy3 / dh};
        const float p[8] = {dx1, h - dy1, dx2, h - dy2, dx4, h - dy4, dx3, h - dy3};
        std::memcpy(staticPositions, p, sizeof(p));
        std::memcpy(staticTexCoords, t, sizeof(t));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        return;
    }
    KSplice pieces[kMaxSplices];
    int32_t count = KImageSplicer::buildDrawPieces(splices, spliceCount, width, height, pieces);
    const float source[2][6] = {{sx1, sy1, sx2, sy2, sx3, sy3}, {sx1, sy1, sx3, sy3, sx4, sy4}};
    const float dest[2][6] = {{dx1, dy1, dx2, dy2, dx3, dy3}, {dx1, dy1, dx3, dy3, dx4, dy4}};
    float area2[2];
    for (int k = 0; k < 2; k++) {
        const float* s = source[k];
        // Twice the signed area of the source triangle: (0,0), (10,0), (10,10) gives 100. A value
        // of 0 means the corners lie on one line, and no mapping to the destination exists.
        area2[k] = s[0] * (s[3] - s[5]) + s[2] * (s[5] - s[1]) + s[4] * (s[1] - s[3]);
    }
    for (int32_t i = 0; i < count; i++) {
        const KSplice& piece = pieces[i];
        // Pieces one pixel wide or high, or less, are left out.
        if (!(piece.srcX2 > piece.srcX1 + 1 && piece.srcY2 > piece.srcY1 + 1))
            continue;
        float clipped[2][KImageSplicer::kMaxClipTriangles * 6];
        int32_t clippedCount[2];
        for (int k = 0; k < 2; k++) {
            const float* s = source[k];
            clippedCount[k] = KImageSplicer::clipTriangle(s[0], s[1], s[2], s[3], s[4], s[5], piece.srcX1,
                                                          piece.srcY1, piece.srcX2, piece.srcY2, clipped[k]);
        }
        // A flat half maps nothing (a triangle comes as a quad whose last two corners coincide);
        // the other half still draws.
        for (int k = 0; k < 2; k++)
            if (area2[k] == 0)
                clippedCount[k] = 0;
        if (clippedCount[0] + clippedCount[1] == 0)
            continue;
        applyBlendState(piece.texture, 1);
        float dw = stateCache.divisorWidth, dh = stateCache.divisorHeight;
        // Both halves go into one draw, so twice kMaxClipTriangles triangles must fit into
        // kStaticVertices; raising one means raising the other.
        int32_t vertices = 0;
        for (int k = 0; k < 2; k++) {
            const float* s = source[k];
            const float* d = dest[k];
            for (int32_t t = 0; t < clippedCount[k]; t++) {
                for (int v = 0; v < 3; v++) {
                    float x = clipped[k][6 * t + 2 * v], y = clipped[k][6 * t + 2 * v + 1];
                    float outX, outY;
                    // The same linear mapping holds across a whole triangle, so neighbouring
                    // pieces meet at the same destination points along their cut.
                    KImageSplicer::mapPointToTriangle(area2[k], s[0], s[1], s[2], s[3], s[4], s[5], x, y,
                                                      d[0], d[1], d[2], d[3], d[4], d[5], &outX, &outY);
                    // Turns a picture position into one in the piece's texture: x = 300 in a piece
                    // starting at 256 and stored at texX 0 is texel 44.
                    staticTexCoords[2 * vertices] = (x - piece.srcX1 + piece.texX) / dw;
                    staticTexCoords[2 * vertices + 1] = (y - piece.srcY1 + piece.texY) / dh;
                    staticPositions[2 * vertices] = outX;
                    staticPositions[2 * vertices + 1] = h - outY;
                    vertices++;
                }
            }
        }
        glDrawArrays(GL_TRIANGLES, 0, vertices);
    }
}

// Draws the picture on texture unit 0 while unit 1 multiplies its alpha by the mask's. The cache
// knows unit 0 only, so unit 1 is set up directly and has to be switched off again before
// returning.
void KGraphicGL::stretchRectWithMask(float x1, float y1, float x2, float y2, KGraphic* maskGraphic,
                                     float maskX1, float maskY1, float maskX2, float maskY2, float destX1,
                                     float destY1, float destX2, float destY2, bool flipX, bool flipY) {
    auto* mask = dynamic_cast<KGraphicGL*>(maskGraphic);
    // The cast gives null for a null mask and for a picture of another renderer. An empty source
    // rectangle is refused because the piece fractions below divide by its sides.
    if (!mask || !stateCache.window || !stateCache.window->hasMultitexture() || textureIds[0] == 0 ||
        mask->textureIds[0] == 0 || x2 == x1 || y2 == y1)
        return;
    const KGLFunctions& gl = KWindowGL::functions();
    if (stateCache.boundBatch)
        bindStaticArrays();
    applyBlendState(0, 1);
    setColor(blitColor[0], blitColor[1], blitColor[2], blitColor[3]);
    stateCache.colorNotWhite = true;

    // The mask has a texture kind and size of its own, so it needs its own divisors.
    float mu = mask->textureTargets[0] == GL_TEXTURE_2D ? mask->textureWidths[0] : 1;
    float mv = mask->textureTargets[0] == GL_TEXTURE_2D ? mask->textureHeights[0] : 1;

    gl.activeTexture(GL_TEXTURE1_ARB);
    glEnable(mask->textureTargets[0]);
    glBindTexture(mask->textureTargets[0], mask->textureIds[0]);
    GLint maskFilter = mask->linearFiltering ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(mask->textureTargets[0], GL_TEXTURE_MIN_FILTER, maskFilter);
    glTexParameteri(mask->textureTargets[0], GL_TEXTURE_MAG_FILTER, maskFilter);
    glTexParameteri(mask->textureTargets[0], GL_TEXTURE_WRAP_S, GLint(glWrap(mask->wrapMode)));
    glTexParameteri(mask->textureTargets[0], GL_TEXTURE_WRAP_T, GLint(glWrap(mask->wrapMode)));
    // The mask's filter and wrap mode were changed past its records, and without its mipmap
    // filter, so its next own draw has to send them again.
    mask->filterDirty[0] = mask->wrapDirty[0] = true;
    mask->sentFilter[0] = mask->sentWrap[0] = 0;
    // Unit 1 passes the colour from unit 0 through and multiplies the alphas: a picture alpha of
    // 0.5 under a mask alpha of 0.5 gives 0.25.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    // applyTexture acts on the active unit, so unit 0 has to be selected before the pieces are
    // bound.
    gl.activeTexture(GL_TEXTURE0_ARB);

    // A spliced picture draws piece by piece, each from its own texture and place there; the
    // mask and the destination follow each piece's share of the source.
    KSplice pieces[kMaxSplices];
    int32_t count = 1;
    // An unspliced picture is treated as one piece: the whole source in texture 0, at the same
    // place there.
    if (spliceCount == 0)
        pieces[0] = KSplice{x1, y1, x2, y2, 0, x1, y1};
    else
        count = KImageSplicer::buildDrawPiecesInRect(splices, spliceCount, x1, y1, x2, y2, pieces);
    const float h = stateCache.flipHeight;
    auto destX = [&](float f) {
        // Only the destination is mirrored. The mask follows the source fraction, so it flips
        // together with the picture.
        return flipX ? destX2 - f * (destX2 - destX1) : destX1 + f * (destX2 - destX1);
    };
    auto destY = [&](float f) {
        return flipY ? destY2 - f * (destY2 - destY1) : destY1 + f * (destY2 - destY1);
    };
    for (int32_t i = 0; i < count; i++) {
        const KSplice& p = pieces[i];
        if (p.texture < 0 || p.texture >= kMaxTextures || textureIds[p.texture] == 0)
            continue;
        applyTexture(p.texture);
        const float du = textureTargets[p.texture] == GL_TEXTURE_2D ? textureWidths[p.texture] : 1;
        const float dv = textureTargets[p.texture] == GL_TEXTURE_2D ? textureHeights[p.texture] : 1;
        // The piece's share of the source: a piece from 50 to 100 of a source from 0 to 200 covers
        // 0.25 to 0.5, and the mask and destination use the same stretch.
        const float fx[2] = {(p.srcX1 - x1) / (x2 - x1), (p.srcX2 - x1) / (x2 - x1)};
        const float fy[2] = {(p.srcY1 - y1) / (y2 - y1), (p.srcY2 - y1) / (y2 - y1)};
        const float u[2] = {p.texX / du, (p.texX + p.srcX2 - p.srcX1) / du};
        const float v[2] = {p.texY / dv, (p.texY + p.srcY2 - p.srcY1) / dv};
        // Each corner needs two sets of texture coordinates and the static arrays hold one, so the
        // corners are sent one by one.
        glBegin(GL_TRIANGLE_STRIP);
        for (int corner = 0; corner < 4; corner++) {
            // The low bit picks left or right and the high bit top or bottom, which yields strip
            // order.
            const int cx = corner & 1, cy = corner >> 1;
            gl.multiTexCoord2f(GL_TEXTURE0_ARB, u[cx], v[cy]);
            gl.multiTexCoord2f(GL_TEXTURE1_ARB, (maskX1 + fx[cx] * (maskX2 - maskX1)) / mu,
                               (maskY1 + fy[cy] * (maskY2 - maskY1)) / mv);
            glVertex2f(destX(fx[cx]), h - destY(fy[cy]));
        }
        glEnd();
    }

    gl.activeTexture(GL_TEXTURE1_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // With unit 1 left on, every later draw would still be multiplied by this mask.
    glDisable(mask->textureTargets[0]);
    glBindTexture(mask->textureTargets[0], 0);
    gl.activeTexture(GL_TEXTURE0_ARB);
    bindStaticArrays();
    setColor(1, 1, 1, 1);
    stateCache.colorNotWhite = false;
}

// --- Window binding --------------------------------------------------------------------------

void KGraphicGL::attachWindow(KWindowGL* window) {
    stateCache = StateCache{};
    stateCache.window = window;
    stateCache.flipHeight = float(window->getWindowHeight());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glShadeModel(GL_SMOOTH);
    resetCacheAndArrays(stateCache.flipHeight);
    // Comes after the reset, which marks the blend factors as unknown, so that context and cache
    // both start with plain alpha blending.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    stateCache.blendSource = GL_SRC_ALPHA;
    stateCache.blendDest = GL_ONE_MINUS_SRC_ALPHA;
}

// Pictures stay alive but lose their textures and have to be loaded again. The cache is cleared
// last, since deleteTexture deletes names only while a window is set.
void KGraphicGL::detachWindow() {
    for (KGraphicGL* picture = instances.head(); picture; picture = KList<KGraphicGL>::next(picture))
        picture->freePicture();
    stateCache = StateCache{};
}

// Ends every target still open. Ending one reopens the target below it, so the loop takes the
// stack down one picture at a time.
void KGraphicGL::closeRenderTargets() {
    while (KGraphicGL* open = stateCache.targets[0]) {
        KMiscTools::logMessage("OpenGL: missing endRenderToTarget");
        open->endRenderToTarget();
        // endRenderToTarget returns early when the picture has no buffer or there is no window,
        // and the picture then stays on top.
        if (stateCache.targets[0] == open) { // could not end: drop it, so the loop ends
            for (int i = 0; i < 3; i++)
                stateCache.targets[i] = stateCache.targets[i + 1];
            stateCache.targets[3] = nullptr;
        }
    }
    // Marks the texture, blending and colour as unknown or off without touching flipHeight or the
    // array pointers, so the following draws send what they need.
    stateCache.boundTexture = 0;
    stateCache.boundTarget = 0;
    stateCache.divisorWidth = stateCache.divisorHeight = 1;
    stateCache.blendSource = stateCache.blendDest = -1;
    stateCache.blending = -1;
    stateCache.colorNotWhite = false;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    setColor(1, 1, 1, 1);
}

// --- Render targets --------------------------------------------------------------------------

bool KGraphicGL::makeRenderTarget(int32_t w, int32_t h, bool, bool alpha, bool withDepth) {
    if (!stateCache.window || !stateCache.window->hasPixelBuffers() || w <= 0 || h <= 0)
        return false;
    freePicture();
    TextureLayout layout = chooseTextureLayout(w, h, windowHasRectangles(), 64);
    int32_t texW = layout.width, texH = layout.height;
    uint32_t target = layout.target;
    glPushMatrix();
    glLoadIdentity();
    glFlush();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    KTextureCount::add(true);
    if (stateCache.boundTarget && stateCache.boundTarget != target)
        glDisable(stateCache.boundTarget);
    glEnable(target);
    glBindTexture(target, name);
    // Null texels reserve storage without filling it.
    glTexImage2D(target, 0, alpha ? GL_RGBA : GL_RGB, texW, texH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, linearFiltering ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, linearFiltering ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GLint(glWrap(wrapMode)));
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GLint(glWrap(wrapMode)));
    glPopMatrix();
    bool created = glGetError() == GL_NO_ERROR;
    // The texture was bound past the cache; unbinding brings the two back in step on both
    // outcomes.
    unbindTexture();
    if (!created) {
        glDeleteTextures(1, &name);
        return false;
    }
    // Stored before the pixel buffer is made, so that deleteTexture can release the texture if
    // that fails.
    textureIds[0] = name;
    textureTargets[0] = target;
    internalFormats[0] = alpha ? GL_RGBA : GL_RGB;
    textureWidths[0] = float(texW);
    textureHeights[0] = float(texH);

    pixelBuffer = platform::createGlPixelBuffer(target, name, texW, texH, withDepth ? 16 : 0);
    if (!pixelBuffer) {
        KMiscTools::logMessage("OpenGL: wglCreatePbufferARB ERROR");
        deleteTexture(0);
        return false;
    }
    int realW = 0, realH = 0;
    // The buffer's real size may differ from the one asked for, and texture coordinates must be
    // divided by the real one.
    platform::queryGlPixelBufferSize(pixelBuffer, realW, realH);
    width = float(w);
    height = float(h);
    hasAlpha = alpha;
    textureCount = 1;
    spliceCount = 0;
    textureWidths[0] = float(realW);
    textureHeights[0] = float(realH);
    filterDirty[0] = wrapDirty[0] = true;
    sentFilter[0] = sentWrap[0] = 0;
    // Nothing has been drawn into the new surface yet, so the first beginRenderToTarget clears it.
    clearPending = true;
    return true;
}

// Safe to call on a picture that is no render target: without a pixel buffer it returns at once.
void KGraphicGL::releaseRenderTarget() {
    if (!pixelBuffer)
        return;
    // Drawing must not go on into a surface that is about to disappear.
    for (int i = 0; i < 4; i++) {
        if (stateCache.targets[i] != this)
            continue;
        for (int j = i; j < 3; j++)
            stateCache.targets[j] = stateCache.targets[j + 1];
        stateCache.targets[3] = nullptr;
        // The next entry has moved into this slot, so the slot is looked at again; a picture begun
        // twice is on the stack twice.
        i--;
    }
    // The buffer's own context may be the current one, and it must not be when the buffer is
    // destroyed.
    if (stateCache.window)
        stateCache.window->makeContextCurrent();
    platform::destroyGlPixelBuffer(pixelBuffer);
    pixelBuffer = nullptr;
}

// Only leaves a request: the clearing happens at the next beginRenderToTarget. Without it the
// target keeps its contents from one use to the next.
void KGraphicGL::clearRenderTarget() {
    clearPending = true;
}

// Sends the following draws into this picture. Must be paired with endRenderToTarget, which
// returns to the target below or to the window.
void KGraphicGL::beginRenderToTarget() {
    if (!pixelBuffer || !stateCache.window)
        return;
    // The newest target is in slot 0. The stack holds four, and one more pushes the oldest out.
    for (int i = 3; i > 0; i--)
        stateCache.targets[i] = stateCache.targets[i - 1];
    stateCache.targets[0] = this;
    platform::makeGlPixelBufferCurrent(pixelBuffer);
    KWindowGL* window = stateCache.window;
    int32_t texW = int32_t(textureWidths[0]), texH = int32_t(textureHeights[0]);
    window->beginPictureView(texW, texH);
    KWindowGL::Letterbox saved = window->getLetterbox();
    // The letterbox belongs to the screen, so it is emptied while the picture's view is set up and
    // put back afterwards.
    window->setLetterbox(KWindowGL::Letterbox{});
    glViewport(0, 0, texW, texH);
    window->setScissorTest(false);
    // A picture starts transparent whatever colour the screen is cleared with.
    float screenClear[4];
    window->getClearColor(screenClear);
    window->setClearColor(0, 0, 0, 0);
    window->setWorldView(0, 0, 0, 1, clearPending);
    window->setClearColor(screenClear[0], screenClear[1], screenClear[2], screenClear[3]);
    clearPending = false;
    window->setLetterbox(saved);
    // Comes after the buffer has been made current, since cache and arrays described the state
    // before the switch. A flipHeight of 0 makes the draws send y negated.
    resetCacheAndArrays(0);
}

// Returns drawing to the window first, then reopens the target below if there is one.
void KGraphicGL::endRenderToTarget() {
    if (!pixelBuffer || !stateCache.window)
        return;
    KWindowGL* window = stateCache.window;
    // Pushes out the commands still waiting for the buffer's context before another one becomes
    // current.
    glFlush();
    window->makeContextCurrent();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    glEnable(textureTargets[0]);
    // Bound directly for endPictureView; the reset that follows clears the cache and switches the
    // target off.
    glBindTexture(textureTargets[0], textureIds[0]);
    window->endPictureView();
    resetCacheAndArrays(float(window->getWindowHeight()));
    window->applyGameViewport();
    window->setWorldView(0, 0, 0, 1, false);
    for (int i = 0; i < 3; i++)
        stateCache.targets[i] = stateCache.targets[i + 1];
    stateCache.targets[3] = nullptr;
    if (KGraphicGL* below = stateCache.targets[0]) {
        // beginRenderToTarget pushes the picture again, so it is popped first. Ending B with B, A
        // on the stack leaves A, then nothing, then A once more.
        for (int i = 0; i < 3; i++)
            stateCache.targets[i] = stateCache.targets[i + 1];
        stateCache.targets[3] = nullptr;
        below->beginRenderToTarget();
    }
}

// A picture that is no render target is never reported as lost.
bool KGraphicGL::isRenderTargetLost() {
    return pixelBuffer && platform::isGlPixelBufferLost(pixelBuffer);
}

// Copies the game's part of the back buffer into this picture. The old contents are freed before
// the viewport is known, so an empty viewport leaves the picture empty.
bool KGraphicGL::grabBackBuffer(KGraphicPixelCallback callback, bool splice, const KSplice* spliceTable) {
    if (!stateCache.window)
        return false;
    freePicture();
    int32_t x, y, w, h;
    stateCache.window->getGameViewport(x, y, w, h);
    if (w <= 0 || h <= 0)
        return false;
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    glReadBuffer(GL_BACK);
    // Rows of three-byte pixels are packed tightly here: 5 pixels take 15 bytes, which GL's
    // default alignment of 4 would pad to 16 and so write past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    uint32_t* pixels = new uint32_t[size_t(w) * size_t(h)];
    for (int32_t row = 0; row < h; row++) {
        // GL returns the bottom row first, so row 0 of a viewport 600 high is taken from row 599.
        const uint8_t* in = rgb.data() + size_t(h - 1 - row) * size_t(w) * 3;
        for (int32_t col = 0; col < w; col++) {
            uint8_t r = in[3 * col], g = in[3 * col + 1], b = in[3 * col + 2];
            // The position is in viewport pixels counted from the top left, before any resampling.
            if (callback)
                callback(col, row, r, g, b);
            // Red goes into the lowest byte and alpha is set to 255, the layout the uploads
            // expect.
            pixels[size_t(row) * size_t(w) + size_t(col)] =
                uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | 0xFF000000u;
        }
    }
    KImage captured;
    captured.setPixels(w, h, false, pixels);
    // A letterboxed viewport differs from the window's logical size, so the copy is resampled to
    // it and keeps the coordinates the game draws with.
    if (stateCache.window->isLetterboxed())
        captured.resample(stateCache.window->getWindowWidth(), stateCache.window->getWindowHeight());
    width = float(captured.getWidth());
    height = float(captured.getHeight());
    trueColor = true;
    hasAlpha = false;
    bool result = uploadImage(spliceTable, captured.getPixels(), nullptr, captured.getWidth(),
                              captured.getHeight(), splice);
    captured.freePixels();
    return result;
}

// Reads the textures back, puts the picture together in memory and writes it encoded in the given
// format. It needs the context current, and returns false if encoding, opening, writing or closing
// fails.
bool KGraphicGL::savePicture(const char* path, int32_t format) {
    int32_t w = int32_t(width), h = int32_t(height);
    if (!path || w <= 0 || h <= 0 || textureCount == 0)
        return false;
    // Starts as zeros, so areas that no splice covers are saved as transparent black.
    uint32_t* buffer = new uint32_t[size_t(w) * size_t(h)]();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    auto readTexture = [&](int32_t index, std::vector<uint32_t>& out) {
        // glGetTexImage returns the whole texture, so the copy needs the texture's size and not
        // the picture's.
        int32_t tw = int32_t(textureWidths[index]), th = int32_t(textureHeights[index]);
        out.assign(size_t(tw) * size_t(th), 0);
        if (stateCache.boundBatch)
            bindStaticArrays();
        applyOpaqueState(index);
        glGetTexImage(textureTargets[index], 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    };
    if (spliceCount != 0) {
        std::vector<std::vector<uint32_t>> copies(static_cast<size_t>(textureCount));
        // Each texture is read once, however many splices lie in it; slots that cannot be read
        // keep an empty copy and their splices are passed over.
        for (int32_t t = 0; t < textureCount; t++)
            if (textureIds[t] != 0 && textureWidths[t] > 0 && textureHeights[t] > 0)
                readTexture(t, copies[size_t(t)]);
        for (int32_t i = 0; i < spliceCount; i++) {
            const KSplice& s = splices[i];
            if (s.texture < 0 || s.texture >= textureCount || copies[size_t(s.texture)].empty())
                continue;
            int32_t tw = int32_t(textureWidths[s.texture]), th = int32_t(textureHeights[s.texture]);
            int32_t sx = int32_t(s.srcX1), sy = int32_t(s.srcY1);
            // A splice may reach past the picture: source 256 to 512 in a picture 400 wide leaves
            // 400 - 256 = 144 columns. The texture's own edge limits it further below.
            int32_t cols = std::min(int32_t(s.srcX2), w) - sx, rows = std::min(int32_t(s.srcY2), h) - sy;
            int32_t tx = int32_t(s.texX), ty = int32_t(s.texY);
            cols = std::min(cols, tw - tx);
            rows = std::min(rows, th - ty);
            // Guards the row copies: a negative start or an empty size would take them outside the
            // buffers.
            if (sx < 0 || sy < 0 || tx < 0 || ty < 0 || cols <= 0 || rows <= 0)
                continue;
            for (int32_t r = 0; r < rows; r++)
                std::memcpy(buffer + size_t(sy + r) * size_t(w) + size_t(sx),
                            copies[size_t(s.texture)].data() + size_t(ty + r) * size_t(tw) + size_t(tx),
                            sizeof(uint32_t) * size_t(cols));
        }
    } else {
        std::vector<uint32_t> copy;
        readTexture(0, copy);
        int32_t tw = int32_t(textureWidths[0]), th = int32_t(textureHeights[0]);
        // The picture fills the top left part of its texture; the margin beyond it is not saved.
        int32_t rows = std::min(h, th), cols = std::min(w, tw);
        for (int32_t r = 0; r < rows; r++)
            std::memcpy(buffer + size_t(r) * size_t(w), copy.data() + size_t(r) * size_t(tw),
                        sizeof(uint32_t) * size_t(cols));
    }
    KImage saved;
    // The image takes the buffer over, so it is not deleted here.
    saved.setPixels(w, h, true, buffer);
    unsigned char* encoded = nullptr;
    size_t encodedSize = 0;
    if (!saved.encodeImage(format, &encoded, &encodedSize)) {
        KMiscTools::logMessage("OpenGL: failed to encode image in format %d for savePicture", format);
        return false;
    }
    FILE* file = platform::openFile(path, "wb");
    bool written = file && std::fwrite(encoded, 1, encodedSize, file) == encodedSize;
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // write.
    if (file && std::fclose(file) != 0)
        written = false;
    delete[] encoded;
    return written;
}
