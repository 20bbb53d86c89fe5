/*
 * Compares a whole dialog with a stored picture. The dialog is built from the XML resources, put
 * into a fixed state and drawn into the test's GL window; the captured screen is then cut to the
 * dialog, averaged into blocks and checked channel by channel against a PNG. Averaging and a
 * tolerance absorb small differences in rendering, and blocks touched by text controls are
 * skipped. The steps depend on each other: resources before the dialog data, controls before their
 * state, and the capture before the widgets are removed.
 */
#include "engine/image/KImage.h"
#include "framework/app/PineAppBase.h"
#include "framework/controls/NCheckbox.h"
#include "framework/controls/NControl.h"
#include "framework/controls/NEdit.h"
#include "framework/controls/NList.h"
#include "framework/controls/NProgressBar.h"
#include "framework/controls/NSlider.h"
#include "framework/controls/NText.h"
#include "framework/dialogs/IDialog.h"
#include "framework/dialogs/XmlDialogManager.h"
#include "framework/graphics/FontManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/Utils.h"
#include "framework/widgets/WidgetManager.h"
#include "tests/framework/graphics/GLTestWindow.h"

#include <cstdlib>
#include <memory>

namespace {

using namespace Pine;

// The demo dialog holding every kind of control, drawn through OpenGL, shrunk by this factor.
constexpr int kShrink = 4;
// Appended to the source directory for reading as well as writing, so a rewritten reference lands
// where the next run looks for it.
const char* const kReference = "/tests/framework/controls/controls_dialog_reference.png";

// The caches and resources the controls reach, drawing into the test's window.
class DemoApp : public PineAppBase {
  public:
    // The window is borrowed, while the two managers made with new belong to this class. The
    // resources member already exists here, because member initializers run before the
    // constructor's body.
    explicit DemoApp(KWindow* testWindow) {
        window = testWindow;
        imageManager = new ImageManager();
        fontManager = new FontManager();
        resourceManager = resources.get();
    }
    // Clears the inherited pointers before the base destructor runs, so that it finds neither the
    // test's window nor deleted managers. The resource manager goes first, while the font and
    // image managers still exist.
    ~DemoApp() override {
        window = nullptr; // the test's
        resourceManager = nullptr;
        resources.reset();
        delete fontManager;
        delete imageManager;
        fontManager = nullptr;
        imageManager = nullptr;
    }
    std::unique_ptr<ResourceManager> resources = std::make_unique<ResourceManager>();
};

// The least that makes IDialog usable as a parent for the controls. Commands are dropped, so
// setting up the controls' state triggers nothing here.
class DemoDialog : public IDialog {
  public:
    DemoDialog() : IDialog("ControlsTestMenu", false) {}
    Widget* GetThis() override { return this; }
    void OnCommand(NControl*, const std::string&, const std::string&) override {}
};

struct Picture {
    int width = 0;
    int height = 0;
    // Row by row without padding: the block at x, y has index y * width + x.
    std::vector<uint32_t> pixels; // red in the low byte
};

// The region averaged over blocks of kShrink x kShrink pixels.
Picture ShrinkRegion(const std::vector<uint32_t>& screen, const Rect& region) {
    // Integer division drops a remainder at the right and bottom edge: a region 402 wide gives 100
    // blocks and its last 2 columns are not looked at.
    Picture out{region.width / kShrink, region.height / kShrink, {}};
    for (int by = 0; by < out.height; by++)
        for (int bx = 0; bx < out.width; bx++) {
            int sum[3] = {0, 0, 0};
            for (int y = 0; y < kShrink; y++)
                for (int x = 0; x < kShrink; x++) {
                    // The screen is taken as rows of 1024 pixels, the width given to the manager
                    // below, and the region must lie wholly inside it. With region.x = 100, block
                    // 2 and x = 1 this reads column 100 + 8 + 1 = 109.
                    uint32_t p = screen[size_t(region.y + by * kShrink + y) * 1024 +
                                        size_t(region.x + bx * kShrink + x)];
                    for (int c = 0; c < 3; c++)
                        sum[c] += int((p >> (8 * c)) & 0xFF);
                }
            // Alpha is set to full and not averaged; the comparison looks at the three color
            // channels only. Averages round down, so a sum of 1000 over 16 pixels gives 62.
            uint32_t packed = 0xFF000000u;
            for (int c = 0; c < 3; c++)
                packed |= uint32_t(sum[c] / (kShrink * kShrink)) << (8 * c);
            out.pixels.push_back(packed);
        }
    return out;
}

// Returns false and leaves the picture as it was when the file gives no bytes or does not decode
// as PNG.
bool ReadPicture(const std::string& path, Picture* picture) {
    std::string bytes = testsupport::readFile(path);
    KImage image;
    if (bytes.empty() ||
        !image.decodeImage(KImage::kTypePng, reinterpret_cast<const unsigned char*>(bytes.data()),
                           bytes.size()))
        return false;
    picture->width = image.getWidth();
    picture->height = image.getHeight();
    // Copied out because the image, a local, ends with this function.
    picture->pixels.assign(image.getPixels(),
                           image.getPixels() + size_t(picture->width) * size_t(picture->height));
    return true;
}

bool WritePicture(const std::string& path, const Picture& picture) {
    // A heap copy for setPixels to take; nothing in this function frees it afterwards, unlike the
    // encoded data below.
    auto* pixels = new uint32_t[picture.pixels.size()];
    std::copy(picture.pixels.begin(), picture.pixels.end(), pixels);
    KImage image;
    image.setPixels(picture.width, picture.height, true, pixels);
    unsigned char* data = nullptr;
    size_t size = 0;
    if (!image.encodeImage(KImage::kTypePng, &data, &size))
        return false;
    // The size is passed along because PNG data contains zero bytes, at which a plain C string
    // would end.
    testsupport::writeFile(path, std::string(reinterpret_cast<char*>(data), size));
    delete[] data;
    return true;
}

class ControlsDialogGL : public IsolatedGLWindow {};

// Set KELVARA_WRITE_REFERENCE=1 to write the reference picture anew after a deliberate change.
TEST_F(ControlsDialogGL, TheDemoDialogDrawsEveryControlLikeItsReference) {
    // A failed ASSERT or a return inside leaves just this lambda, so checks that must stop the
    // test belong in here, and nothing should follow the call that relies on them.
    Isolated([&] {
        DemoApp app(window.get());
        ASSERT_TRUE(app.LoadStringTable());
        ASSERT_TRUE(app.resources->ParseResourcesFile(L"res/xml/resources.xml"));
        ASSERT_TRUE(app.resources->LoadGroup(L"INIT")) << NarrowString(app.resources->GetErrorText());
        XmlDialogManager dialogs(&app, "res/xml/dialogs.xml");
        ptr::CountedPointer<XmlDialogData> data = dialogs.GetDialog("ControlsTestMenu");
        ASSERT_TRUE(data);

        DemoDialog dialog;
        int x = 0, y = 0, w = 0, h = 0;
        // Position and size come from the dialog's XML style, so a change there also changes the
        // size of the picture and calls for a new reference.
        data->GetStyle()->CalcRect(nullptr, nullptr, x, y, w, h);
        dialog.Resize(x, y, w, h);
        NControl controls;
        controls.CreateChildControls(data->GetControls(), &dialog);

        WidgetManager manager(&app);
        manager.Resize(Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768));
        manager.AddWidget(&dialog);
        for (const NControl::ControlPtr& control : controls.controls)
            manager.AddWidget(NControl::AsWidget(control.get()));

        // A state that shows every part: a checked box, a value, a selection, a highlight, progress.
        dynamic_cast<NCheckbox*>(controls.FindControl("idCheckA").get())->SetChecked(true, false);
        dynamic_cast<NSlider*>(controls.FindControl("idSlider").get())->SetValue(0.5);
        auto* edit = dynamic_cast<NEdit*>(controls.FindControl("idEdit").get());
        edit->SetText(L"Kelvara", true);
        // Moves the selection's fixed end away from the start, so that the picture holds
        // unselected text as well as selected text.
        edit->hilitePos = 3;
        // An edit shows its caret and inverted selection only while it has the focus.
        manager.SetFocus(edit);
        auto* list = dynamic_cast<NList*>(controls.FindControl("idList").get());
        for (const wchar_t* line : {L"Anna", L"Bert", L"Carl", L"Dora"})
            list->AddLine(line, false);
        list->SetSelect(1);
        // Aims two item heights below the first line, so the highlight falls on another line than
        // the selection and both can be seen. With an itemHeight of 16 the mouse is at list->y +
        // 38.
        manager.MouseMove(list->x + 20, list->y + 4 + list->itemHeight * 2 + 2);
        auto* bar = dynamic_cast<NProgressBar*>(controls.FindControl("idProgressBar").get());
        bar->GetLabel()->SetText(L"50%");
        bar->SetProgress(0.5f);

        {
            // The inner block ends the Graphics object before the window is captured.
            Graphics g(nullptr);
            manager.DrawScreen(&g);
            Graphics::EndRenderTarget();
        }
        Picture shrunk = ShrinkRegion(Capture(), Rect(dialog.x, dialog.y, dialog.width, dialog.height));
        // Text controls have their own tests; their blocks are left out here.
        std::vector<Rect> texts;
        // Controls are placed in screen coordinates; subtracting the dialog's position matches
        // them to the cut-out region.
        for (const NControl::ControlPtr& control : controls.controls)
            if (auto* text = dynamic_cast<NText*>(control.get()))
                texts.push_back(Rect(text->x - dialog.x, text->y - dialog.y, text->width, text->height));
        // The label is reached through the bar, so it is added by hand.
        NText* label = bar->GetLabel();
        texts.push_back(Rect(label->x - dialog.x, label->y - dialog.y, label->width, label->height));
        // A block is skipped as soon as it shares one pixel with a text. For a text at x = 10 with
        // width 20, blocks 2 (pixels 8 to 11) to 7 (28 to 31) are skipped, while 1 and 8 are
        // compared.
        auto inText = [&](int blockX, int blockY) {
            for (const Rect& r : texts)
                if (blockX * kShrink + kShrink > r.x && blockX * kShrink < r.x + r.width &&
                    blockY * kShrink + kShrink > r.y && blockY * kShrink < r.y + r.height)
                    return true;
            return false;
        };
        // Done before the checks that can leave early, so the manager holds no widgets on any way
        // out from here. The text rectangles are copies and stay valid.
        manager.RemoveAllWidgets(false, true);

        const std::string referencePath = testsupport::sourceDir() + kReference;
        // Any value of the variable counts, even "0"; the run then writes the picture and compares
        // nothing.
        if (std::getenv("KELVARA_WRITE_REFERENCE")) {
            ASSERT_TRUE(WritePicture(referencePath, shrunk));
            return;
        }
        Picture reference;
        ASSERT_TRUE(ReadPicture(referencePath, &reference)) << referencePath;
        // Equal sizes are required before the loop, because one index is used for both pictures.
        ASSERT_EQ(reference.width, shrunk.width);
        ASSERT_EQ(reference.height, shrunk.height);
        int failures = 0;
        int compared = 0;
        for (size_t i = 0; i < shrunk.pixels.size(); i++) {
            if (inText(int(i % size_t(shrunk.width)), int(i / size_t(shrunk.width))))
                continue;
            compared++;
            for (int c = 0; c < 3; c++) {
                int diff = std::abs(int((shrunk.pixels[i] >> (8 * c)) & 0xFF) -
                                    int((reference.pixels[i] >> (8 * c)) & 0xFF));
                // Up to 8 steps of 255 pass: 120 against 128 is accepted, 129 is not. The counter
                // moves only on a real difference, and reports stop after ten so that a wholly
                // different picture does not flood the output.
                if (diff > 8 && failures++ < 10)
                    ADD_FAILURE() << "block " << i % size_t(shrunk.width) << "," << i / size_t(shrunk.width)
                                  << " channel " << c << " differs by " << diff;
            }
        }
        // Keeps the test from passing on next to nothing: more than half of the blocks must have
        // been compared, even if the texts grow.
        EXPECT_GT(compared, shrunk.width * shrunk.height / 2);
    });
}

} // namespace
