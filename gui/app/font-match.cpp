#include "gui/app/font-match.h"

#include "platform/loaded-symbols.h"

#include <cstring>
#include <initializer_list>

namespace {

using MatchFn = FcPattern* (*)(FcConfig*, FcPattern*, FcResult*);

MatchFn libraryMatch()
{
    static const MatchFn fn =
        reinterpret_cast<MatchFn>(OrvoPlatform::LoadedSymbols::nextDefinition("FcFontMatch"));
    return fn;
}

// The pattern's one file, when a match on it can be narrowed: fontconfig
// reads the pattern's file as a glob, so a file with '*' or '?' is left to it.
const FcChar8* narrowingFile(FcPattern* pattern)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
    FcValue more;
    if (FcPatternGet(pattern, FC_FILE, 1, &more) != FcResultNoId) return nullptr;
    if (std::strpbrk(reinterpret_cast<const char*>(file), "*?")) return nullptr;
    return file;
}

// fontconfig's case-blind comparison, walked in ASCII for as long as both
// names are ASCII, where its folding is plain: paths differ early, and most
// fonts are told apart in a few bytes.
bool sameIgnoringCase(const FcChar8* a, const FcChar8* b)
{
    for (;; ++a, ++b) {
        if ((*a | *b) & 0x80) return FcStrCmpIgnoreCase(a, b) == 0;
        if (FcToLower(*a) != FcToLower(*b)) return false;
        if (*a == 0) return true;
    }
}

enum class Candidate
{
    No,
    Yes,
    Unsure
};

// A font scores as well as the file itself on the file when it names the file
// in any case (fontconfig ranks that next to an exact name, above any other),
// or names no file at all (fontconfig skips what a font lacks).
Candidate candidate(FcPattern* font, const FcChar8* file)
{
    FcPatternIter it;
    if (!FcPatternFindIter(font, &it, FC_FILE)) return Candidate::Yes;
    const int count = FcPatternIterValueCount(font, &it);
    for (int at = 0; at < count; ++at) {
        FcValue value;
        if (FcPatternIterGetValue(font, &it, at, &value, nullptr) != FcResultMatch ||
            value.type != FcTypeString)
            return Candidate::Unsure;
        if (sameIgnoringCase(value.u.s, file)) return Candidate::Yes;
    }
    return Candidate::No;
}

} // namespace

FcFontSet* FontMatch::fontsOfFile(FcConfig* config, FcPattern* pattern)
{
    const FcChar8* file = pattern ? narrowingFile(pattern) : nullptr;
    if (!file) return nullptr;
    // Held as fontconfig's own match holds it, should another thread replace
    // the current configuration meanwhile.
    FcConfig* held = FcConfigReference(config);
    if (!held) return nullptr;
    FcFontSet* fonts = FcFontSetCreate();
    bool sure = fonts != nullptr;
    // The system's fonts, then the application's, as fontconfig walks them:
    // among equal scores the first font wins.
    for (const FcSetName which : {FcSetSystem, FcSetApplication}) {
        const FcFontSet* all = sure ? FcConfigGetFonts(held, which) : nullptr;
        for (int i = 0; all && sure && i < all->nfont; ++i) {
            FcPattern* font = all->fonts[i];
            switch (candidate(font, file)) {
            case Candidate::No:
                break;
            case Candidate::Unsure:
                sure = false;
                break;
            case Candidate::Yes:
                FcPatternReference(font);
                if (!FcFontSetAdd(fonts, font)) {
                    FcPatternDestroy(font);
                    sure = false;
                }
                break;
            }
        }
    }
    FcConfigDestroy(held);
    if (sure && fonts->nfont > 0) return fonts;
    if (fonts) FcFontSetDestroy(fonts);
    return nullptr;
}

FcPattern* FontMatch::matchAmongAll(FcConfig* config, FcPattern* pattern, FcResult* result)
{
    if (const MatchFn fn = libraryMatch()) return fn(config, pattern, result);
    *result = FcResultNoMatch;
    return nullptr;
}

extern "C" FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result)
{
    FcFontSet* fonts = FontMatch::fontsOfFile(config, pattern);
    if (!fonts) return FontMatch::matchAmongAll(config, pattern, result);
    FcPattern* match = FcFontSetMatch(config, &fonts, 1, pattern, result);
    FcFontSetDestroy(fonts);
    return match ? match : FontMatch::matchAmongAll(config, pattern, result);
}
