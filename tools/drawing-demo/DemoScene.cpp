/*
 * Paints a fixed set of small pictures from formulas, loads two fonts, and draws them in six
 * sections that lay out one frame with known contents. MakeImage turns a per-pixel function into
 * an image; DemoAssets holds the results and must exist before DrawScene is called. Each section
 * restores the drawing state it changes, so the sections do not affect one another. Shrink,
 * ReadPng and WritePng work without the drawing context: they read a saved frame, average it down
 * and write the small version.
 */
#include "tools/drawing-demo/DemoScene.h"

#include "engine/image/KImage.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace drawdemo {

using Pine::Color;
using Pine::Graphics;
using Pine::Point;
using Pine::Rect;

// Calls pixel once for each position, row by row, and stores the result at y * width + x: in a 64
// wide image, (3, 2) lands at index 131.
std::unique_ptr<Pine::PineImage> MakeImage(int width, int height,
                                           const std::function<uint32_t(int, int)>& pixel) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            pixels[size_t(y) * size_t(width) + size_t(x)] = pixel(x, y);
    auto image = std::make_unique<Pine::PineImage>(false);
    image->SetBits(pixels.data(), width, height);
    image->GetKGraphic();
    return image;
}

// The match is exact, so "Icon" goes to the base class like other ids. DemoAssets owns the
// picture, so a reference given out here must not be used after the assets are gone.
Pine::SharedItemRef<Pine::PineImage> IconResources::GetImageThrow(const std::wstring& id) {
    if (id == L"icon")
        return Pine::SharedItemRef<Pine::PineImage>(icon, false);
    return Pine::ResourceManager::GetImageThrow(id);
}

// Members are initialised in the order the struct declares them. resources must stay declared
// after icon, because it takes icon.get() and would otherwise read a pointer not yet set.
DemoAssets::DemoAssets()
    : ramp(MakeImage(64, 64,
                     [](int x, int y) {
                         // Red grows with x and green with y, 4 a pixel, up to 252. Blue switches
                         // between 20 and 220 in 8 pixel squares: (8, 0) gives (1 + 0) % 2 = 1, so
                         // 220.
                         return 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 |
                                uint32_t(((x / 8 + y / 8) % 2) * 200 + 20);
                     })),
      translucent(MakeImage(64, 64, [](int x, int) { return uint32_t(255 - x * 4) << 24 | 0xFFFFFFu; })),
      halves(MakeImage(40, 20, [](int x, int) { return x < 20 ? 0xFFFF0000u : 0xFF00FF00u; })),
      cels(MakeImage(64, 16,
                     [](int x, int) {
                         const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
                         return colours[x / 16];
                     })),
      frame(MakeImage(30, 30,
                      [](int x, int y) {
                          bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
                          if (edgeX && edgeY)
                              return 0xFFFF0000u;
                          return edgeX || edgeY ? 0xFF00FF00u : 0xFF0000FFu;
                      })),
      icon(MakeImage(
          12, 12,
          [](int x, int y) { return std::abs(x - 6) + std::abs(y - 6) <= 6 ? 0xFFFF00FFu : 0x00000000u; })),
      font(std::make_unique<Pine::PineFont>(L"res/fonts/DejaVuSans.ttf")),
      bitmapFont(std::make_unique<Pine::PineFont>(L"res/fonts/kelvara_bitmap.xml")), resources(icon.get()) {
    cels->SetNumCols(4);
    cels->SetNumCels(4);
    Pine::AnimInfo anim;
    anim.type = Pine::ANIM_LOOP;
    anim.frameDelay = 100;
    anim.Setup(4, 0, 0);
    cels->SetAnimInfo(anim);
    font->SetSize(20);
}

namespace {

void Label(Graphics& g, DemoAssets& a, const wchar_t* text, int x, int y) {
    g.PushState();
    g.SetFont(a.font.get());
    g.SetColor(Color(200, 200, 200, 255));
    g.DrawString(text, x, y);
    g.PopState();
}

void ImageBlits(Graphics& g, DemoAssets& a) {
    Label(g, a, L"blits", 10, 4);
    g.DrawImage(a.ramp.get(), 10, 30);
    g.PushState();
    g.SetColorizeImages(true);
    g.SetColor(Color(255, 128, 0, 255));
    g.DrawImage(a.ramp.get(), 84, 30);
    g.SetColor(Color(255, 255, 255, 128));
    g.DrawImage(a.ramp.get(), 158, 30);
    g.PopState();
    g.PushState();
    g.SetColor(Color(100, 100, 100, 255));
    g.FillRect(232, 30, 64, 64);
    g.SetDrawMode(0);
    g.DrawImage(a.ramp.get(), 232, 30);
    g.PopState();
    g.PushState();
    g.SetColor(Color(200, 0, 0, 255));
    g.FillRect(306, 30, 64, 64);
    // Alpha falls by 4 a pixel, from 255 at x = 0 to 3 at x = 63, so more of the red square shows
    // towards the right.
    g.DrawImage(a.translucent.get(), 306, 30);
    g.PopState();
    g.DrawImageStretched(a.ramp.get(), 380, 30, 128, 64);
    g.DrawImageMirror(a.halves.get(), 518, 30, true);
    g.DrawImageSrc(a.ramp.get(), 518, 60, Rect(16, 16, 32, 32));
}

void CelsAndTransforms(Graphics& g, DemoAssets& a) {
    Label(g, a, L"cels and transforms", 10, 104);
    for (int i = 0; i < 4; i++)
        g.DrawImageCel(a.cels.get(), 10 + 24 * i, 130, i);
    // Times 250, 350, 450 and 550 lie one frameDelay apart. Four frames of 100 span 400, so the
    // last two fall past the first round and need the loop.
    for (int i = 0; i < 4; i++)
        g.DrawImageAnim(a.cels.get(), 10 + 24 * i, 154, 100 * i + 250);
    g.DrawImageCelStretched(a.cels.get(), Rect(110, 130, 40, 40), 2);
    g.DrawImageRotated(a.halves.get(), 220, 170, 180);
    g.DrawImageRotatedCenter(a.halves.get(), 240, 140, 90, 0, 0);
    g.DrawImageRotatedCenter(a.halves.get(), 300, 140, 30, 0, 0);
    Pine::Transform scale;
    scale.Scale(2, 1.5f);
    g.DrawImageTransform(a.halves.get(), scale, 400, 155);
    Pine::Transform turn;
    turn.RotateDeg(-45);
    g.DrawImageCelTransform(a.cels.get(), turn, 480, 155, 100);
    g.DrawImageSkewed(a.ramp.get(), 520, 120, 16, 32);
}

void ClippingAndState(Graphics& g, DemoAssets& a) {
    Label(g, a, L"clip and state", 10, 204);
    g.PushState();
    g.ClipRect(10, 230, 100, 60);
    g.SetColor(Color(40, 80, 160, 255));
    g.FillRect(0, 200, 400, 200);
    g.DrawImage(a.ramp.get(), 70, 250);
    g.PopState();
    g.PushState();
    g.Translate(130, 230);
    g.ClipRect(0, 0, 60, 60);
    g.PushState();
    // This clip reaches past the outer one, to 130 against 60. If nested clips intersect, the
    // yellow fill leaves only the square from 30 to 60.
    g.ClipRect(30, 30, 100, 100);
    g.SetColor(Color(250, 250, 0, 255));
    g.FillRect(0, 0, 100, 100);
    g.PopState();
    // The outline's top left corner lies outside the inner clip, so it appears only if the pop
    // brought the outer clip back.
    g.SetColor(Color(0, 160, 160, 255));
    g.DrawRect(0, 0, 40, 40);
    g.PopState();
}

void Boxes(Graphics& g, DemoAssets& a) {
    Label(g, a, L"nine-part boxes", 220, 204);
    g.DrawImageBox(Rect(220, 230, 120, 60), a.frame.get());
    g.DrawImageBox(Rect(350, 230, 40, 40), a.frame.get());
    g.DrawImageBox(Rect(400, 230, 200, 30), a.frame.get());
}

void Texts(Graphics& g, DemoAssets& a) {
    g.PushState();
    g.SetFont(a.font.get());
    g.SetColor(Color(255, 255, 255, 255));
    g.DrawColorCodedString(L"^FF4040^red ^40FF40^green ^4040FF^blue ^oldclr^white", 10, 310);
    g.SetColor(Color(255, 255, 255, 255));
    // The name between the bars is looked up as an image id, so IconResources must be the
    // application's resource manager by the time this is drawn.
    g.DrawStringWithImages(L"icon |icon| inside", 10, 340);
    g.SetColor(Color(80, 80, 80, 255));
    g.FillRect(300, 310, 300, 90);
    g.SetColor(Color(255, 255, 255, 255));
    g.DrawStringJustified(L"left", 300, 310, 300, -1);
    g.DrawStringJustified(L"centre", 300, 340, 300, 0);
    g.DrawStringJustified(L"right", 300, 370, 300, 1);
    g.SetColor(Color(60, 60, 90, 255));
    g.FillRect(620, 310, 200, 150);
    g.SetColor(Color(255, 255, 200, 255));
    g.SetColorCodesEnabled(true);
    g.DrawStringWordWrapped(Rect(620, 310, 200, 0),
                            L"Word wrap keeps whole words together, ^FF8080^colours^oldclr^ and |icon| too.");
    g.SetFont(a.bitmapFont.get());
    g.DrawStringBoxed(L"boxed text cut", 850, 310);
    g.SetFont(a.font.get());
    g.DrawStringMultiline(L"engine layout\nin two lines", 850, 340, 170, -1, 0);
    g.PopState();
}

void Shapes(Graphics& g, DemoAssets& a) {
    Label(g, a, L"shapes", 10, 470);
    g.PushState();
    g.SetColor(Color(255, 255, 255, 255));
    for (int i = 0; i < 8; i++)
        g.DrawLine(10, 500 + i * 8, 200, 500 + i * 20);
    g.SetColor(Color(255, 160, 0, 255));
    g.DrawRect(220, 500, 80, 60);
    g.FillRect(230, 510, 60, 40);
    g.SetColor(Color(255, 0, 0, 128));
    g.FillRect(260, 530, 60, 40);
    g.ClearRect(240, 520, 10, 10);
    g.SetColor(Color(0, 200, 255, 255));
    const Point triangle[] = {{340, 500}, {440, 520}, {360, 600}};
    g.PolyFill(triangle, 3);
    g.SetColor(Color(255, 255, 0, 255));
    Point star[5];
    for (int i = 0; i < 5; i++) {
        // Each step turns 144 degrees, so the outline crosses itself and the look of the centre
        // depends on how PolyFill treats such shapes. Point 0 is (520, 500); point 1, at 54
        // degrees, is (555, 608) after truncation.
        double angle = -M_PI / 2 + i * 4 * M_PI / 5;
        star[i] = {int(520 + 60 * std::cos(angle)), int(560 + 60 * std::sin(angle))};
    }
    g.PolyFill(star, 5);
    g.SetColorizeImages(true);
    g.SetColor(Color(255, 255, 255, 255));
    Pine::PineTriVertex tris[3] = {
        {620, 500, 0, 0, 0xFFFFFFFFu}, {760, 520, 1, 0, 0xFF00FF00u}, {650, 620, 0, 1, 0xFF0000FFu}};
    // The count is in triangles, while PolyFill above takes the number of points.
    g.DrawTrianglesTex(a.ramp.get(), tris, 1);
    g.PopState();
}

} // namespace

void DrawScene(Graphics& g, DemoAssets& assets) {
    ImageBlits(g, assets);
    CelsAndTransforms(g, assets);
    ClippingAndState(g, assets);
    Boxes(g, assets);
    Texts(g, assets);
    Shapes(g, assets);
}

// Rows and columns left over when block does not divide the size are dropped. block must be above
// 0, since it is a divisor.
Picture Shrink(const Picture& picture, int block) {
    Picture small;
    small.width = picture.width / block;
    small.height = picture.height / block;
    small.pixels.resize(size_t(small.width) * size_t(small.height));
    for (int by = 0; by < small.height; by++)
        for (int bx = 0; bx < small.width; bx++) {
            uint32_t sum[3] = {0, 0, 0};
            for (int y = by * block; y < (by + 1) * block; y++)
                for (int x = bx * block; x < (bx + 1) * block; x++) {
                    uint32_t p = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
                    for (int c = 0; c < 3; c++)
                        sum[c] += (p >> (8 * c)) & 0xFF;
                }
            // Adding half the count rounds to nearest: for block 2, a sum of 10 gives (10 + 2) / 4
            // = 3. The mean cannot exceed 255, so no channel spills into the next. Source alpha is
            // ignored.
            uint32_t count = uint32_t(block * block), mean = 0xFF000000u;
            for (int c = 0; c < 3; c++)
                mean |= ((sum[c] + count / 2) / count) << (8 * c);
            small.pixels[size_t(by) * size_t(small.width) + size_t(bx)] = mean;
        }
    return small;
}

bool ReadPng(const std::string& path, Picture* picture) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened yields no bytes, so the empty test below covers it too. picture
    // keeps its old contents unless decoding succeeds.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    KImage image;
    if (bytes.empty() ||
        !image.decodeImage(KImage::kTypePng, reinterpret_cast<const unsigned char*>(bytes.data()),
                           bytes.size()))
        return false;
    picture->width = image.getWidth();
    picture->height = image.getHeight();
    picture->pixels.assign(image.getPixels(),
                           image.getPixels() + size_t(picture->width) * size_t(picture->height));
    return true;
}

bool WritePng(const std::string& path, const Picture& picture) {
    KImage image;
    auto* pixels = new uint32_t[picture.pixels.size()];
    std::copy(picture.pixels.begin(), picture.pixels.end(), pixels);
    image.setPixels(picture.width, picture.height, false, pixels);
    unsigned char* png = nullptr;
    size_t size = 0;
    if (!image.encodeImage(KImage::kTypePng, &png, &size))
        return false;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png), std::streamsize(size));
    delete[] png;
    // A failed open or write leaves the stream in a failed state, so this one test after flushing
    // reports either.
    return bool(file.flush());
}

} // namespace drawdemo
