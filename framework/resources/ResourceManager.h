#pragma once

#include "engine/system/KSysLock.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/SharedItem.h"
#include "framework/util/Color.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct XMLElement;

namespace Pine {

class PineFont;
class PineMovie;
class XMLParser;

// Raised by the throwing lookups; carries the manager's error text at the time of the throw.
class ResourceManagerException : public std::exception {
  public:
    explicit ResourceManagerException(const std::wstring& text);
    const char* what() const noexcept override { return narrowText.c_str(); }
    const std::wstring& GetText() const { return text; }

  private:
    std::wstring text;
    std::string narrowText;
};

// Orders group ids without regard to letter case.
struct GroupIdLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

// Reads the resource manifest into one record per resource, loads the records by group (at once
// on the main thread, or one at a time from the loading thread) and hands the objects out by id.
// The loading thread and the main thread both use it, so its tables are behind one lock; the
// slow part of a load (decoding) runs outside it.
class ResourceManager {
  public:
    enum ResType : int32_t { TYPE_IMAGE = 0, TYPE_SOUND = 1, TYPE_MUSIC = 2, TYPE_FONT = 3, TYPE_MOVIE = 4 };

    class BaseRes {
      public:
        virtual ~BaseRes() = default;
        virtual void Unload() {}
        virtual bool IsLoaded() const = 0;

        int32_t type = TYPE_IMAGE;
        std::wstring id;
        std::wstring groupId;
        std::wstring path;
        std::map<std::wstring, std::wstring> attributes;
        // A "!program" record stands for an object the program makes itself: never loaded.
        bool skip = false;
    };

    class ImageRes : public BaseRes {
      public:
        void Unload() override { image.Release(); }
        bool IsLoaded() const override { return image.GetObject() != nullptr; }

        SharedItemRef<PineImage> image;
        std::wstring alphaImagePath;
        std::wstring alphaGridPath;
        std::wstring variant;
        bool loadAlpha = true;
        bool purge = true;
        bool blend = true;
        int32_t wrapMode = 0;
        int32_t rows = 1;
        int32_t cols = 1;
        int32_t total = 1;
        AnimInfo anim;
        Color colorize{-1, 0, 0, 0};
        int32_t rotation = 0;
        bool mirrorX = false;
        bool mirrorY = false;
        int32_t hue = 0;
        std::wstring scaleX;
        std::wstring scaleY;
        bool rowMajor = true;
        bool splice = true;
    };

    class SoundRes : public BaseRes {
      public:
        void Unload() override;
        bool IsLoaded() const override { return soundId != -1; }

        int32_t soundId = -1;
        int32_t volume = 100;
    };

    class MusicRes : public BaseRes {
      public:
        void Unload() override;
        bool IsLoaded() const override { return streamId != -1; }

        int32_t streamId = -1;
        int32_t volume = 100;
        bool forceLoad = false;
    };

    class FontRes : public BaseRes {
      public:
        void Unload() override { font.Release(); }
        bool IsLoaded() const override { return font.GetObject() != nullptr; }

        SharedItemRef<PineFont> font;
        std::wstring variant;
        bool trueType = false;
        int32_t size = 0;
    };

    class MovieRes : public BaseRes {
      public:
        ~MovieRes() override;
        void Unload() override;
        bool IsLoaded() const override { return movie != nullptr; }

        PineMovie* movie = nullptr;
        bool preload = false;
    };

    using ResMap = std::map<std::wstring, BaseRes*>;
    using ResList = std::list<BaseRes*>;

    ResourceManager();
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    virtual void ParseIntVector(const std::wstring& text, std::vector<int32_t>& out);
    virtual bool ParseCommonResource(XMLElement* element, BaseRes* res, ResMap& idMap);
    virtual bool ParseImageResource(XMLElement* element);
    virtual bool ParseSoundResource(XMLElement* element);
    virtual bool ParseMusicResource(XMLElement* element);
    virtual bool ParseFontResource(XMLElement* element);
    virtual bool ParseMovieResource(XMLElement* element);
    virtual bool ParseSetDefaults(XMLElement* element);
    virtual bool CheckResourceAttributes(XMLElement* element);
    virtual bool ParseResources();
    virtual bool DoLoadImage(ImageRes* res);
    virtual bool DoLoadSound(SoundRes* res);
    virtual bool DoLoadMusic(MusicRes* res);
    virtual bool DoLoadFont(FontRes* res);
    virtual bool DoLoadMovie(MovieRes* res);
    virtual void UnloadGroup(const std::wstring& group);
    virtual void DeleteResources(ResMap& idMap, const std::wstring& group);
    virtual bool LoadGroup(const std::wstring& group);
    virtual void StartLoadGroup(const std::wstring& group);
    virtual bool LoadNextResource();
    virtual void ResourceLoaded(BaseRes* res);
    virtual SharedItemRef<PineImage> GetImageThrow(const std::wstring& id);
    virtual int GetSoundThrow(const std::wstring& id);
    virtual int GetMusicThrow(const std::wstring& id);
    virtual SharedItemRef<PineFont> GetFontThrow(const std::wstring& id);
    virtual PineMovie* GetMovieThrow(const std::wstring& id);

    bool ParseResourcesFile(const std::wstring& path);
    SharedItemRef<PineImage> GetImage(const std::wstring& id);
    int GetSoundId(const std::wstring& id);
    int GetNumResources(const std::wstring& group);
    std::wstring GetErrorText();
    bool HadError() const { return hadError; }
    void ShowResourceError(bool quit);
    bool Fail(const std::wstring& message);
    bool LoadAlphaImage(ImageRes* res, PineImage* image);
    bool LoadAlphaGridImage(ImageRes* res, PineImage* image);
    bool IsGroupLoaded(const std::wstring& group);
    // Whether the manifest declares the group, even one without resources.
    bool HasGroup(const std::wstring& group);

    // Set by the first failure, cleared when a group starts; the loading thread reads it
    // directly after each group.
    std::atomic<bool> hadError{false};

  protected:
    bool ParseResourcesFileLocked(const std::wstring& path);
    bool DoParseResources();
    bool ParseTypedResource(XMLElement* element, BaseRes* res, ResMap& idMap);
    bool ApplyImageModifiers(ImageRes* res, PineImage* image);
    void StartLoadGroupLocked(const std::wstring& group);
    // Under the lock: the first image of the current group still to load after the position.
    const ImageRes* NextImageToLoad() const;
    ResMap* MapOf(int32_t type);

    // Guards every table and record; recursive so that a lookup made by a load hook is fine.
    KSysLock lock;
    std::set<std::wstring, GroupIdLess> loadedGroups;
    ResMap imageMap;
    ResMap soundMap;
    ResMap musicMap;
    ResMap fontMap;
    ResMap movieMap;
    std::map<std::wstring, ResList, GroupIdLess> groupMap;
    std::set<std::wstring, GroupIdLess> declaredGroups;
    std::wstring parseGroupId;
    std::wstring currentGroupId;
    ResList* currentGroup = nullptr;
    ResList::iterator currentPosition;
    std::unique_ptr<XMLParser> reader;
    std::wstring errorText;
    std::wstring defaultPath;
    std::wstring defaultIdPrefix;
    bool alreadyDefined = false;
};

} // namespace Pine
