#include "framework/app/PineAppBase.h"

#include "engine/system/KMiscTools.h"
#include "framework/util/Utils.h"
#include "framework/xml/PineProperties.h"
#include "framework/xml/PinePropertiesParser.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

namespace {

// The per-user folder is fixed for the process once computed, so every test process gets its
// own before the first use.
const std::string& userHome() {
    static testsupport::TempDir* home = [] {
        auto* dir = new testsupport::TempDir();
        setenv("XDG_DATA_HOME", dir->path().c_str(), 1);
        return dir;
    }();
    return home->path();
}

class TestApp : public Pine::PineAppBase {
  public:
    void BreakVSync() { vsyncBroken = true; }
    int MuteCount() const { return muteCount; }
};

class Settings : public ::testing::Test {
  protected:
    void SetUp() override {
        userHome();
        path = NarrowString(Pine::PineAppBase::GetUserSettingsPath());
        remove(path.c_str());
    }
    void writeUserCopy(const std::string& body) {
        testsupport::writeFile(path, "\xEF\xBB\xBF<Properties>" + body + "</Properties>");
    }
    Pine::PineProperties readUserCopy() {
        Pine::PineProperties store;
        Pine::PinePropertiesParser parser(&store);
        EXPECT_TRUE(parser.ParsePropertiesFile(WidenString(path)));
        return store;
    }
    std::string path;
};

TEST_F(Settings, DefaultsThenPlayersCopy) {
    EXPECT_EQ(path, userHome() + "/Kelvara/settings.xml");
    writeUserCopy("<Integer id=\"SfxVolume\">30</Integer><String id=\"MusicVolume\">80</String>"
                  "<Boolean id=\"Muted\">true</Boolean><String id=\"Nick\">5</String>");
    TestApp app;
    app.ReadSettings();
    EXPECT_TRUE(app.IsWindowed());       // from the default copy
    EXPECT_EQ(app.GetMusicVolume(), 47); // the String is ignored
    EXPECT_EQ(app.GetSfxVolume(), 30);
    EXPECT_EQ(app.MuteCount(), 1);
    int value = -1;
    EXPECT_TRUE(app.ReadIntSetting(L"MusicVolume", &value));
    EXPECT_EQ(value, 47);
    std::wstring text;
    EXPECT_TRUE(app.ReadStringSetting(L"MusicVolume", &text));
    EXPECT_EQ(text, L"80");
    value = -1;
    EXPECT_FALSE(app.ReadIntSetting(L"Nick", &value)); // stored only as a String
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(app.ReadBoolSetting(L"Nick", nullptr));
}

// The player's copy as the game meets it after crashes and tampering: volumes out of range are
// clamped, a copy cut short or too large gives the defaults with a log line, and the temporary
// file of a save that a kill interrupted goes away at the next start.
TEST_F(Settings, DamagedCopiesGiveTheDefaultsAndSaySo) {
    std::string folder = path.substr(0, path.rfind('/'));
    std::string logPath = userHome() + "/settings-log.txt";
    KMiscTools::enableLog(logPath.c_str(), "test", "1", false);
    struct Case {
        const char* what;
        std::string file;
        int music, sfx;
        const char* logLine;
    };
    const std::string cut = "\xEF\xBB\xBF<Properties><Integer id=\"SfxVolume\">30</Integer><Integer id=\"Mus";
    const std::string huge = "\xEF\xBB\xBF<Properties><Integer id=\"SfxVolume\">30</Integer>" +
                             std::string(1 << 20, ' ') + "</Properties>";
    const Case cases[] = {
        {"out of range",
         "\xEF\xBB\xBF<Properties><Integer id=\"MusicVolume\">250</Integer>"
         "<Integer id=\"SfxVolume\">-7</Integer></Properties>",
         100, 0, nullptr},
        {"cut short", cut, 47, 95, "settings.xml\" is damaged; the default settings are used"},
        {"cut after an element", "\xEF\xBB\xBF<Properties><Integer id=\"SfxVolume\">30</Integer>", 47, 95,
         "settings.xml\" is damaged; the default settings are used"},
        {"larger than 1 MiB", huge, 47, 95,
         "settings.xml\" is larger than 1 MiB; the default settings are used"},
    };
    // Files the player put there, some shaped like a bare mkstemp name: only our saves' own
    // temporary names are cleaned up.
    const std::string playersOwn[] = {"keep.txt",
                                      "profile_ANNA.dat.backup",
                                      "settings.xml.a1B2c3",
                                      "scores.dat.kelvara-save-",
                                      "scores.dat.kelvara-save-abc",
                                      "scores.dat.kelvara-save-ab.c12",
                                      ".kelvara-save-abcdef"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeFile(path, c.file);
        testsupport::writeFile(path + ".kelvara-save-a1B2c3", "<Properties>");
        testsupport::writeFile(folder + "/users.dat.kelvara-save-Zz9yX8", "half");
        for (const std::string& own : playersOwn)
            testsupport::writeFile(folder + "/" + own, "mine");
        TestApp app;
        app.ReadSettings();
        EXPECT_EQ(app.GetMusicVolume(), c.music);
        EXPECT_EQ(app.GetSfxVolume(), c.sfx);
        std::string log = testsupport::readFile(logPath);
        if (c.logLine) {
            EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
        }
        EXPECT_FALSE(KMiscTools::fileExists((path + ".kelvara-save-a1B2c3").c_str()));
        EXPECT_FALSE(KMiscTools::fileExists((folder + "/users.dat.kelvara-save-Zz9yX8").c_str()));
        for (const std::string& own : playersOwn)
            EXPECT_TRUE(KMiscTools::fileExists((folder + "/" + own).c_str())) << own;
        EXPECT_NE(log.find("removed " + path + ".kelvara-save-a1B2c3, left by an interrupted save"),
                  std::string::npos)
            << log;
    }
    KMiscTools::closeLog();
}

TEST_F(Settings, WithoutAnyCopyTheBuiltInDefaultsHold) {
    TestApp app;
    EXPECT_FALSE(app.WriteIntSetting(L"x", 1, false)); // no store yet
    EXPECT_FALSE(app.IsWindowed());
    EXPECT_EQ(app.GetMusicVolume(), 47);
    EXPECT_EQ(app.GetSfxVolume(), 95);
    EXPECT_TRUE(app.GetWaitForVSync());
}

TEST_F(Settings, WrittenKeys) {
    TestApp app;
    app.ReadSettings();
    app.Mute(false);
    app.Mute(true);
    app.BreakVSync();
    ASSERT_TRUE(app.WriteStringSetting(L"UserName", L"Tom&Jerry;", false));
    ASSERT_TRUE(app.WriteSettings());
    Pine::PineProperties saved = readUserCopy();
    EXPECT_TRUE(saved.GetBoolean(L"Muted"));
    EXPECT_FALSE(saved.GetBoolean(L"WaitForVSync"));
    EXPECT_EQ(saved.GetString(L"UserName"), L"Tom&Jerry;");

    app.Unmute(false); // only the automatic mute is left: saved as not muted
    EXPECT_TRUE(app.IsMuted());
    EXPECT_FALSE(readUserCopy().GetBoolean(L"Muted"));

    app.SetMusicVolume(12); // a changed option is saved at once
    EXPECT_EQ(readUserCopy().GetInteger(L"MusicVolume"), 12);
    ASSERT_TRUE(app.WriteIntSetting(L"Level", 4, true));
    EXPECT_EQ(readUserCopy().GetInteger(L"Level"), 4);

    TestApp next;
    next.ReadSettings();
    EXPECT_FALSE(next.GetWaitForVSync());
    EXPECT_EQ(next.GetMusicVolume(), 12);
}

TEST_F(Settings, UnwritableFolderIsReported) {
    TestApp app;
    app.ReadSettings();
    remove(path.c_str());
    mkdir(path.c_str(), 0700); // a folder where the file should go
    EXPECT_FALSE(app.WriteSettings());
    EXPECT_FALSE(app.WriteBoolSetting(L"x", true, true));
    rmdir(path.c_str());
}

// Sets the music volume over and over, each change saving the player's copy; it runs in a copy
// of the program of its own, which the test kills.
[[noreturn]] void setVolumeForever() {
    TestApp app;
    app.ReadSettings();
    testsupport::childReady();
    for (int i = 0;; ++i)
        app.SetMusicVolume(i % 2 == 0 ? 10 : 90);
}
[[maybe_unused]] const bool volumeSetterRegistered =
    testsupport::registerChildJob("volume-setter", setVolumeForever);

// A player's copy replaced over and over while the process is killed at any moment is always
// one of the complete versions.
TEST_F(Settings, KilledWhileWritingLeavesACompleteFile) {
    {
        TestApp app;
        app.ReadSettings();
        app.WriteStringSetting(L"Padding", std::wstring(20000, L'p'), false);
        ASSERT_TRUE(app.WriteSettings());
    }
    for (int round = 0; round < 20; ++round) {
        testsupport::KillableChild setter("volume-setter");
        ASSERT_TRUE(setter.started());
        ASSERT_TRUE(setter.waitReady());
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + round * 1500));
        setter.kill();
        Pine::PineProperties store;
        Pine::PinePropertiesParser parser(&store);
        ASSERT_TRUE(parser.ParsePropertiesFile(WidenString(path))) << NarrowString(parser.GetErrorText());
        int volume = store.GetInteger(L"MusicVolume", -1);
        EXPECT_TRUE(volume == 10 || volume == 90 || volume == 47) << volume;
        EXPECT_EQ(store.GetString(L"Padding", L"").size(), 20000u);
    }
}

} // namespace
