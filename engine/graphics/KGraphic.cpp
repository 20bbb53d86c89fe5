/*
 * Keeps the drawing state shared by the renderers and routes blit calls to the drawing code each
 * renderer supplies. A blit with integer destinations widens them to float and calls its F form.
 * The F form then looks at spliceCount: zero goes to drawBlit or drawBlitTransformed, anything
 * else to the spliced draw. Setters only record values in fields, so they draw nothing themselves
 * and a renderer reads the state when it needs it. The static helpers turn numbers from callers
 * into enum values, packed words and bounded tables, with a defined result for out-of-range input.
 */
#include "engine/graphics/KGraphic.h"

#include "engine/image/KImage.h"

#include <cstring>

KGraphic::KGraphic() = default;

KGraphic::~KGraphic() = default;

void KGraphic::setColorKey(bool enable, uint8_t blue, uint8_t green, uint8_t red) {
    colorKeyEnabled = enable;
    // Disabling also clears the stored key to 0. Since an enabled black key is 0 too, only
    // colorKeyEnabled tells the two apart.
    colorKey = enable ? makeColorKey(blue, green, red) : 0;
}

void KGraphic::setOneBitAlpha(bool value) {
    oneBitAlpha = value;
}

void KGraphic::setMipmapping(bool value) {
    mipmapping = value;
}

float KGraphic::getWidth() {
    return width;
}

float KGraphic::getHeight() {
    return height;
}

void KGraphic::setTextureFiltering(bool linear) {
    linearFiltering = linear;
}

void KGraphic::setBlendMode(int32_t mode) {
    // An unknown mode leaves both factors as they were, so the previous blending stays in force.
    blendModeFactors(mode, &blendSource, &blendDestination);
}

void KGraphic::setBlendFactors(int32_t source, int32_t destination) {
    blendSource = blendFactorFromNumber(source, true);
    blendDestination = blendFactorFromNumber(destination, false);
}

void KGraphic::setTextureWrapMode(int32_t mode) {
    wrapModeFromNumber(mode, &wrapMode);
}

void KGraphic::setBlitColor(float r, float g, float b, float a) {
    const float in[4] = {r, g, b, a};
    // Worked out afresh on each call, so setting opaque white turns colouring off again.
    colorEnabled = false;
    for (int i = 0; i < 4; i++) {
        float value = in[i];
        if (!(value >= 0.0f)) // NaN too
            value = 0.0f;
        if (value > 1.0f)
            value = 1.0f;
        blitColor[i] = value;
        // Tested after clamping: (2, 1, 1, 1) is stored as white and leaves the flag false, while
        // (1, 1, 1, 0.5) sets it.
        if (value < 1.0f)
            colorEnabled = true;
    }
}

void KGraphic::blitRect(float x1, float y1, float x2, float y2, int16_t destX, int16_t destY, bool flipX,
                        bool flipY) {
    blitRectF(x1, y1, x2, y2, float(destX), float(destY), flipX, flipY);
}

void KGraphic::blitRectTransformed(float x1, float y1, float x2, float y2, int16_t destX, int16_t destY,
                                   float angle, float zoom, bool flipX, bool flipY, float centerX,
                                   float centerY) {
    blitRectTransformedF(x1, y1, x2, y2, float(destX), float(destY), angle, zoom, flipX, flipY, centerX,
                         centerY);
}

void KGraphic::blitAlphaRect(float x1, float y1, float x2, float y2, int16_t destX, int16_t destY, bool flipX,
                             bool flipY) {
    blitAlphaRectF(x1, y1, x2, y2, float(destX), float(destY), flipX, flipY);
}

void KGraphic::blitAlphaRectTransformed(float x1, float y1, float x2, float y2, int16_t destX, int16_t destY,
                                        float angle, float zoom, float alpha, bool flipX, bool flipY,
                                        float centerX, float centerY) {
    blitAlphaRectTransformedF(x1, y1, x2, y2, float(destX), float(destY), angle, zoom, alpha, flipX, flipY,
                              centerX, centerY);
}

void KGraphic::blitRectF(float x1, float y1, float x2, float y2, float destX, float destY, bool flipX,
                         bool flipY) {
    if (spliceCount != 0) {
        // The spliced draw has only a transformed form, so a plain blit passes angle 0, zoom 1 and
        // centre (0, 0).
        blitSplicedRectTransformedF(x1, y1, x2, y2, destX, destY, 0, 1, flipX, flipY, 0, 0);
        return;
    }
    drawBlit(x1, y1, x2, y2, destX, destY, flipX, flipY, false);
}

void KGraphic::blitRectTransformedF(float x1, float y1, float x2, float y2, float destX, float destY,
                                    float angle, float zoom, bool flipX, bool flipY, float centerX,
                                    float centerY) {
    // Written as a negation so that NaN is rejected along with zero and negative zooms. It comes
    // before the splice branch, so both paths get a positive zoom.
    if (!(zoom > 0))
        return;
    if (spliceCount != 0) {
        blitSplicedRectTransformedF(x1, y1, x2, y2, destX, destY, angle, zoom, flipX, flipY, centerX,
                                    centerY);
        return;
    }
    // The 1 is alpha: this opaque variant takes none from its caller and passes blended as false.
    drawBlitTransformed(x1, y1, x2, y2, destX, destY, angle, zoom, 1, flipX, flipY, centerX, centerY, false);
}

void KGraphic::blitAlphaRectF(float x1, float y1, float x2, float y2, float destX, float destY, bool flipX,
                              bool flipY) {
    if (spliceCount != 0) {
        blitSplicedAlphaRectTransformedF(x1, y1, x2, y2, destX, destY, 0, 1, 1, flipX, flipY, 0, 0);
        return;
    }
    drawBlit(x1, y1, x2, y2, destX, destY, flipX, flipY, true);
}

void KGraphic::blitAlphaRectTransformedF(float x1, float y1, float x2, float y2, float destX, float destY,
                                         float angle, float zoom, float alpha, bool flipX, bool flipY,
                                         float centerX, float centerY) {
    // Nothing would be visible at alpha 0, so the draw is skipped for both spliced and unspliced
    // pictures.
    if (!(zoom > 0) || !(alpha > 0))
        return;
    if (spliceCount != 0) {
        blitSplicedAlphaRectTransformedF(x1, y1, x2, y2, destX, destY, angle, zoom, alpha, flipX, flipY,
                                         centerX, centerY);
        return;
    }
    drawBlitTransformed(x1, y1, x2, y2, destX, destY, angle, zoom, alpha, flipX, flipY, centerX, centerY,
                        true);
}

bool KGraphic::isSpliced() {
    return spliceCount != 0;
}

bool KGraphic::hasMultipleSplices() {
    // A picture held as a single splice is still spliced: isSpliced gives true and this gives
    // false.
    return spliceCount > 1;
}

void KGraphic::blitSplicedRectTransformed(float x1, float y1, float x2, float y2, int16_t destX,
                                          int16_t destY, float angle, float zoom, bool flipX, bool flipY,
                                          float centerX, float centerY) {
    // Goes to the spliced draw directly, without consulting spliceCount or testing zoom as the
    // plain blits do.
    blitSplicedRectTransformedF(x1, y1, x2, y2, float(destX), float(destY), angle, zoom, flipX, flipY,
                                centerX, centerY);
}

void KGraphic::blitSplicedAlphaRectTransformed(float x1, float y1, float x2, float y2, int16_t destX,
                                               int16_t destY, float angle, float zoom, float alpha,
                                               bool flipX, bool flipY, float centerX, float centerY) {
    blitSplicedAlphaRectTransformedF(x1, y1, x2, y2, float(destX), float(destY), angle, zoom, alpha, flipX,
                                     flipY, centerX, centerY);
}

KBlendFactor KGraphic::blendFactorFromNumber(int32_t number, bool isSource) {
    // The range check relies on the enumerators running without gaps from 0 to InvSrcColor, so a
    // factor added after it must become the new bound. Number 11 gives SrcAlpha as a source and
    // One as a destination.
    if (number < 0 || number > int32_t(KBlendFactor::InvSrcColor))
        return isSource ? KBlendFactor::SrcAlpha : KBlendFactor::One;
    return KBlendFactor(number);
}

bool KGraphic::blendModeFactors(int32_t mode, KBlendFactor* source, KBlendFactor* destination) {
    switch (mode) {
    case 0:
    case 4: // additive
        *source = KBlendFactor::SrcAlpha;
        *destination = KBlendFactor::One;
        return true;
    // Ordinary transparency: source 0.8 at alpha 0.25 over 0.4 gives 0.8 * 0.25 + 0.4 * 0.75 =
    // 0.5.
    case 1:
        *source = KBlendFactor::SrcAlpha;
        *destination = KBlendFactor::InvSrcAlpha;
        return true;
    case 2: // premultiplied alpha
        *source = KBlendFactor::One;
        *destination = KBlendFactor::InvSrcAlpha;
        return true;
    case 3: // erase by the source's alpha
        *source = KBlendFactor::Zero;
        *destination = KBlendFactor::InvSrcAlpha;
        return true;
    case 5: // multiply
        *source = KBlendFactor::Zero;
        *destination = KBlendFactor::SrcColor;
        return true;
    default:
        return false;
    }
}

bool KGraphic::wrapModeFromNumber(int32_t mode, KTextureWrap* wrap) {
    // The bounds match the KTextureWrap values; on failure wrap is not written, so
    // setTextureWrapMode keeps the old mode.
    if (mode < 0 || mode > 2)
        return false;
    *wrap = KTextureWrap(mode);
    return true;
}

int32_t KGraphic::copySpliceTable(const KSplice* table, KSplice* out) {
    int32_t count = 0;
    if (!table)
        return 0;
    // The count is tested first, so a full table needs no terminating record and nothing past
    // entry 31 is read. Records with x ranges 0-256, 256-300 and 0-0 give 2. The out array must
    // have room for kMaxSplices entries.
    while (count < kMaxSplices && table[count].srcX1 < table[count].srcX2) {
        out[count] = table[count];
        count++;
    }
    return count;
}

uint32_t KGraphic::nextPowerOfTwo(uint32_t value) {
    uint32_t result = 1;
    // The second test stops at the top bit; another shift would make result 0 and the loop would
    // never end. So 100 gives 128, but values above 0x80000000 give 0x80000000.
    while (result < value && result < 0x80000000u)
        result <<= 1;
    return result;
}

uint32_t KGraphic::packColor(float r, float g, float b, float a) {
    // Components outside 0..1 wrap instead of clamping: 1.5 becomes 382, masked to 0x7E. In range,
    // (1, 0.5, 0, 1) packs to 0xFFFF7F00.
    auto byte = [](float value) { return uint32_t(int32_t(value * 255.0f)) & 0xFFu; };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

uint32_t KGraphic::makeColorKey(uint8_t blue, uint8_t green, uint8_t red) {
    // Red sits in the low byte, the reverse of packColor, so the two words can't be compared
    // directly.
    return (uint32_t(blue) << 16) | (uint32_t(green) << 8) | uint32_t(red);
}

void KGraphic::setPath(char* target, const char* path) {
    if (!path) {
        target[0] = 0;
        return;
    }
    // strncpy zero-fills the rest after a short path, so target must hold kMaxPathLength + 1 bytes
    // whatever the path's length.
    std::strncpy(target, path, kMaxPathLength);
    // A path of 259 characters or more is cut there, and strncpy then writes no terminator of its
    // own.
    target[kMaxPathLength] = 0;
}

bool KGraphic::decodePicture(const char* name, const uint8_t* data, size_t size, KImage& into) {
    if (!name || !data)
        return false;
    int32_t type = KImage::getTypeByExtension(name);
    // An extension with no known type fails here, before the image is touched.
    if (type < 0)
        return false;
    return into.decodeImage(type, data, size, name);
}
