#pragma once

#include "framework/graphics/PineImage.h"

#include <string>

class KVideo;

namespace Pine {

// An image whose picture is the current frame of an Ogg Theora video. Whoever shows it updates
// it every frame and draws it like any image; it has no CPU pixels and a single cel.
class PineMovie : public PineImage {
  public:
    PineMovie();
    ~PineMovie() override;

    int GetWidth() const override;
    int GetHeight() const override;
    int GetNumRows() const override { return 1; }
    int GetNumCols() const override { return 1; }
    KGraphic* GetKGraphic() override;
    uint32_t* GetBits() override { return nullptr; }
    void SetBits(const uint32_t* pixels, int width, int height) override;
    void SetPurgeBits(bool purge) override { (void)purge; }
    void BitsChanged() override {}
    void SetNumRows(int rows) override;
    void SetNumCols(int cols) override;

    virtual bool OpenFileNarrow(const std::string& path, bool preload);
    virtual bool OpenFile(const std::wstring& path, bool preload);
    virtual void Update();
    virtual bool IsEnded() const { return ended; }
    virtual void Stop() { ended = true; }
    virtual void Rewind();

    const std::wstring& GetMoviePath() const { return moviePath; }

  private:
    KVideo* video;
    bool ended = false;
    std::wstring moviePath;
};

} // namespace Pine
