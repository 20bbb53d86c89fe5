#include "framework/graphics/ImageManager.h"

#include "engine/graphics/KGraphic.h"
#include "engine/resource/KResource.h"
#include "framework/util/Utils.h"
#include "tests/framework/graphics/FakePicture.h"
#include "tests/framework/graphics/GLTestWindow.h"

#include <thread>

namespace {

using Pine::PineImage;
using Pine::SharedItemRef;

class ImageGL : public IsolatedGLWindow {};

TEST_F(ImageGL, FileImagesDecodeOnTheLoaderAndUploadAtFirstDraw) {
    Isolated([&] {
        KResource::setUserFolder(temp.path().c_str());
        // 8 x 8: red on the left half, blue on the right.
        std::vector<uint32_t> argb(64);
        for (int i = 0; i < 64; i++)
            argb[size_t(i)] = (i % 8) < 4 ? 0xFFFF0000u : 0xFF0000FFu;
        ASSERT_TRUE(fwtest::WriteImageFile(temp.file("tile.png"), 8, 8, argb));

        Pine::ImageManager cache;
        SharedItemRef<PineImage> handle;
        std::thread loader(
            [&] { handle = cache.GetImage(WidenString(temp.file("tile")), L"", false, nullptr, true); });
        loader.join();
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->GetWidth(), 8);
        EXPECT_FALSE(handle->IsUploaded());

        KGraphic* picture = handle->GetKGraphic();
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(handle->IsUploaded());
        EXPECT_FALSE(handle->HasFileData());
        picture->setTextureFiltering(false);
        picture->blitRect(0, 0, 8, 8, 100, 100);

        // Pixels made by the program keep their colours through the engine's byte order.
        PineImage built;
        built.Create(4, 4);
        std::vector<uint32_t> green(16, 0xFF00FF00u);
        green[0] = 0xFFFFFF00u; // yellow in the top-left corner
        built.SetBits(green.data(), 4, 4);
        KGraphic* builtPicture = built.GetKGraphic();
        ASSERT_NE(builtPicture, nullptr);
        EXPECT_FALSE(built.HasBits());
        builtPicture->blitRect(0, 0, 4, 4, 200, 100);

        std::vector<uint32_t> screen = Capture();
        EXPECT_EQ(At(screen, 101, 101), 0x0000FFu); // red, red kept in the low byte
        EXPECT_EQ(At(screen, 106, 106), 0xFF0000u); // blue
        EXPECT_EQ(At(screen, 200, 100), 0x00FFFFu); // yellow
        EXPECT_EQ(At(screen, 202, 102), 0x00FF00u);
        EXPECT_EQ(At(screen, 300, 300), 0x000000u);

        // A pixel tool after the upload takes the pixels back from the file and sends them again.
        SharedItemRef<PineImage> rotated =
            cache.GetImage(WidenString(temp.file("tile.png")), L"rot180", false, nullptr, true);
        ASSERT_TRUE(rotated);
        rotated->GetKGraphic();
        ASSERT_TRUE(Pine::ImageManager::CreateRotatedImage(rotated.GetObject(), 180));
        window->flipBackBuffer(false);
        rotated->GetKGraphic()->setTextureFiltering(false);
        rotated->GetKGraphic()->blitRect(0, 0, 8, 8, 100, 100);
        screen = Capture();
        EXPECT_EQ(At(screen, 101, 101), 0xFF0000u);
        EXPECT_EQ(At(screen, 106, 106), 0x0000FFu);
    });
}

} // namespace
