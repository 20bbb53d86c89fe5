/*
 * Reads an XML manifest into typed resource records and loads, unloads and looks them up by group
 * or id. Parsing creates each record, puts it in the id map of its type, which owns it, and lists
 * it in its group in manifest order. Loading walks such a group list one record per step, gets the
 * data from the application's managers and stores the handle in the record under the lock.
 * Unloading drops the handle but keeps the record, so a group can be loaded again. All failures go
 * through one stored error, which stops further loading until a new group load is started.
 */
#include "framework/resources/ResourceManager.h"

#include "engine/system/KMiscTools.h"
#include "framework/app/PineAppBase.h"
#include "framework/graphics/FontManager.h"
#include "framework/graphics/ImageManager.h"
#include "framework/graphics/PineFont.h"
#include "framework/graphics/PineMovie.h"
#include "framework/sound/MusicManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/GlobalConstants.h"
#include "framework/util/SysLockGuard.h"
#include "framework/util/Utils.h"
#include "framework/xml/XMLParser.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <cwctype>
#include <optional>

namespace Pine {

namespace {

// This and the three helpers below return null while there is no application, so callers have to
// check the result before use.
ImageManager* Images() {
    return gApp ? gApp->GetImageManager() : nullptr;
}
FontManager* Fonts() {
    return gApp ? gApp->GetFontManager() : nullptr;
}
SoundManager* Sounds() {
    return gApp ? gApp->GetSoundManager() : nullptr;
}
MusicManager* Music() {
    return gApp ? gApp->GetMusicManager() : nullptr;
}

// A leading decimal integer: blanks skipped, optional sign, 0 without digits. Values beyond the
// 32-bit range saturate and are reported through overflow.
int32_t LeadingInt(const std::wstring& text, bool* overflow = nullptr) {
    // The magnitude may reach INT_MAX + 1 so that -2147483648 is read exactly. The same digits
    // without the minus sign come down to INT_MAX and count as overflow. Text after the digits is
    // ignored: "12px" gives 12.
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        i++;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    int64_t value = 0;
    bool over = false;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; i++) {
        value = value * 10 + (text[i] - L'0');
        if (value > int64_t(INT_MAX) + 1) {
            value = int64_t(INT_MAX) + 1;
            over = true;
        }
    }
    if (negative)
        value = -value;
    if (value > INT_MAX) {
        value = INT_MAX;
        over = true;
    }
    if (overflow)
        *overflow = over;
    return int32_t(value);
}

bool Has(const XMLElement* element, const wchar_t* name) {
    return element->attributes.count(name) != 0;
}

// A missing attribute and an empty one both give an empty string; callers that must tell them
// apart ask Has first.
std::wstring Attr(const XMLElement* element, const wchar_t* name) {
    auto found = element->attributes.find(name);
    return found == element->attributes.end() ? std::wstring() : found->second;
}

// The fallback is for a missing attribute only. One that is present but has no leading digits
// gives 0.
int32_t IntAttr(const XMLElement* element, const wchar_t* name, int32_t fallback) {
    return Has(element, name) ? LeadingInt(Attr(element, name)) : fallback;
}

// Two ids are the same when neither sorts before the other, which makes the comparison ignore case
// just as the ordering does.
bool SameGroup(const std::wstring& a, const std::wstring& b) {
    return !GroupIdLess()(a, b) && !GroupIdLess()(b, a);
}

// The attribute names an element of the kind may carry; none for kinds left unchecked.
const std::set<std::wstring>* AllowedAttributes(const std::wstring& element) {
    const ManifestAttributeNames& names = AllowedManifestAttributes();
    if (element == L"SetDefaults")
        return &names.setDefaults;
    if (element == L"Image")
        return &names.image;
    if (element == L"Font")
        return &names.font;
    if (element == L"Sound")
        return &names.sound;
    if (element == L"Music")
        return &names.music;
    if (element == L"Movie")
        return &names.movie;
    // Null means no check here; ParseResources refuses an unknown element name afterwards.
    return nullptr;
}

const wchar_t* UnknownModifierText(const std::wstring& element) {
    if (element == L"SetDefaults")
        return L"Pine::ResourceManager::CheckResourceAttributes : ERROR : Unknown SetDefaults modifier: '";
    if (element == L"Image")
        return L"Pine::ResourceManager::CheckResourceAttributes : ERROR : Unknown image modifier: '";
    if (element == L"Font")
        return L"Pine::ResourceManager::CheckResourceAttributes : ERROR : Unknown font modifier: '";
    if (element == L"Sound")
        return L"Pine::ResourceManager::CheckResourceAttributes : ERROR : Unknown sound modifier: '";
    if (element == L"Music")
        return L"Pine::ResourceManager::CheckResourceAttributes : ERROR : Unknown music modifier: '";
    return L"Pine::ResourceManager::CheckResourceAttributes : ERROR : Unknown movie modifier: '";
}

// Reads "N%", "Npx" (against the given size) or a decimal number; false when it is none of them.
bool ParseScale(const std::wstring& text, int size, float* scale) {
    *scale = 1.0f;
    // No text means no scaling. Otherwise "50%" gives 0.5, "64px" gives 0.5 for a size of 128, and
    // "1.5" is taken as it stands. A zero or overflowing percentage or pixel count is refused.
    if (text.empty())
        return true;
    bool overflow = false;
    if (text.find(L'%') != std::wstring::npos) {
        int32_t n = LeadingInt(text.substr(0, text.find(L'%')), &overflow);
        if (n == 0 || overflow)
            return false;
        *scale = float(n) / 100.0f;
        return true;
    }
    if (text.find(L"px") != std::wstring::npos) {
        int32_t n = LeadingInt(text.substr(0, text.find(L"px")), &overflow);
        // The size is a divisor, so an image without extent cannot be scaled to a pixel size.
        if (n == 0 || overflow || size <= 0)
            return false;
        *scale = float(n) / float(size);
        return true;
    }
    const wchar_t* start = text.c_str();
    wchar_t* end = nullptr;
    double value = std::wcstod(start, &end);
    // wcstod leaves end at the start when it could read no number at all. Text after a valid
    // number is accepted.
    if (end == start)
        return false;
    *scale = float(value);
    return true;
}

} // namespace

ResourceManagerException::ResourceManagerException(const std::wstring& text)
    : text(text), narrowText(NarrowString(text)) {}

// Orders ids character by character in lower case, so "Menu" and "MENU" are equivalent keys in a
// container that uses this comparison.
bool GroupIdLess::operator()(const std::wstring& a, const std::wstring& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
        return std::towlower(wint_t(x)) < std::towlower(wint_t(y));
    });
}

// The id is reset even when the sound manager is already gone, so a second call releases nothing
// twice.
void ResourceManager::SoundRes::Unload() {
    if (soundId >= 0) {
        if (SoundManager* sounds = Sounds())
            sounds->ReleaseSample(soundId);
    }
    soundId = -1;
}

void ResourceManager::MusicRes::Unload() {
    if (streamId >= 0) {
        if (MusicManager* music = Music())
            music->UnloadStream(streamId);
    }
    streamId = -1;
}

ResourceManager::MovieRes::~MovieRes() {
    delete movie;
}

// The record owns its movie. Clearing the pointer keeps the destructor from deleting it again
// after an unload.
void ResourceManager::MovieRes::Unload() {
    delete movie;
    movie = nullptr;
}

ResourceManager::ResourceManager() = default;

// The id maps own the records, so each is unloaded and deleted through them. The group lists hold
// the same pointers and are only cleared, and currentGroup is reset because it points into
// groupMap.
ResourceManager::~ResourceManager() {
    SysLockGuard guard(&lock);
    for (ResMap* map : {&imageMap, &soundMap, &musicMap, &fontMap, &movieMap}) {
        for (auto& [id, res] : *map) {
            res->Unload();
            delete res;
        }
        map->clear();
    }
    groupMap.clear();
    declaredGroups.clear();
    currentGroup = nullptr;
}

ResourceManager::ResMap* ResourceManager::MapOf(int32_t type) {
    switch (type) {
    case TYPE_IMAGE:
        return &imageMap;
    case TYPE_SOUND:
        return &soundMap;
    case TYPE_MUSIC:
        return &musicMap;
    case TYPE_FONT:
        return &fontMap;
    // Every type value without a case of its own lands in the movie map.
    default:
        return &movieMap;
    }
}

// --- Errors ----------------------------------------------------------------------------------

bool ResourceManager::Fail(const std::wstring& message) {
    SysLockGuard guard(&lock);
    if (hadError)
        return false;
    hadError = true;
    errorText = message;
    // A reader exists only during parsing, so loading and lookup errors carry no line or file.
    if (reader) {
        if (reader->GetCurrentLineNum() > 0)
            errorText += L" On Line " + std::to_wstring(reader->GetCurrentLineNum());
        if (!reader->GetFileName().empty())
            errorText += L" in File '" + WidenString(reader->GetFileName()) + L"'.";
    }
    KMiscTools::logMessage("%s", NarrowString(errorText).c_str());
    return false;
}

std::wstring ResourceManager::GetErrorText() {
    SysLockGuard guard(&lock);
    return errorText;
}

// GetErrorText returns a copy and lets go of the lock, so other threads are not held up while the
// message box is open.
void ResourceManager::ShowResourceError(bool quit) {
    KMiscTools::messageBox("ResourceManager Error", NarrowString(GetErrorText()).c_str());
    if (quit && gApp)
        gApp->RequestShutdown();
}

// --- Parsing -----------------------------------------------------------------------------------

bool ResourceManager::ParseResourcesFile(const std::wstring& path) {
    // The lock covers the whole parse. The reader is dropped on success and failure alike, which
    // ends the tagging of errors with a position in the file.
    SysLockGuard guard(&lock);
    bool result = ParseResourcesFileLocked(path);
    reader.reset();
    return result;
}

bool ResourceManager::ParseResourcesFileLocked(const std::wstring& path) {
    reader = std::make_unique<XMLParser>();
    if (!reader->OpenFile(path))
        return Fail(L"Pine::ResourceManager::ParseResourcesFile : ERROR : Resource file not found: " + path);
    XMLElement element;
    // Skips whatever precedes the root element. Running out of input here is an error, because a
    // manifest needs a root.
    for (;;) {
        if (!reader->NextElement(&element))
            return Fail(L"Pine::ResourceManager::ParseResourcesFile : ERROR : " + reader->GetErrorText());
        if (element.type == XMLElement::Start)
            break;
    }
    if (element.value != L"ResourceManifest")
        return Fail(L"Pine::ResourceManager::ParseResourceFile : ERROR : Expecting ResourceManifest tag.");
    return DoParseResources();
}

bool ResourceManager::DoParseResources() {
    XMLElement element;
    // Each pass handles one Resources section, whose id becomes the group of the records parsed
    // inside it. End tags, comments and instructions at this level are passed over.
    while (reader->NextElement(&element)) {
        if (element.type == XMLElement::Start) {
            if (element.value != L"Resources")
                return Fail(L"Pine::ResourceManager::DoParseResources : ERROR : Invalid Section '" +
                            element.value + L"'.");
            std::wstring id = Attr(&element, L"id");
            if (id.empty())
                return Fail(L"Pine::ResourceManager::DoParseResources : ERROR : No id specified.");
            parseGroupId = id;
            // The group is declared before its content is parsed, so a section without any
            // resources still counts for HasGroup.
            declaredGroups.insert(id);
            if (!ParseResources())
                return false;
        } else if (element.type == XMLElement::Text) {
            return Fail(L"Pine::ResourceManager::DoParseResources : ERROR : Element Not Expected '" +
                        element.value + L"'.");
        }
    }
    // NextElement returns false both at the end of the input and on a parser error; HasFailed
    // tells the two apart.
    if (reader->HasFailed())
        return Fail(L"Pine::ResourceManager::DoParseResources : ERROR : " + reader->GetErrorText());
    return true;
}

bool ResourceManager::ParseResources() {
    XMLElement element;
    while (reader->NextElement(&element)) {
        // The end tag of each resource is consumed further down, so an end tag seen here closes
        // the section itself.
        if (element.type == XMLElement::End)
            return true;
        if (element.type == XMLElement::Text)
            return Fail(L"Pine::ResourceManager::ParseResources : ERROR : Element Not Expected '" +
                        element.value + L"'.");
        if (element.type != XMLElement::Start)
            continue;
        if (!CheckResourceAttributes(&element))
            return false;
        const std::wstring& name = element.value;
        bool parsed;
        if (name == L"Image")
            parsed = ParseImageResource(&element);
        else if (name == L"Sound")
            parsed = ParseSoundResource(&element);
        else if (name == L"Font")
            parsed = ParseFontResource(&element);
        else if (name == L"SetDefaults")
            parsed = ParseSetDefaults(&element);
        else if (name == L"Music")
            parsed = ParseMusicResource(&element);
        else if (name == L"Movie")
            parsed = ParseMovieResource(&element);
        else
            return Fail(L"Pine::ResourceManager::ParseResources : ERROR : Invalid Section '" + name + L"'.");
        if (!parsed)
            return false;
        XMLElement closing;
        bool more;
        // A resource element may hold nothing but comments and instructions. The next other
        // element has to be its own end tag; text or a nested element is an error.
        while ((more = reader->NextElement(&closing)) &&
               (closing.type == XMLElement::Comment || closing.type == XMLElement::Instruction)) {
        }
        if (!more)
            break;
        if (closing.type != XMLElement::End || closing.value != name)
            return Fail(L"Pine::ResourceManager::ParseResources : ERROR : Unexpected element found '" +
                        closing.value + L"'.");
    }
    if (reader->HasFailed())
        return Fail(L"Pine::ResourceManager::DoParseResources : ERROR : " + reader->GetErrorText());
    return true;
}

bool ResourceManager::CheckResourceAttributes(XMLElement* element) {
    const std::set<std::wstring>* allowed = AllowedAttributes(element->value);
    if (!allowed)
        return true;
    // Goes by attributeOrder so that the first unknown name as written in the manifest is the one
    // reported.
    for (const std::wstring& name : element->attributeOrder)
        if (!allowed->count(name))
            return Fail(UnknownModifierText(element->value) + name + L"'.");
    return true;
}

// Replaces both defaults at once: an element without idprefix clears the earlier prefix. One
// trailing slash or backslash is removed before a slash is added, so "images" and "images/" both
// give "images/". The values also apply to later sections until the next SetDefaults.
bool ResourceManager::ParseSetDefaults(XMLElement* element) {
    std::wstring path = Attr(element, L"path");
    if (!path.empty() && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    defaultPath = path + L"/";
    defaultIdPrefix = Attr(element, L"idprefix");
    return true;
}

// Each comma separates two entries, and an entry without digits counts as 0: "1,,3" gives 1, 0, 3,
// and empty text gives a single 0.
void ResourceManager::ParseIntVector(const std::wstring& text, std::vector<int32_t>& out) {
    out.clear();
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(L',', start);
        out.push_back(
            LeadingInt(text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start)));
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
}

// Fills in the fields shared by all resource types and registers the record. Both registrations
// come last, so a failure leaves no pointer to the record behind and the caller may delete it.
bool ResourceManager::ParseCommonResource(XMLElement* element, BaseRes* res, ResMap& idMap) {
    std::wstring path = Attr(element, L"path");
    if (path.empty())
        return Fail(L"Pine::ResourceManager::ParseCommonResource : ERROR : No path specified.");
    res->attributes = element->attributes;
    // A path starting with an exclamation mark names no file and gets no default path. "!program"
    // also marks the record to be skipped when its group is loaded.
    if (path[0] == L'!') {
        res->path = path;
        res->skip = path == L"!program";
    } else {
        res->path = defaultPath + path;
    }
    if (Has(element, L"id"))
        res->id = defaultIdPrefix + Attr(element, L"id");
    else
        res->id = defaultIdPrefix + GetFileName(res->path, true);
    res->groupId = parseGroupId;
    // Ids must be unique within one resource type, across all groups. An image and a sound may
    // share an id, since each type has its own map.
    if (idMap.count(res->id)) {
        alreadyDefined = true;
        return Fail(L"Pine::ResourceManager::ParseCommonResource : ERROR : Resource already defined.");
    }
    idMap[res->id] = res;
    // The position in this list is the loading order, so resources load in the order of the
    // manifest.
    groupMap[parseGroupId].push_back(res);
    return true;
}

// The record belongs to its map once the common part is parsed; before that it is ours to drop.
bool ResourceManager::ParseTypedResource(XMLElement* element, BaseRes* res, ResMap& idMap) {
    if (!ParseCommonResource(element, res, idMap)) {
        delete res;
        return false;
    }
    return true;
}

// From the moment the common part is parsed, the map owns the record. The failures below therefore
// return without deleting it, which would leave dangling pointers in imageMap and groupMap.
bool ResourceManager::ParseImageResource(XMLElement* element) {
    auto* res = new ImageRes();
    res->type = TYPE_IMAGE;
    if (!ParseTypedResource(element, res, imageMap))
        return false;

    res->purge = !Has(element, L"nopurge");
    res->loadAlpha = !Has(element, L"noalpha");
    // When the alpha comes from a second file, the image's own alpha is not loaded.
    if (Has(element, L"alphaimage")) {
        res->alphaImagePath = Attr(element, L"alphaimage");
        res->loadAlpha = false;
    }
    if (Has(element, L"alphagrid")) {
        res->alphaGridPath = Attr(element, L"alphagrid");
        res->loadAlpha = false;
    }
    res->variant = Attr(element, L"variant");
    res->blend = !Has(element, L"noblend");
    if (Has(element, L"wrapmode")) {
        std::wstring mode = Attr(element, L"wrapmode");
        std::wstring lower = StringToLower(mode);
        if (lower == L"repeat")
            res->wrapMode = 1;
        else if (lower == L"mirror")
            res->wrapMode = 2;
        else
            return Fail(L"Pine::ResourceManager::ParseImageResource : ERROR : Invalid wrap mode: '" + mode +
                        L"'");
    }
    res->rows = IntAttr(element, L"rows", 1);
    res->cols = IntAttr(element, L"cols", 1);
    // The product is taken in 64 bits and clamped, so large row and column counts cannot overflow
    // the default. With 4 rows and 8 columns, total defaults to 32 unless the attribute overrides
    // it.
    int64_t cels = int64_t(res->rows) * int64_t(res->cols);
    res->total = IntAttr(element, L"total", int32_t(std::clamp<int64_t>(cels, INT32_MIN, INT32_MAX)));
    std::wstring mode = Attr(element, L"mode");
    res->rowMajor = !(mode == L"ver" || mode == L"vertical");

    if (Has(element, L"anim")) {
        // The index of the matching name becomes the animation type, so the order of this list has
        // to agree with the type values such as ANIM_NONE.
        static const wchar_t* const kAnimNames[] = {L"none", L"once",   L"pingpong",
                                                    L"loop", L"manual", L"sequence"};
        std::wstring value = Attr(element, L"anim");
        std::wstring lower = StringToLower(value);
        int type = -1;
        for (int i = 0; i < 6; i++)
            if (lower == kAnimNames[i])
                type = i;
        if (type < 0)
            return Fail(L"Pine::ResourceManager::ParseImageResource : ERROR : Invalid animation type: '" +
                        value + L"'");
        res->anim.type = type;
    }
    if (res->anim.type != ANIM_NONE) {
        res->anim.frameDelay = IntAttr(element, L"framedelay", 1);
        int32_t beginDelay = IntAttr(element, L"begindelay", 0);
        int32_t endDelay = IntAttr(element, L"enddelay", 0);
        if (Has(element, L"perframedelay"))
            ParseIntVector(Attr(element, L"perframedelay"), res->anim.perFrameDelays);
        if (Has(element, L"framemap"))
            ParseIntVector(Attr(element, L"framemap"), res->anim.frameMap);
        res->anim.framesPerSequence = IntAttr(element, L"frames_per_sequence", 0);
        // Setup is called once the delays, the frame map and the sequence length are in place, so
        // it can see them.
        res->anim.Setup(res->total, beginDelay, endDelay);
    }

    if (Has(element, L"colorize")) {
        std::vector<int32_t> parts;
        ParseIntVector(Attr(element, L"colorize"), parts);
        // Exactly four values from 0 to 255 are required: "255,0,0,128" passes, while "255,0,0"
        // fails on its count. The range also keeps a parsed red apart from the -1 that
        // ApplyImageModifiers reads as no color.
        bool valid = parts.size() == 4 &&
                     std::all_of(parts.begin(), parts.end(), [](int32_t v) { return v >= 0 && v <= 255; });
        if (!valid)
            return Fail(L"Pine::ResourceManager::ParseImageResource : ERROR : Colorize color out of range.");
        res->colorize = Color(parts[0], parts[1], parts[2], parts[3]);
    }
    if (Has(element, L"rotation")) {
        res->rotation = LeadingInt(Attr(element, L"rotation"));
        // An explicit 0 is refused too; to leave an image unrotated, the attribute has to be
        // omitted.
        if (res->rotation != 90 && res->rotation != 180 && res->rotation != 270)
            return Fail(L"Pine::ResourceManager::ParseImageResource : ERROR : Invalid rotation value.");
    }
    res->mirrorX = Has(element, L"mirrorx");
    res->mirrorY = Has(element, L"mirrory");
    res->hue = IntAttr(element, L"hue", 0);
    // The scales stay text for now, because a value such as "64px" can be turned into a factor
    // only once the image size is known.
    res->scaleX = Attr(element, L"scalex");
    res->scaleY = Attr(element, L"scaley");
    if (Has(element, L"splice")) {
        std::wstring splice = Attr(element, L"splice");
        // Only these exact spellings switch it on; the comparison respects case, so "True" counts
        // as false.
        res->splice = splice == L"true" || splice == L"1" || splice == L"t";
    }
    return true;
}

bool ResourceManager::ParseSoundResource(XMLElement* element) {
    auto* res = new SoundRes();
    res->type = TYPE_SOUND;
    if (!ParseTypedResource(element, res, soundMap))
        return false;
    // The volume is a percentage and defaults to full. A value out of range fails the parse, but
    // the record stays registered and belongs to soundMap.
    res->volume = IntAttr(element, L"volume", 100);
    if (res->volume < 0 || res->volume > 100)
        return Fail(L"Pine::ResourceManager::ParseSoundResource : ERROR : Failed to load sound: " +
                    res->path + L", modifier volume must be in range [MIN_VOLUME..MAX_VOLUME].");
    return true;
}

bool ResourceManager::ParseMusicResource(XMLElement* element) {
    auto* res = new MusicRes();
    res->type = TYPE_MUSIC;
    if (!ParseTypedResource(element, res, musicMap))
        return false;
    res->volume = IntAttr(element, L"volume", 100);
    if (res->volume < 0 || res->volume > 100)
        return Fail(L"Pine::ResourceManager::ParseMusicResource : ERROR : Failed to load stream: " +
                    res->path + L", modifier volume must be in range [MIN_VOLUME..MAX_VOLUME]");
    res->forceLoad = Has(element, L"forceload");
    return true;
}

bool ResourceManager::ParseFontResource(XMLElement* element) {
    auto* res = new FontRes();
    res->type = TYPE_FONT;
    if (!ParseTypedResource(element, res, fontMap))
        return false;
    res->variant = Attr(element, L"variant");
    size_t dot = res->path.rfind(L'.');
    // The extension alone decides, whatever its case, so "Title.TTF" counts as TrueType and must
    // give a positive size. Other fonts ignore the size attribute.
    res->trueType = dot != std::wstring::npos && StringToLower(res->path.substr(dot)) == L".ttf";
    if (res->trueType) {
        if (!Has(element, L"size"))
            return Fail(
                L"Pine::ResourceManager::ParseFontResource : ERROR : FreeType Font needs modifier 'size'.");
        res->size = LeadingInt(Attr(element, L"size"));
        if (res->size <= 0)
            return Fail(L"Pine::ResourceManager::ParseFontResource : ERROR : Free Type Font modifier 'size' "
                        L"out of range.");
    }
    return true;
}

bool ResourceManager::ParseMovieResource(XMLElement* element) {
    auto* res = new MovieRes();
    res->type = TYPE_MOVIE;
    if (!ParseTypedResource(element, res, movieMap))
        return false;
    res->preload = Has(element, L"preload");
    return true;
}

// --- Loading -----------------------------------------------------------------------------------

void ResourceManager::StartLoadGroup(const std::wstring& group) {
    SysLockGuard guard(&lock);
    StartLoadGroupLocked(group);
}

// Forgets the previous error and rewinds to the start of the group. An unknown group gets an empty
// list here, so loading it succeeds at once with nothing to do. The caller must hold the lock.
void ResourceManager::StartLoadGroupLocked(const std::wstring& group) {
    errorText.clear();
    hadError = false;
    currentGroupId = group;
    currentGroup = &groupMap[group];
    currentPosition = currentGroup->begin();
}

// Loads at most one resource per call, so a caller can draw progress in between. False means
// either that the group is finished or that something failed; only the error state tells which.
// The lock is held while choosing the record but not during the load, which may take long.
bool ResourceManager::LoadNextResource() {
    BaseRes* next = nullptr;
    struct Coming {
        std::wstring path, variant;
        bool loadAlpha, splice;
    };
    std::optional<Coming> coming;
    {
        SysLockGuard guard(&lock);
        if (hadError || !currentGroup)
            return false;
        while (currentPosition != currentGroup->end()) {
            BaseRes* res = *currentPosition++;
            // Records loaded earlier are passed over, so a group can be started again and only
            // what is absent gets loaded.
            if (!res->skip && !res->IsLoaded()) {
                next = res;
                break;
            }
        }
        // currentPosition already stands behind the chosen record, so this finds a later image.
        // Its fields are copied under the lock because they are used after it is released.
        if (const ImageRes* image = next ? NextImageToLoad() : nullptr)
            coming = Coming{image->path, image->variant, image->loadAlpha, image->splice};
    }
    if (!next)
        return false;
    bool loaded;
    switch (next->type) {
    case TYPE_IMAGE:
        loaded = DoLoadImage(static_cast<ImageRes*>(next));
        break;
    case TYPE_SOUND:
        loaded = DoLoadSound(static_cast<SoundRes*>(next));
        break;
    case TYPE_MUSIC:
        loaded = DoLoadMusic(static_cast<MusicRes*>(next));
        break;
    case TYPE_FONT:
        loaded = DoLoadFont(static_cast<FontRes*>(next));
        break;
    default:
        loaded = DoLoadMovie(static_cast<MovieRes*>(next));
        break;
    }
    // The group's next image decodes while the caller pauses after this resource.
    if (ImageManager* images = loaded && coming ? Images() : nullptr)
        images->ReadAhead(coming->path, coming->variant, coming->loadAlpha, coming->splice);
    return loaded;
}

// Searches from the current position without moving it, so the loading order is unaffected. The
// caller must hold the lock and have a current group.
const ResourceManager::ImageRes* ResourceManager::NextImageToLoad() const {
    for (auto it = currentPosition; it != currentGroup->end(); ++it) {
        const BaseRes* res = *it;
        if (!res->skip && !res->IsLoaded() && res->type == TYPE_IMAGE)
            return static_cast<const ImageRes*>(res);
    }
    return nullptr;
}

// Blocks until the whole group is done. LoadNextResource also returns false at the normal end, so
// the error flag decides whether the group is recorded as loaded. A sound that could not be loaded
// does not count as an error here.
bool ResourceManager::LoadGroup(const std::wstring& group) {
    {
        SysLockGuard guard(&lock);
        StartLoadGroupLocked(group);
    }
    while (LoadNextResource()) {
    }
    if (hadError)
        return false;
    SysLockGuard guard(&lock);
    loadedGroups.insert(group);
    return true;
}

// Reflects completed LoadGroup calls. A group stepped through with StartLoadGroup and
// LoadNextResource is not entered in this set.
bool ResourceManager::IsGroupLoaded(const std::wstring& group) {
    SysLockGuard guard(&lock);
    return loadedGroups.count(group) != 0;
}

bool ResourceManager::HasGroup(const std::wstring& group) {
    SysLockGuard guard(&lock);
    // Asks declaredGroups rather than groupMap, because starting a load adds an empty groupMap
    // entry even for an undeclared name.
    return declaredGroups.count(group) != 0;
}

// Called after a resource's handle has been stored, with the lock released. A sound that failed to
// load does not get here.
void ResourceManager::ResourceLoaded(BaseRes* res) {
    (void)res;
}

bool ResourceManager::DoLoadImage(ImageRes* res) {
    ImageManager* images = Images();
    bool isNew = false;
    SharedItemRef<PineImage> handle;
    if (images)
        handle = images->GetImage(res->path, res->variant, res->loadAlpha, &isNew, res->splice);
    PineImage* image = handle.GetObject();
    if (!image)
        return Fail(L"Failed to load image: " + res->path);
    // The modifiers change the shared image itself, so they are applied once, when the cache
    // loads it; a record loaded again (or a second record of the same image) finds it treated.
    if (isNew) {
        // The alpha files are applied first, while the image still has the size it was loaded
        // with; a rotation or scale would break the size match they require.
        if (!res->alphaImagePath.empty() && !LoadAlphaImage(res, image))
            return false;
        if (!res->alphaGridPath.empty() && !LoadAlphaGridImage(res, image))
            return false;
        if (!ApplyImageModifiers(res, image))
            return false;
    }
    {
        // The handle is stored only now, so a lookup through this record never gets an image whose
        // modifiers are still being applied.
        SysLockGuard guard(&lock);
        res->image = handle;
    }
    ResourceLoaded(res);
    return true;
}

// Sets the image's flags and cel layout, then runs the pixel operations in a fixed order: color,
// rotation, mirroring, hue and finally scale. Changing the order changes the result, for example
// when mirroring one axis of an image rotated by 90 degrees.
bool ResourceManager::ApplyImageModifiers(ImageRes* res, PineImage* image) {
    image->BitsChanged();
    image->SetPurgeBits(res->purge);
    if (res->anim.type != ANIM_NONE)
        image->SetAnimInfo(res->anim);
    image->SetNumRows(res->rows);
    image->SetNumCols(res->cols);
    image->SetNumCels(res->total);
    image->SetRowMajor(res->rowMajor);
    if (res->blend)
        image->SetBlendFlag(true);
    if (res->wrapMode != 0)
        image->SetWrapMode(res->wrapMode);

    if (res->colorize.red != -1)
        ImageManager::ColorizeImage(image, res->colorize);
    if (res->rotation != 0)
        ImageManager::CreateRotatedImage(image, res->rotation);
    if (res->mirrorX)
        ImageManager::MirrorImage(image);
    if (res->mirrorY)
        ImageManager::FlipImage(image);
    if (res->hue != 0)
        ImageManager::AdjustHue(image, res->hue);

    float scaleX = 1.0f, scaleY = 1.0f;
    // Width and height are read after the rotation, so a pixel size refers to the image as it
    // stands at this point, not to the file.
    if (!ParseScale(res->scaleX, image->GetWidth(), &scaleX))
        return Fail(L"Pine::ResourceManager::DoLoadImage : ERROR : Scale X out of range: " + res->id);
    if (!ParseScale(res->scaleY, image->GetHeight(), &scaleY))
        return Fail(L"Pine::ResourceManager::DoLoadImage : ERROR : Scale Y out of range: " + res->id);
    if (scaleX != 1.0f || scaleY != 1.0f)
        ImageManager::ScaleImage(image, scaleX, scaleY);
    // The tools above keep the pixels; the record's purge choice has the last word.
    image->SetPurgeBits(res->purge);
    return true;
}

// Replaces the alpha of every pixel with the lowest byte of the matching pixel in a second image,
// which is freed on return. Both images must have the same size.
bool ResourceManager::LoadAlphaImage(ImageRes* res, PineImage* image) {
    ImageManager* images = Images();
    std::unique_ptr<PineImage> alpha(images ? images->LoadImageFileW(res->alphaImagePath, true, true)
                                            : nullptr);
    if (!alpha)
        return Fail(L"Failed to load alpha image: " + res->alphaImagePath);
    int width = image->GetWidth(), height = image->GetHeight();
    uint32_t* pixels = nullptr;
    uint32_t* alphaPixels = nullptr;
    if (alpha->GetWidth() == width && alpha->GetHeight() == height) {
        pixels = image->GetBits();
        alphaPixels = alpha->GetBits();
    }
    // The pointers stay null on a size mismatch, so this one test covers both that and an image
    // that gives no pixels.
    if (!pixels || !alphaPixels)
        return Fail(L"Pine::ResourceManager::LoadAlphaImage : ERROR : AlphaImage size mismatch between " +
                    res->path + L" and " + res->alphaImagePath);
    size_t count = size_t(width) * size_t(height);
    // The color bytes are kept and only the top byte changes: 0xFF123456 with an alpha pixel of
    // 0xFF808080 becomes 0x80123456.
    for (size_t i = 0; i < count; i++)
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | ((alphaPixels[i] & 0xFFu) << 24);
    image->BitsChanged();
    return true;
}

// Works like LoadAlphaImage, except that the second image covers a single cel and is repeated over
// all of them.
bool ResourceManager::LoadAlphaGridImage(ImageRes* res, PineImage* image) {
    ImageManager* images = Images();
    std::unique_ptr<PineImage> grid(images ? images->LoadImageFileW(res->alphaGridPath, true, true)
                                           : nullptr);
    if (!grid)
        return Fail(L"Failed to load AlphaGridImage: " + res->alphaGridPath);
    // Counts below 1 are raised to 1, which rules out a division by zero. An image of 128 by 64
    // with 4 columns and 2 rows needs a grid image of 32 by 32.
    int cols = std::max(1, res->cols), rows = std::max(1, res->rows);
    int celWidth = image->GetWidth() / cols, celHeight = image->GetHeight() / rows;
    uint32_t* pixels = nullptr;
    uint32_t* gridPixels = nullptr;
    if (grid->GetWidth() == celWidth && grid->GetHeight() == celHeight && celWidth > 0 && celHeight > 0) {
        pixels = image->GetBits();
        gridPixels = grid->GetBits();
    }
    if (!pixels || !gridPixels)
        return Fail(
            L"Pine::ResourceManager::LoadAlphaGridImage : ERROR : AlphaGridImage size mismatch between " +
            res->path + L" and " + res->alphaGridPath);
    size_t stride = size_t(image->GetWidth());
    for (int row = 0; row < rows; row++)
        for (int col = 0; col < cols; col++)
            for (int y = 0; y < celHeight; y++)
                for (int x = 0; x < celWidth; x++) {
                    // The target index runs over the full image width and the source index over
                    // one cel. In the 128 by 64 example, the cel at row 1, column 2 starts at
                    // pixel 32 * 128 + 64 = 4160.
                    uint32_t& pixel =
                        pixels[size_t(row * celHeight + y) * stride + size_t(col * celWidth + x)];
                    uint32_t a = gridPixels[size_t(y) * size_t(celWidth) + size_t(x)] & 0xFFu;
                    pixel = (pixel & 0x00FFFFFFu) | (a << 24);
                }
    image->BitsChanged();
    return true;
}

bool ResourceManager::DoLoadSound(SoundRes* res) {
    SoundManager* sounds = Sounds();
    int id = sounds ? sounds->AutoLoadSample(res->path, res->volume) : -1;
    if (id == -1) {
        // A missing sound leaves the game playable, so it does not stop the group.
        KMiscTools::logMessage("Failed to load sound: %s", NarrowString(res->path).c_str());
        return true;
    }
    {
        SysLockGuard guard(&lock);
        res->soundId = id;
    }
    ResourceLoaded(res);
    return true;
}

// Unlike a sound, a stream that cannot be loaded is an error and stops the group. The volume is
// set on the stream afterwards, since loading does not take it.
bool ResourceManager::DoLoadMusic(MusicRes* res) {
    MusicManager* music = Music();
    int id = music ? music->AutoLoadStream(res->path, res->forceLoad) : -1;
    if (id == -1)
        return Fail(L"Failed to load stream: " + res->path);
    music->SetStreamVolume(id, res->volume);
    {
        SysLockGuard guard(&lock);
        res->streamId = id;
    }
    ResourceLoaded(res);
    return true;
}

bool ResourceManager::DoLoadFont(FontRes* res) {
    FontManager* fonts = Fonts();
    bool isNew = false;
    SharedItemRef<PineFont> handle;
    if (fonts)
        handle = fonts->GetFont(res->path, res->variant, &isNew);
    // A path starting with an exclamation mark stands for no font file, so such a font is accepted
    // without being loaded as long as the manager returns an object.
    bool placeholder = !res->path.empty() && res->path[0] == L'!';
    if (!handle.GetObject() || (!placeholder && !handle->IsLoaded()))
        return Fail(L"Failed to load font: " + res->path);
    if (res->trueType)
        handle->SetSize(res->size);
    {
        SysLockGuard guard(&lock);
        res->font = handle;
    }
    ResourceLoaded(res);
    return true;
}

// The movie is opened before the record is touched. If that fails, the new object is freed and the
// record keeps whatever it had.
bool ResourceManager::DoLoadMovie(MovieRes* res) {
    auto movie = std::make_unique<PineMovie>();
    if (!movie->OpenFile(res->path, res->preload))
        return Fail(L"Pine::ResourceManager::DoLoadMovie : ERROR : Failed to load Movie: " + res->path);
    {
        SysLockGuard guard(&lock);
        // Any earlier movie is deleted in the same locked step that stores the new one, so
        // pointers handed out by GetMovieThrow before a reload are no longer valid.
        delete res->movie;
        res->movie = movie.release();
    }
    ResourceLoaded(res);
    return true;
}

// --- Unloading ---------------------------------------------------------------------------------

void ResourceManager::DeleteResources(ResMap& idMap, const std::wstring& group) {
    SysLockGuard guard(&lock);
    for (auto& [id, res] : idMap)
        if (group.empty() || SameGroup(res->groupId, group))
            res->Unload();
}

// Holds the lock over all five maps so that no lookup sees the group half unloaded.
// DeleteResources takes the same lock again, which relies on it being reentrant.
void ResourceManager::UnloadGroup(const std::wstring& group) {
    SysLockGuard guard(&lock);
    for (ResMap* map : {&imageMap, &soundMap, &musicMap, &fontMap, &movieMap})
        DeleteResources(*map, group);
    loadedGroups.erase(group);
}

// --- Lookups -----------------------------------------------------------------------------------

SharedItemRef<PineImage> ResourceManager::GetImageThrow(const std::wstring& id) {
    {
        SysLockGuard guard(&lock);
        auto found = imageMap.find(id);
        if (found != imageMap.end() && found->second->IsLoaded())
            return static_cast<ImageRes*>(found->second)->image;
    }
    Fail(L"Pine::ResourceManager::GetImageThrow : ERROR : Image resource not found: " + id);
    throw ResourceManagerException(GetErrorText());
}

int ResourceManager::GetSoundThrow(const std::wstring& id) {
    {
        SysLockGuard guard(&lock);
        auto found = soundMap.find(id);
        if (found != soundMap.end() && found->second->IsLoaded())
            return static_cast<SoundRes*>(found->second)->soundId;
    }
    Fail(L"Pine::ResourceManager::GetSoundThrow : ERROR : Sound resource not found: " + id);
    throw ResourceManagerException(GetErrorText());
}

int ResourceManager::GetMusicThrow(const std::wstring& id) {
    {
        SysLockGuard guard(&lock);
        auto found = musicMap.find(id);
        if (found != musicMap.end() && found->second->IsLoaded())
            return static_cast<MusicRes*>(found->second)->streamId;
    }
    Fail(L"Pine::ResourceManager::GetMusicThrow : ERROR : Music resource not found: " + id);
    throw ResourceManagerException(GetErrorText());
}

SharedItemRef<PineFont> ResourceManager::GetFontThrow(const std::wstring& id) {
    {
        SysLockGuard guard(&lock);
        auto found = fontMap.find(id);
        if (found != fontMap.end() && found->second->IsLoaded())
            return static_cast<FontRes*>(found->second)->font;
    }
    Fail(L"Pine::ResourceManager::GetFontThrow : ERROR : Font resource not found: " + id);
    throw ResourceManagerException(GetErrorText());
}

// The pointer is borrowed: the record still owns the movie and deletes it on unload, so callers
// must neither delete it nor keep it beyond that.
PineMovie* ResourceManager::GetMovieThrow(const std::wstring& id) {
    {
        SysLockGuard guard(&lock);
        auto found = movieMap.find(id);
        if (found != movieMap.end() && found->second->IsLoaded())
            return static_cast<MovieRes*>(found->second)->movie;
    }
    Fail(L"Pine::ResourceManager::GetMovieThrow : ERROR : Movie resource not found: " + id);
    throw ResourceManagerException(GetErrorText());
}

// The lenient variant of GetImageThrow: an unknown id gives an empty handle and records no error.
// The loaded state is not checked, so the record's handle is returned as it is.
SharedItemRef<PineImage> ResourceManager::GetImage(const std::wstring& id) {
    SysLockGuard guard(&lock);
    auto found = imageMap.find(id);
    if (found == imageMap.end())
        return SharedItemRef<PineImage>();
    return static_cast<ImageRes*>(found->second)->image;
}

// Returns -1 for an unknown id, the same value an unloaded sound has, so callers need just one
// test.
int ResourceManager::GetSoundId(const std::wstring& id) {
    SysLockGuard guard(&lock);
    auto found = soundMap.find(id);
    return found == soundMap.end() ? -1 : static_cast<SoundRes*>(found->second)->soundId;
}

int ResourceManager::GetNumResources(const std::wstring& group) {
    SysLockGuard guard(&lock);
    // The total over all types includes records marked to be skipped, whereas the count for a
    // named group leaves them out.
    if (group.empty())
        return int(imageMap.size() + soundMap.size() + musicMap.size() + fontMap.size() + movieMap.size());
    // Counted over the group's list, which joins group ids the way loading does, so the count
    // always equals the number of loading steps of a fresh group.
    auto found = groupMap.find(group);
    if (found == groupMap.end())
        return 0;
    return int(
        std::count_if(found->second.begin(), found->second.end(), [](BaseRes* res) { return !res->skip; }));
}

} // namespace Pine
