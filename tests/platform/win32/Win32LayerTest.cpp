// The Win32 forms of the window, OpenGL, single-instance and sound layers, under the real system.
#ifdef _WIN32

#include "platform/audio/AudioOutput.h"
#include "platform/audio/SoundDevice.h"
#include "platform/gl/GlContext.h"
#include "platform/window/Messages.h"
#include "platform/window/SingleInstance.h"
#include "platform/window/Window.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <GL/gl.h>

#include <cstring>
#include <vector>

namespace {

// Drives the platform layer against the real system and checks what comes back. The window tests
// share a fixture whose procedure appends each message to one record, with the pointer position
// read at that moment; a test posts raw messages to the system's window, pumps them through the
// layer, then searches the record. The record must be emptied before the window is made, since
// creation can already call the procedure. The instance test compares claims from two processes,
// and the sound test fills a buffer, plays it and polls until it stops.
struct Seen {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    int pointerX;
    int pointerY;
};
std::vector<Seen> g_seen;

intptr_t recordingProcedure(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Starts at a place no click here uses, so a position that was never filled in cannot match
    // the 12, 34 a test expects.
    int x = -1, y = -1;
    platform::getPointerPosition(window, x, y);
    g_seen.push_back({message, wParam, lParam, x, y});
    // The default handling must still run: it is what turns a close into the window's destruction,
    // which the closing test waits for.
    return platform::defaultWindowProcedure(window, message, wParam, lParam);
}

class Win32Window : public ::testing::Test {
  protected:
    void SetUp() override {
        g_seen.clear();
        platform::WindowParams params;
        params.title = "Kelvara \xc3\xa9preuve";
        params.clientWidth = 320;
        params.clientHeight = 200;
        params.procedure = recordingProcedure;
        window = platform::createWindow(params);
        // A fatal failure in SetUp keeps the test body from running, so the tests use both handles
        // without checking them.
        ASSERT_NE(window, nullptr);
        hwnd = static_cast<HWND>(platform::getSystemWindow(window));
        ASSERT_NE(hwnd, nullptr);
    }
    void TearDown() override {
        // The closing test has already destroyed its window by the time it gets here.
        if (platform::isWindow(window))
            platform::destroyWindow(window);
    }
    // Everything queued now, through the layer's pump, to the procedure.
    void pumpAll(const std::vector<platform::Accelerator>& accelerators = {}) {
        platform::Message message;
        // One empty queue is not taken as the end: twenty turns with 5 ms between them give
        // messages that arrive late about 100 ms to show up.
        for (int turn = 0; turn < 20; ++turn) {
            while (platform::peekMessage(message, nullptr, true)) {
                // A key the table takes must not be dispatched as well, or the procedure would see
                // both the command and the key.
                if (platform::translateAccelerator(window, accelerators, message))
                    continue;
                platform::translateMessage(message);
                platform::dispatchMessage(message);
            }
            Sleep(5);
        }
    }
    // Compares only the message and its wParam; lParam, order and repeats play no part.
    bool saw(uint32_t message, uintptr_t wParam) const {
        for (const Seen& seen : g_seen)
            if (seen.message == message && seen.wParam == wParam)
                return true;
        return false;
    }
    platform::WindowHandle window = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(Win32Window, TheClientAreaHasTheSizeAskedFor) {
    int width = 0, height = 0;
    platform::getWindowClientSize(window, width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    wchar_t title[64] = {};
    GetWindowTextW(hwnd, title, 64);
    EXPECT_STREQ(title, L"Kelvara \u00e9preuve");
}

TEST_F(Win32Window, PostedKeysAndClicksReachTheProcedureAsTheSystemMadeThem) {
    // In lParam the low word is the repeat count, 1, and bits 16 to 23 hold the scan code, 0x1E.
    PostMessageW(hwnd, WM_KEYDOWN, 'A', 0x001E0001);
    PostMessageW(hwnd, WM_CHAR, 'a', 0x001E0001);
    // x goes in the low word and y in the high one: 34 * 65536 + 12 = 2228236.
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 34));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(12, 34));
    PostMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(12, 34));
    pumpAll();
    EXPECT_TRUE(saw(platform::kWmKeyDown, 'A'));
    EXPECT_TRUE(saw(platform::kWmChar, 'a'));
    EXPECT_TRUE(saw(platform::kWmLButtonDown, MK_LBUTTON));
    EXPECT_TRUE(saw(platform::kWmLButtonUp, 0));
    EXPECT_TRUE(saw(platform::kWmLButtonDblClk, MK_LBUTTON));
    // The pointer's position while the click is handled is the click's own (the system's later
    // moves of the real pointer follow it).
    for (const Seen& seen : g_seen) {
        if (seen.message == platform::kWmLButtonDown) {
            EXPECT_EQ(seen.pointerX, 12);
            EXPECT_EQ(seen.pointerY, 34);
        }
    }
}

TEST_F(Win32Window, AltEnterBecomesTheAcceleratorsCommand) {
    const std::vector<platform::Accelerator> table = {{VK_RETURN, true, 40001}};
    PostMessageW(hwnd, WM_SYSKEYDOWN, VK_RETURN, 0x201C0001); // Alt held: bit 29
    PostMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 0x001C0001);    // without Alt: an ordinary key
    pumpAll(table);
    // The high word 1 is how Windows marks a command that came from an accelerator; 40001 in the
    // low word makes 0x19C41.
    EXPECT_TRUE(saw(platform::kWmCommand, platform::makeWParam(40001, 1)));
    EXPECT_TRUE(saw(platform::kWmKeyDown, VK_RETURN));
    EXPECT_FALSE(saw(platform::kWmSysKeyDown, VK_RETURN)) << "the accelerator takes the key";
}

TEST_F(Win32Window, ClosingQueuesTheCloseForTheProcedure) {
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    pumpAll();
    EXPECT_TRUE(saw(platform::kWmClose, 0));
    EXPECT_TRUE(saw(platform::kWmDestroy, 0));
    EXPECT_FALSE(platform::isWindow(window));
}

TEST_F(Win32Window, ClipboardTextGoesRoundTheSystem) {
    // The literal is split before the e because a hex escape takes every hex digit that follows:
    // unsplit, it would read as \x9fe.
    ASSERT_TRUE(platform::setClipboardText("gr\xc3\xbc\xc3\x9f" "e"));
    EXPECT_TRUE(platform::hasClipboardText());
    EXPECT_EQ(platform::getClipboardText(), "gr\xc3\xbc\xc3\x9f" "e");
}

TEST_F(Win32Window, AnOpenGLContextDrawsIntoTheWindow) {
    ASSERT_TRUE(platform::chooseGlPixelFormat(32, 0));
    platform::GlContextHandle context = platform::createGlContext(window);
    ASSERT_NE(context, nullptr);
    // Nothing here makes the context current, so creation must have done it; the gl calls below
    // depend on that.
    EXPECT_TRUE(platform::isGlContextCurrent(context));
    EXPECT_NE(platform::getGlProcAddress("glGenFramebuffers"), nullptr);
    // wglGetProcAddress alone gives no address for OpenGL 1.1 functions, so this lookup needs
    // another source.
    EXPECT_NE(platform::getGlProcAddress("glClear"), nullptr) << "the 1.1 entry points too";
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    uint8_t pixel[4] = {};
    // Read before the swap, since the back buffer's content is undefined after it.
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_TRUE(platform::swapGlBuffers(context));
    platform::deleteGlContext(context);
}

TEST(Win32SingleInstance, ASecondCopyIsRefusedWhileTheFirstRuns) {
    const std::string name = "__dezud_wclass_kelvara-instance-test__";
    // Checked only after the child: the child runs this test again up to its call, and there
    // the first claim already finds this process holding the name.
    platform::InstanceClaim first = platform::claimSingleInstance(name);
    auto child = testsupport::runInChild([&] {
        // 3 and 4 stay clear of the 0 and 1 the test framework itself ends with, so a child that
        // never reached this call cannot pass for an answer.
        return platform::claimSingleInstance(name) == platform::InstanceClaim::Running ? 3 : 4;
    });
    EXPECT_EQ(first, platform::InstanceClaim::First);
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 3);
    // A repeated claim by the holder is still First; Running is for other processes.
    EXPECT_EQ(platform::claimSingleInstance(name), platform::InstanceClaim::First) << "this process holds it";
}

TEST(Win32Sound, DirectSoundPlaysASampleToItsEnd) {
    platform::AudioOutput::useNullDevice(false);
    platform::SoundDevice* device = nullptr;
    platform::SoundResult created = platform::SoundDevice::create(&device);
    ASSERT_EQ(created, platform::kSoundOk) << std::hex << created;
    ASSERT_EQ(device->setCooperativeLevel(nullptr, platform::kCooperativePriority), platform::kSoundOk);
    // Mono at 16 bits makes 2 bytes a sample, so 22050 samples a second are 44100 bytes a second.
    platform::WaveFormat format{platform::kWaveFormatPcm, 1, 22050, 44100, 2, 16, 0};
    platform::SoundBufferDesc desc;
    desc.size = 20;
    desc.flags = platform::kBufferCtrlVolume | platform::kBufferCtrlPan | platform::kBufferGlobalFocus |
                 platform::kBufferGetCurrentPosition2;
    // 22050 / 5 = 4410 samples, at 2 bytes each 8820 bytes.
    desc.bufferBytes = 22050 / 5 * 2; // a fifth of a second
    desc.format = &format;
    platform::SoundBuffer* buffer = nullptr;
    ASSERT_EQ(device->createSoundBuffer(&desc, &buffer), platform::kSoundOk);
    void* region1 = nullptr;
    void* region2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    // The lock's own flags reach the system, not the buffer's: the whole buffer without a size.
    ASSERT_EQ(buffer->lock(0, 0, &region1, &bytes1, &region2, &bytes2, platform::kLockEntireBuffer),
              platform::kSoundOk);
    // The whole buffer must come as the first region, because only that one is filled below.
    ASSERT_EQ(bytes1, desc.bufferBytes);
    auto* samples = static_cast<int16_t*>(region1);
    // The sign changes every 25 samples, so a cycle takes 50: 22050 / 50 = 441.
    for (uint32_t i = 0; i < bytes1 / 2; ++i)
        samples[i] = int16_t((i / 25) % 2 ? 8000 : -8000); // a 441 Hz square
    ASSERT_EQ(buffer->unlock(region1, bytes1, region2, bytes2), platform::kSoundOk);
    EXPECT_EQ(buffer->setVolume(-600), platform::kSoundOk);
    int32_t volume = 0;
    EXPECT_EQ(buffer->getVolume(&volume), platform::kSoundOk);
    EXPECT_EQ(volume, -600) << "hundredths of a decibel";
    EXPECT_EQ(buffer->setPan(2000), platform::kSoundOk);
    // Without the looping flag the buffer stops by itself, which the loop below waits for.
    ASSERT_EQ(buffer->play(0, 0, 0), platform::kSoundOk);
    uint32_t status = 0, firstCursor = 0, cursor = 0, write = 0;
    buffer->getStatus(&status);
    EXPECT_TRUE(status & platform::kStatusPlaying);
    bool advanced = false;
    // The sound lasts 200 ms; about 3 seconds of waiting leaves room for a slow start but still
    // ends if it never stops.
    for (int waited = 0; waited < 3000; waited += 10) {
        buffer->getStatus(&status);
        if (!(status & platform::kStatusPlaying))
            break;
        buffer->getCurrentPosition(&cursor, &write);
        // firstCursor stays 0, so one reading past the buffer's start is enough.
        advanced = advanced || cursor > firstCursor;
        Sleep(10);
    }
    EXPECT_TRUE(advanced) << "the play cursor moved";
    // Holds the last status polled, so running out of time with the buffer still playing fails
    // here.
    EXPECT_FALSE(status & platform::kStatusPlaying) << "played once, to its end";
    // The buffer goes before the device that made it.
    buffer->release();
    device->release();
}

} // namespace

#endif
