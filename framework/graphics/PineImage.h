#pragma once

#include "framework/widgets/Rect.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KGraphic;

namespace Pine {

enum AnimType : int32_t {
    ANIM_NONE = 0,
    ANIM_ONCE = 1,
    ANIM_PINGPONG = 2,
    ANIM_LOOP = 3,
    ANIM_MANUAL = 4,
    ANIM_SEQUENCE = 5,
};

// How the cels of an image play as frames over time.
struct AnimInfo {
    int32_t type = ANIM_NONE;
    int32_t frameDelay = 1;
    int32_t frameCount = 1;
    std::vector<int32_t> perFrameDelays;
    std::vector<int32_t> frameMap;
    int32_t totalDuration = 0;
    // Manual and sequence animations: frames in one sequence, 0 for all.
    int32_t framesPerSequence = 0;
    int32_t sequenceIndex = 0;

    // Completes a record whose type, frame delay, per-frame delays and frame map are filled in.
    void Setup(int32_t frames, int32_t beginDelay, int32_t endDelay);
    // The cel shown at a time in milliseconds.
    int32_t GetCel(int32_t timeMs) const;
};

// The framework's picture: a size, optional CPU pixels (0xAARRGGBB, rows from the top), the
// bytes of the file it came from, a cel grid, an animation and one engine picture. A file is
// decoded when it is loaded (possibly on the loading thread); the texture is made at the first
// request for the engine picture, on the main thread, and the CPU copies may then be dropped.
class PineImage {
  public:
    PineImage();
    explicit PineImage(bool splice);
    virtual ~PineImage();
    PineImage(const PineImage&) = delete;
    PineImage& operator=(const PineImage&) = delete;

    virtual void Create(int width, int height);
    virtual bool CreateEmpty(int width, int height);
    virtual void Clear();
    virtual PineImage* CreateCopy(bool splice);
    virtual PineImage* CreateDoubleHeightCopy();
    virtual int GetWidth() const { return width; }
    virtual int GetHeight() const { return height; }
    virtual int GetNumRows() const { return rows; }
    virtual int GetNumCols() const { return cols; }
    virtual int GetNumCels() const { return celCount; }
    virtual bool NeedsReload();
    virtual KGraphic* GetKGraphic();
    virtual bool LoadFromFileNarrow(const std::string& path, bool loadAlpha, bool splice);
    virtual bool LoadFromFile(const std::wstring& path, bool loadAlpha, bool splice);
    virtual int GetCelWidth() const;
    virtual int GetCelHeight() const;
    virtual Rect GetCelRectByIndex(int index) const;
    virtual Rect GetCelRect(int column, int row) const;
    virtual int GetAnimCel(int timeMs) const;
    virtual Rect GetAnimCelRect(int timeMs) const;
    virtual uint32_t* GetBits();
    virtual void SetBits(const uint32_t* pixels, int width, int height);
    virtual void SetPurgeBits(bool purge) { purgeAfterUpload = purge; }
    virtual void BitsChanged() { bitsChanged = true; }
    virtual void SetWrapMode(int mode);
    virtual int GetWrapMode() const { return wrapMode; }
    virtual bool GetBlendFlag() const { return blend; }
    virtual void SetBlendFlag(bool on) { blend = on; }
    // Rows, columns and cels come from data: zero or negative values are refused with an error.
    virtual void SetNumRows(int rows);
    virtual void SetNumCols(int cols);
    virtual void SetNumCels(int cels);
    virtual void SetAnimInfo(const AnimInfo& info) { anim = info; }
    virtual AnimInfo GetAnimInfo() const { return anim; }
    virtual void SetAnimSequence(int sequence);
    virtual bool UploadFileData(int mode, bool splice);
    virtual bool UploadBits(bool splice);
    virtual void LoadAlphaFromFileNarrow(const std::string& path);
    virtual void LoadAlphaFromFile(const std::wstring& path);
    virtual void PurgeBits();

    bool GetSplice() const { return splice; }
    bool GetRowMajor() const { return rowMajor; }
    void SetRowMajor(bool on) { rowMajor = on; }
    const std::wstring& GetPath() const { return path; }
    const std::wstring& GetAlphaPath() const { return alphaPath; }
    bool HasFileData() const { return fileBytes != nullptr; }
    bool HasAlphaData() const { return alphaBytes != nullptr; }
    bool HasBits() const { return bits != nullptr; }
    bool IsUploaded() const { return uploaded; }
    bool GetPurgeBits() const { return purgeAfterUpload; }

    // A buffer of width x height pixels, or none when the size is not positive or its byte
    // count does not fit in 32 bits (logged as an allocation failure).
    static std::unique_ptr<uint32_t[]> AllocatePixels(int width, int height, bool zeroed);
    // The file-name extensions tried, in order, after the bare path.
    static const std::vector<std::wstring>& SearchExtensions();
    // True once after a first draw uploaded what a load had decoded and let those pixels go.
    static bool TakeDecodeReleased();

  protected:
    // Takes over a picture made elsewhere (tests supply one that records its calls).
    PineImage(bool splice, KGraphic* picture);

  private:
    struct FileData {
        std::unique_ptr<unsigned char[]> bytes;
        uint32_t size = 0;
    };
    static bool ReadWholeFile(const std::wstring& path, FileData* out);
    static bool DecodeToArgb(const std::wstring& path, const FileData* data, FileData* consumed,
                             std::unique_ptr<uint32_t[]>* pixels, int* width, int* height);

    bool splice = true;
    uint32_t screenModeGeneration = 0;
    static std::atomic<bool> decodeReleased;
    std::wstring path;
    std::wstring alphaPath;
    int32_t width = 0, height = 0;
    int32_t rows = 1, cols = 1;
    bool rowMajor = true;
    int32_t celCount = 1;
    AnimInfo anim;
    bool decodedFromFile = false;
    // What the engine picture decoded at load once the file bytes were let go: the colour file,
    // the colour file with its alpha companion as mask, or the alpha file alone.
    enum class HeldDecode : uint8_t { None, Colour, ColourWithMask, AlphaOnly };
    HeldDecode heldDecode = HeldDecode::None;
    bool uploaded = false;
    std::unique_ptr<unsigned char[]> fileBytes;
    uint32_t fileSize = 0;
    std::unique_ptr<unsigned char[]> alphaBytes;
    uint32_t alphaSize = 0;
    bool blend = false;
    std::unique_ptr<uint32_t[]> bits;
    bool bitsChanged = false;
    bool purgeAfterUpload = true;
    KGraphic* picture = nullptr;
    int32_t wrapMode = 0;
};

} // namespace Pine
