/*
 * Holds a picture in up to three forms: the file's bytes, 32-bit pixels in memory, and an engine
 * picture with its texture. Loading from a file reads and decodes but makes no texture; the first
 * GetKGraphic uploads it. GetBits brings the pixels back, by decoding the file again if need be,
 * and from then on they are the source for uploads. The flags bitsChanged, uploaded and
 * purgeAfterUpload decide what is uploaded next and what memory is given up afterwards. The same
 * image can be divided into a grid of cels, from which the animation picks one by time.
 */
#include "framework/graphics/PineImage.h"

#include "engine/graphics/KGraphic.h"
#include "engine/image/KImage.h"
#include "engine/resource/KResource.h"
#include "engine/system/KMiscTools.h"
#include "engine/system/KRendererFactory.h"
#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/Utils.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace Pine {

namespace {

// The engine keeps red in the low byte; the framework's pixels are 0xAARRGGBB.
inline uint32_t SwapRedBlue(uint32_t pixel) {
    // 0x80112233 becomes 0x80332211; alpha and green stay in place. The swap undoes itself, so it
    // serves both for decoding and for uploading.
    return (pixel & 0xFF00FF00u) | ((pixel & 0xFFu) << 16) | ((pixel >> 16) & 0xFFu);
}

uint32_t CurrentScreenModeGeneration() {
    return gApp ? gApp->GetScreenModeChangeCount() : 0;
}

} // namespace

// --- Animation ---------------------------------------------------------------------------------

void AnimInfo::Setup(int32_t frames, int32_t beginDelay, int32_t endDelay) {
    // Fills in the missing values and works out the length of one pass, which GetCel relies on.
    // With 4 frames, a frame delay of 100, a begin delay of 500 and an end delay of 300, the
    // delays become 500, 100, 100, 300 and the pass lasts 1000.
    frameCount = frames > 0 ? frames : 1;
    if (frameDelay <= 0)
        frameDelay = 1;
    // The way back leaves out both end frames, since the loop would otherwise show them twice in a
    // row. Four frames give the map 0, 1, 2, 3, 2, 1.
    if (type == ANIM_PINGPONG && frameCount > 1) {
        frameMap.clear();
        for (int32_t i = 0; i < frameCount; i++)
            frameMap.push_back(i);
        for (int32_t i = frameCount - 2; i >= 1; i--)
            frameMap.push_back(i);
    }
    // From here on frameCount counts steps of the map, not cels, so the delays below are per step.
    if (!frameMap.empty())
        frameCount = int32_t(frameMap.size());
    if (beginDelay > 0) {
        if (perFrameDelays.empty())
            perFrameDelays.push_back(0);
        perFrameDelays[0] = beginDelay;
    }
    if (endDelay > 0) {
        // The list is stretched to full length first, so that its last entry belongs to the last
        // step. The zeros this adds are replaced by the frame delay below.
        if (int32_t(perFrameDelays.size()) < frameCount)
            perFrameDelays.resize(size_t(frameCount), 0);
        perFrameDelays.back() = endDelay;
    }
    // Delays come from data; a pass longer than the 32-bit range is held at its limit.
    int64_t total = 0;
    if (perFrameDelays.empty()) {
        total = int64_t(frameCount) * int64_t(frameDelay);
    } else {
        perFrameDelays.resize(size_t(frameCount), 0);
        for (int32_t& delay : perFrameDelays) {
            if (delay <= 0)
                delay = frameDelay;
            total = std::min<int64_t>(total + delay, INT32_MAX);
        }
    }
    totalDuration = int32_t(std::min<int64_t>(total, INT32_MAX));
    if (!frameMap.empty())
        frameMap.resize(size_t(frameCount));
}

int32_t AnimInfo::GetCel(int32_t timeMs) const {
    // A record filled in by hand may lack what Setup guarantees; nothing here divides by zero.
    int32_t count = frameCount > 0 ? frameCount : 1;
    int32_t delay = frameDelay > 0 ? frameDelay : 1;
    int32_t frame;
    // An animation that plays once stays on its last frame after the end instead of wrapping.
    if (type == ANIM_ONCE && timeMs >= totalDuration) {
        if (!frameMap.empty())
            return frameMap.back();
        return count - 1;
    }
    if (timeMs < 0)
        timeMs = 0;
    // With equal delays the frame follows from a division. Manual and sequence animations wrap
    // within framesPerSequence when it is set, the others within the whole count.
    if (perFrameDelays.empty()) {
        int32_t t = totalDuration > 0 ? timeMs % totalDuration : timeMs;
        if ((type == ANIM_MANUAL || type == ANIM_SEQUENCE) && framesPerSequence > 0)
            frame = (t / delay) % framesPerSequence;
        else
            frame = (t / delay) % count;
    } else {
        // Delays are subtracted until the time falls below zero. With delays 500, 100, 100, 300
        // and time 1550, the rest is 550; it drops to 50, then to -50, so the frame is 1.
        int32_t t = totalDuration > 0 ? timeMs % totalDuration : 0;
        int32_t frames = int32_t(perFrameDelays.size());
        frame = frames - 1;
        for (int32_t i = 0; i < frames; i++) {
            t -= perFrameDelays[size_t(i)];
            if (t < 0) {
                frame = i;
                break;
            }
        }
    }
    // The step found so far is turned into a cel by the map: step 4 of 0, 1, 2, 3, 2, 1 shows cel
    // 2.
    if (!frameMap.empty())
        return frame >= 0 && frame < int32_t(frameMap.size()) ? frameMap[size_t(frame)] : frameMap.back();
    return frame;
}

// --- Construction ------------------------------------------------------------------------------

PineImage::PineImage() : PineImage(true) {}

PineImage::PineImage(bool splice) : PineImage(splice, KRendererFactory::createGraphic()) {}

// The image takes ownership of the picture and deletes it in the destructor. The picture may be
// null; the other methods check for that before using it.
PineImage::PineImage(bool splice, KGraphic* picture) : splice(splice), picture(picture) {}

PineImage::~PineImage() {
    // A pass still open on this image must not outlive it.
    Graphics::ForgetImage(this);
    delete picture;
}

// Returns null instead of throwing, so callers have to test the result. The byte count must fit in
// 32 bits: 32768 x 32768 pixels need 4294967296 bytes, one too many, and are refused. Without
// zeroed the contents are undefined until written.
std::unique_ptr<uint32_t[]> PineImage::AllocatePixels(int w, int h, bool zeroed) {
    if (w <= 0 || h <= 0)
        return nullptr;
    uint64_t bytes = uint64_t(w) * uint64_t(h) * 4u;
    if (bytes > 0xFFFFFFFFull) {
        KMiscTools::logMessage("Pine::PineImage : ERROR : out of memory for %d x %d pixels", w, h);
        return nullptr;
    }
    size_t count = size_t(w) * size_t(h);
    std::unique_ptr<uint32_t[]> result(zeroed ? new (std::nothrow) uint32_t[count]()
                                              : new (std::nothrow) uint32_t[count]);
    if (!result)
        KMiscTools::logMessage("Pine::PineImage : ERROR : out of memory for %d x %d pixels", w, h);
    return result;
}

const std::vector<std::wstring>& PineImage::SearchExtensions() {
    // Tried from the back of the list used by the file formats' order of preference.
    static const std::vector<std::wstring> order = {L".gif", L".jpg", L".png", L".tga",
                                                    L".bmp", L".jpf", L".jp2", L".j2k"};
    return order;
}

// Sets the size without allocating pixels; they come later from SetBits or Clear. The screen mode
// count is noted so that NeedsReload can tell whether the mode has changed since.
void PineImage::Create(int w, int h) {
    bits.reset();
    width = w;
    height = h;
    bitsChanged = true;
    screenModeGeneration = CurrentScreenModeGeneration();
}

// Gives fully transparent pixels and uploads them at once, so it needs the engine picture. The
// pixels are kept after the upload.
bool PineImage::CreateEmpty(int w, int h) {
    bits.reset();
    bits = AllocatePixels(w, h, true);
    if (!bits)
        return false;
    width = w;
    height = h;
    purgeAfterUpload = false;
    bitsChanged = true;
    bool result = UploadBits(true);
    if (result && picture)
        picture->setTextureFiltering(true);
    return result;
}

// GetBits may decode the file first. When there are no pixels to be had, a zeroed buffer of the
// current size is made instead.
void PineImage::Clear() {
    uint32_t* pixels = GetBits();
    if (!pixels) {
        bits = AllocatePixels(width, height, true);
        if (!bits)
            return;
        purgeAfterUpload = false;
    } else {
        std::memset(pixels, 0, size_t(width) * size_t(height) * sizeof(uint32_t));
    }
    bitsChanged = true;
}

// Copies the size and pixels, not the cel grid or the animation. Reading the pixels through
// GetBits also makes this image keep its own from now on. The caller owns the copy.
PineImage* PineImage::CreateCopy(bool copySplice) {
    PineImage* copy = new PineImage(copySplice);
    copy->Create(width, height);
    copy->SetPurgeBits(false);
    if (uint32_t* pixels = GetBits())
        copy->SetBits(pixels, width, height);
    return copy;
}

// Stacks the picture on itself: a 100 x 50 image gives 100 x 100, with row 50 repeating row 0. On
// failure the result is an image without pixels rather than null. The caller owns it.
PineImage* PineImage::CreateDoubleHeightCopy() {
    PineImage* copy = new PineImage(width > 512 || height > 512);
    // Tested in 64 bits before height * 2 is computed below, which would overflow an int.
    if (int64_t(height) * 2 > INT32_MAX) {
        KMiscTools::logMessage(
            "Pine::PineImage::CreateDoubleHeightCopy : ERROR : %d x %d is too high to double", width, height);
        return copy;
    }
    copy->Create(width, height * 2);
    uint32_t* pixels = GetBits();
    if (!pixels)
        return copy;
    std::unique_ptr<uint32_t[]> doubled = AllocatePixels(width, height * 2, false);
    if (!doubled)
        return copy;
    size_t half = size_t(width) * size_t(height);
    std::memcpy(doubled.get(), pixels, half * sizeof(uint32_t));
    std::memcpy(doubled.get() + half, pixels, half * sizeof(uint32_t));
    copy->SetBits(doubled.get(), width, height * 2);
    return copy;
}

// Asking for the engine picture can upload it as a side effect, so this is more than a plain
// query.
bool PineImage::NeedsReload() {
    if (screenModeGeneration != CurrentScreenModeGeneration())
        return true;
    KGraphic* graphic = GetKGraphic();
    return graphic ? graphic->isRenderTargetLost() : false;
}

// The place where waiting data becomes a texture. Pixels in memory go before the file's decoded
// picture, since they may have been edited after loading.
KGraphic* PineImage::GetKGraphic() {
    // The second condition retries pixels whose upload failed, even though bitsChanged was cleared
    // then.
    if (bitsChanged || (!uploaded && bits)) {
        uploaded = UploadBits(splice);
        bitsChanged = false;
    }
    // Reached with uploaded still false only when the pixels gave no texture. The flag raised on
    // success is shared by all images and reported through TakeDecodeReleased.
    if (decodedFromFile && !uploaded) {
        uploaded = UploadFileData(K_LOAD_UPLOAD, splice);
        if (uploaded)
            decodeReleased = true;
    }
    return picture;
}

std::atomic<bool> PineImage::decodeReleased{false};

bool PineImage::TakeDecodeReleased() {
    // Reads and clears in one atomic step, so a flag raised by another thread in between is not
    // lost and one raise is reported once.
    return decodeReleased.exchange(false);
}

// --- Files -------------------------------------------------------------------------------------

bool PineImage::ReadWholeFile(const std::wstring& name, FileData* out) {
    // On success the buffer from the engine passes to out, which frees it later. On failure out is
    // left as it was.
    std::string narrow = NarrowString(name);
    if (narrow.empty())
        return false;
    unsigned char* data = nullptr;
    uint32_t size = 0;
    if (!KResource::loadFile(narrow.c_str(), data, size))
        return false;
    out->bytes.reset(data);
    out->size = size;
    return true;
}

bool PineImage::LoadFromFileNarrow(const std::string& narrowPath, bool loadAlpha, bool spliceFlag) {
    return LoadFromFile(WidenString(narrowPath), loadAlpha, spliceFlag);
}

// Reads and decodes the file but leaves the texture to GetKGraphic. False means that no file was
// found or that it could not be decoded.
bool PineImage::LoadFromFile(const std::wstring& filePath, bool loadAlpha, bool spliceFlag) {
    splice = spliceFlag;
    FileData file;
    std::wstring found = filePath;
    if (!ReadWholeFile(found, &file)) {
        bool any = false;
        const std::vector<std::wstring>& extensions = SearchExtensions();
        // The extension is appended, not exchanged: "ui/logo" is tried as "ui/logo.gif", then
        // "ui/logo.jpg" and so on. The first readable file wins.
        for (const std::wstring& extension : extensions) {
            found = filePath + extension;
            if (ReadWholeFile(found, &file)) {
                any = true;
                break;
            }
        }
        if (!any)
            return false;
    }
    fileBytes = std::move(file.bytes);
    fileSize = file.size;
    // The name that worked is stored, so that a later reread in GetBits finds the same file
    // without searching.
    path = found;
    // The mask is searched beside the file found and must be read before decoding, because the
    // engine takes both in one call.
    if (loadAlpha)
        LoadAlphaFromFile(path);
    heldDecode = HeldDecode::None;
    decodedFromFile = UploadFileData(K_LOAD_DECODE, splice);
    if (decodedFromFile && picture) {
        picture->setTextureFiltering(true);
        width = int32_t(picture->getWidth());
        height = int32_t(picture->getHeight());
    }
    // The engine picture holds the decoded pixels until the first draw makes the texture; the
    // file's bytes beside them would be a second copy of a picture that many screens never draw
    // (the comics, the map, the dialogs' backgrounds stay loaded through every level). The upload
    // needs only the decoded pixels, and asking for the pixels reads the file again.
    if (decodedFromFile && purgeAfterUpload) {
        // UploadFileData chooses its engine call by which bytes are present. Those are about to be
        // freed, so the choice is recorded here for the upload to repeat.
        const bool colour = fileBytes && !path.empty();
        heldDecode = !colour                               ? HeldDecode::AlphaOnly
                     : alphaBytes && !alphaPath.empty() ? HeldDecode::ColourWithMask
                                                         : HeldDecode::Colour;
        fileBytes.reset();
        fileSize = 0;
        alphaBytes.reset();
        alphaSize = 0;
    }
    return decodedFromFile;
}

void PineImage::LoadAlphaFromFileNarrow(const std::string& colourPath) {
    LoadAlphaFromFile(WidenString(colourPath));
}

// Looks for a separate mask beside the colour file. For "ui/logo.png" it tries "ui/_logo" with
// each extension, then "ui/logo_" with each. Finding none is no error; the image simply has no
// separate mask.
void PineImage::LoadAlphaFromFile(const std::wstring& colourPath) {
    alphaBytes.reset();
    alphaSize = 0;
    size_t slash = colourPath.find_last_of(L"/\\");
    std::wstring folder = slash == std::wstring::npos ? L"" : colourPath.substr(0, slash + 1);
    std::wstring name = slash == std::wstring::npos ? colourPath : colourPath.substr(slash + 1);
    // The folder is already split off, so a dot in a folder name cannot cut the path short.
    size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos)
        name.erase(dot);
    const std::vector<std::wstring>& extensions = SearchExtensions();
    std::vector<std::wstring> candidates;
    for (const std::wstring& extension : extensions)
        candidates.push_back(folder + L"_" + name + extension);
    for (const std::wstring& extension : extensions)
        candidates.push_back(folder + name + L"_" + extension);
    for (const std::wstring& candidate : candidates) {
        FileData file;
        if (ReadWholeFile(candidate, &file)) {
            alphaBytes = std::move(file.bytes);
            alphaSize = file.size;
            alphaPath = candidate;
            return;
        }
    }
}

// Passes the file's data to the engine, either to decode it or to make the texture, as mode says.
// Colour with mask, colour alone and mask alone each need a different call.
bool PineImage::UploadFileData(int mode, bool spliceFlag) {
    if (!picture)
        return false;
    bool result;
    // Null data with the same names and flags as at the decode stands for the picture already
    // held. The bytes must be gone for this branch; otherwise they are uploaded below.
    if (mode == K_LOAD_UPLOAD && heldDecode != HeldDecode::None && !fileBytes && !alphaBytes) {
        // The decode at load kept no bytes: the engine uploads what it decoded then.
        std::string name = NarrowString(heldDecode == HeldDecode::AlphaOnly ? alphaPath : path);
        if (heldDecode == HeldDecode::ColourWithMask) {
            std::string maskName = NarrowString(alphaPath);
            result = picture->loadPictureWithMaskFromMemory(name.c_str(), nullptr, 0, maskName.c_str(), nullptr,
                                                            0, true, spliceFlag, mode, nullptr);
        } else {
            result = picture->loadPictureFromMemory(name.c_str(), nullptr, 0, true,
                                                    heldDecode == HeldDecode::Colour, spliceFlag, mode, nullptr);
        }
        // Cleared only on success, so that after a failed upload the next GetKGraphic can try
        // again.
        if (result)
            heldDecode = HeldDecode::None;
    } else if (fileBytes && !path.empty()) {
        std::string name = NarrowString(path);
        if (alphaBytes && !alphaPath.empty()) {
            std::string maskName = NarrowString(alphaPath);
            result = picture->loadPictureWithMaskFromMemory(name.c_str(), fileBytes.get(), fileSize,
                                                            maskName.c_str(), alphaBytes.get(), alphaSize,
                                                            true, spliceFlag, mode, nullptr);
        } else {
            result = picture->loadPictureFromMemory(name.c_str(), fileBytes.get(), fileSize, true, true,
                                                    spliceFlag, mode, nullptr);
        }
    } else if (alphaBytes && !alphaPath.empty()) {
        std::string maskName = NarrowString(alphaPath);
        result = picture->loadPictureFromMemory(maskName.c_str(), alphaBytes.get(), alphaSize, true, false,
                                                spliceFlag, mode, nullptr);
    } else {
        result = false;
    }
    // A pure decode must keep the bytes: LoadFromFile still looks at them to set heldDecode.
    if (result && mode != K_LOAD_DECODE && purgeAfterUpload)
        PurgeBits();
    return result;
}

// Makes the texture from the pixels in memory. It leaves bitsChanged alone; GetKGraphic clears
// that.
bool PineImage::UploadBits(bool spliceFlag) {
    if (!bits || !picture || width <= 0 || height <= 0)
        return false;
    // The engine takes its own byte order; the converted copy lives only for the upload.
    size_t count = size_t(width) * size_t(height);
    std::unique_ptr<uint32_t[]> engineOrder(new (std::nothrow) uint32_t[count]);
    if (!engineOrder)
        return false;
    for (size_t i = 0; i < count; i++)
        engineOrder[i] = SwapRedBlue(bits[i]);
    if (!picture->makePictureFromArray(engineOrder.get(), width, height, true, true, spliceFlag, nullptr))
        return false;
    uploaded = true;
    if (purgeAfterUpload)
        PurgeBits();
    return true;
}

// Frees what is held in memory but keeps the size and the file paths, from which GetBits can
// decode again. The purge request is used up with it.
void PineImage::PurgeBits() {
    bits.reset();
    fileBytes.reset();
    fileSize = 0;
    alphaBytes.reset();
    alphaSize = 0;
    purgeAfterUpload = false;
}

// --- Pixels ------------------------------------------------------------------------------------

bool PineImage::DecodeToArgb(const std::wstring& name, const FileData* held, FileData* reread,
                             std::unique_ptr<uint32_t[]>* pixels, int* w, int* h) {
    // Decodes the held bytes if there are any, otherwise the file read again into reread. The
    // results are written only on success, so the caller's variables keep their values after a
    // failure.
    if (name.empty())
        return false;
    const FileData* source = held;
    if (!source || !source->bytes) {
        if (!ReadWholeFile(name, reread))
            return false;
        source = reread;
    }
    std::string narrow = NarrowString(name);
    // The format is judged by the file name's extension, not by its contents, so an extension the
    // engine does not know fails here.
    int32_t type = KImage::getTypeByExtension(narrow.c_str());
    KImage image;
    if (type < 0 || !image.decodeImage(type, source->bytes.get(), source->size, narrow.c_str()))
        return false;
    std::unique_ptr<uint32_t[]> out = AllocatePixels(image.getWidth(), image.getHeight(), false);
    if (!out)
        return false;
    size_t count = size_t(image.getWidth()) * size_t(image.getHeight());
    const uint32_t* in = image.getPixels();
    for (size_t i = 0; i < count; i++)
        out[i] = SwapRedBlue(in[i]);
    *pixels = std::move(out);
    *w = image.getWidth();
    *h = image.getHeight();
    return true;
}

// Returns the pixels as 0xAARRGGBB, decoding them when they are not in memory. The image keeps
// ownership, and the pointer is good until the pixels are replaced or purged. Null means there was
// nothing to decode or decoding failed.
uint32_t* PineImage::GetBits() {
    if (!bits) {
        std::unique_ptr<uint32_t[]> colour, alpha;
        int colourW = 0, colourH = 0, alphaW = 0, alphaH = 0;
        // The bytes are lent to the decoder. After success they are freed at the end of this
        // block, since the pixels replace them; after failure they are put back so that they can
        // still be uploaded.
        FileData held{std::move(fileBytes), fileSize};
        FileData scratch;
        bool haveColour = DecodeToArgb(path, &held, &scratch, &colour, &colourW, &colourH);
        if (haveColour) {
            fileSize = 0;
        } else {
            fileBytes = std::move(held.bytes);
        }
        FileData heldAlpha{std::move(alphaBytes), alphaSize};
        FileData alphaScratch;
        bool haveAlpha = DecodeToArgb(alphaPath, &heldAlpha, &alphaScratch, &alpha, &alphaW, &alphaH);
        if (haveAlpha) {
            alphaSize = 0;
        } else {
            alphaBytes = std::move(heldAlpha.bytes);
        }
        if (haveColour && haveAlpha) {
            // Colour and mask are joined pixel by pixel, so their sizes must match. If they
            // differ, no pixels result and the caller gets null.
            if (colourW == alphaW && colourH == alphaH) {
                // A mask pixel 0xFF808080 shifted left by 24 leaves 0x80000000; with the colour
                // 0xFF336699 this gives 0x80336699. The colour file's own alpha is dropped.
                size_t count = size_t(colourW) * size_t(colourH);
                // The alpha file's blue channel becomes the alpha.
                for (size_t i = 0; i < count; i++)
                    colour[i] = (alpha[i] << 24) | (colour[i] & 0x00FFFFFFu);
                bits = std::move(colour);
                width = colourW;
                height = colourH;
            }
        } else if (haveColour) {
            bits = std::move(colour);
            width = colourW;
            height = colourH;
        } else if (haveAlpha) {
            // A mask alone becomes white with varying opacity: 0xFF404040 turns into 0x40FFFFFF.
            size_t count = size_t(alphaW) * size_t(alphaH);
            for (size_t i = 0; i < count; i++)
                alpha[i] = (alpha[i] << 24) | 0x00FFFFFFu;
            bits = std::move(alpha);
            width = alphaW;
            height = alphaH;
        }
        if (bits)
            bitsChanged = true;
    }
    if (!bits)
        return nullptr;
    // The caller may hold or edit these pixels, so a later upload must not free them.
    purgeAfterUpload = false;
    return bits.get();
}

// Copies the pixels, so the caller keeps its buffer. Passing the pointer that GetBits returned
// copies nothing and does not mark a change.
void PineImage::SetBits(const uint32_t* pixels, int w, int h) {
    if (pixels != bits.get() && pixels && w > 0 && h > 0) {
        // A buffer of the same size is reused and pointers to it stay valid; another size replaces
        // it, which ends them.
        if (!bits || w != width || h != height) {
            bits = AllocatePixels(w, h, false);
            width = w;
            height = h;
        }
        if (bits)
            std::memcpy(bits.get(), pixels, size_t(w) * size_t(h) * sizeof(uint32_t));
        bitsChanged = true;
    }
    // The file's bytes no longer describe the picture once the pixels are given from outside.
    fileBytes.reset();
    fileSize = 0;
    alphaBytes.reset();
    alphaSize = 0;
}

// --- Cels and animation ------------------------------------------------------------------------

int PineImage::GetCelWidth() const {
    // Whole pixels only: a width of 100 in 3 columns gives 33, and the last pixel column belongs
    // to no cel.
    return cols > 0 ? width / cols : 0;
}

int PineImage::GetCelHeight() const {
    return rows > 0 ? height / rows : 0;
}

// The index wraps both ways and counts along the rows. With 8 cels in 4 columns, -1 becomes 7,
// which is column 3 of row 1.
Rect PineImage::GetCelRectByIndex(int index) const {
    int count = celCount > 0 ? celCount : 1;
    int i = index % count;
    // The remainder of a negative number is negative or zero in C++, so one count is added to
    // bring it into range.
    if (i < 0)
        i += count;
    int columns = cols > 0 ? cols : 1;
    return GetCelRect(i % columns, i / columns);
}

Rect PineImage::GetCelRect(int column, int row) const {
    int columns = cols > 0 ? cols : 1;
    int rowCount = rows > 0 ? rows : 1;
    // Column 5 of 4 becomes column 1.
    if (column >= columns)
        column %= columns;
    if (row >= rowCount)
        row %= rowCount;
    int w = GetCelWidth(), h = GetCelHeight();
    return Rect(column * w, row * h, w, h);
}

// An image without animation shows cel 0 at any time.
int PineImage::GetAnimCel(int timeMs) const {
    return anim.type != ANIM_NONE ? anim.GetCel(timeMs) : 0;
}

Rect PineImage::GetAnimCelRect(int timeMs) const {
    int c = GetAnimCel(timeMs);
    int columns = cols > 0 ? cols : 1;
    int rowCount = rows > 0 ? rows : 1;
    int row, column;
    // rowMajor says whether cels are numbered along rows or down columns. In a grid of 4 columns
    // and 2 rows, cel 5 is column 1 of row 1 the first way and column 2 of row 1 the second way.
    if (rowMajor) {
        row = c / columns;
        column = c % columns;
    } else {
        row = c % rowCount;
        column = c / rowCount;
    }
    int w = GetCelWidth(), h = GetCelHeight();
    return Rect(column * w, row * h, w, h);
}

// A refused value leaves the old one in place. celCount does not follow rows or columns, so a
// caller that changes the grid sets it as well.
void PineImage::SetNumRows(int value) {
    if (value <= 0) {
        KMiscTools::logMessage("Pine::PineImage::SetNumRows : ERROR : refused %d rows", value);
        return;
    }
    rows = value;
}

void PineImage::SetNumCols(int value) {
    if (value <= 0) {
        KMiscTools::logMessage("Pine::PineImage::SetNumCols : ERROR : refused %d columns", value);
        return;
    }
    cols = value;
}

void PineImage::SetNumCels(int value) {
    if (value <= 0) {
        KMiscTools::logMessage("Pine::PineImage::SetNumCels : ERROR : refused %d cels", value);
        return;
    }
    celCount = value;
}

void PineImage::SetAnimSequence(int sequence) {
    // A sequence that would begin past the last frame falls back to the first. With 12 frames in
    // sequences of 4, sequence 2 begins at 8 and is accepted, while 3 would begin at 12 and
    // becomes 0. The product is taken in 64 bits so that a large number cannot overflow.
    if (int64_t(sequence) * anim.framesPerSequence >= anim.frameCount)
        sequence = 0;
    anim.sequenceIndex = sequence;
}

void PineImage::SetWrapMode(int mode) {
    // Modes other than 0, 1 and 2 are ignored and the current one stays. An accepted mode is
    // stored even when there is no engine picture to pass it to.
    if (mode < 0 || mode > 2)
        return;
    wrapMode = mode;
    if (picture)
        picture->setTextureWrapMode(mode);
}

} // namespace Pine
