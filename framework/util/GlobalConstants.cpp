/*
 * Builds two read-only tables on first use and hands out references to the same objects for the
 * rest of the run.
 */
#include "framework/util/GlobalConstants.h"

const std::wstring& DefaultCharacterSet() {
    static const std::wstring characters = [] {
        std::wstring text;
        // Both ends are included, from space (32) to tilde (126), which gives 95 characters.
        for (wchar_t c = 32; c <= 126; ++c)
            text.push_back(c);
        return text;
    }();
    return characters;
}

const ManifestAttributeNames& AllowedManifestAttributes() {
    // The lists are matched to the struct's members by position: setDefaults, image, font, sound,
    // music, movie. All have the same type, so a swapped pair would still compile.
    static const ManifestAttributeNames names{
        {L"path", L"idprefix"},
        {L"id",        L"path",          L"nopurge",
         L"noalpha",   L"alphaimage",    L"variant",
         L"alphagrid", L"noblend",       L"wrapmode",
         L"rows",      L"cols",          L"total",
         L"anim",      L"framedelay",    L"begindelay",
         L"enddelay",  L"perframedelay", L"framemap",
         L"colorize",  L"rotation",      L"mirrorx",
         L"mirrory",   L"hue",           L"scalex",
         L"scaley",    L"alias",         L"frames_per_sequence",
         L"mode",      L"splice"},
        {L"id", L"path", L"variant", L"size", L"alias"},
        {L"id", L"path", L"volume", L"alias"},
        {L"id", L"path", L"volume", L"forceload", L"alias"},
        {L"id", L"path", L"preload", L"alias"},
    };
    return names;
}
