/*
 * Finds an installed font that has a given letter. The first request loads fontconfig's sorted
 * list, keeps the usable fonts and moves the CJK ones to the front. Each letter is then looked up
 * by walking that list, and the answer is kept, including the answer that no font has it.
 */
#include "platform/graphics/FallbackFonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace pf {

namespace {

// The languages the game's texts are written in, first the one whose letters the fonts most often lack.
constexpr const char* kTextLanguages[] = {"zh-cn", "ja"};
// Wider than the text languages: a font for any one of these counts as CJK.
constexpr const char* kCjkLanguages[] = {"zh-cn", "zh-tw", "ja", "ko"};

struct Candidate {
    FontFace face;
    FcCharSet* letters;  // owned by the candidate list's font set
};

// Only an exact language match counts, not the same language for another territory. A font that
// lists no languages is not CJK.
bool speaksCjk(FcPattern* font) {
    FcLangSet* languages = nullptr;
    if (FcPatternGetLangSet(font, FC_LANG, 0, &languages) != FcResultMatch) return false;
    return std::any_of(std::begin(kCjkLanguages), std::end(kCjkLanguages), [&](const char* language) {
        return FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language)) == FcLangEqual;
    });
}

// Every scalable font fontconfig knows, in its order of preference for the game's languages,
// the CJK fonts first.
class CandidateList {
public:
    // Loads a configuration owned by this object, which the destructor therefore destroys.
    CandidateList() : config_(FcInitLoadConfigAndFonts()) {
        if (!config_) return;
        FcPattern* pattern = FcPatternCreate();
        for (const char* language : kTextLanguages) {
            FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
        }
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // The configuration's rules and then the defaults must fill in the pattern before
        // FcFontSort() can rank by it.
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // FcFalse keeps fonts whose letters are already covered by earlier ones; collect() may
        // drop those earlier fonts or move them back.
        fonts_ = FcFontSort(config_, pattern, FcFalse, nullptr, &result);
        FcPatternDestroy(pattern);
        if (fonts_) collect();
    }
    ~CandidateList() {
        // The candidates' letter sets point into this font set, so it lives as long as they are
        // searched.
        if (fonts_) FcFontSetDestroy(fonts_);
        if (config_) FcConfigDestroy(config_);
    }
    CandidateList(const CandidateList&) = delete;
    CandidateList& operator=(const CandidateList&) = delete;

    std::optional<FontFace> faceFor(char32_t letter) const {
        for (const Candidate& candidate : candidates_) {
            if (FcCharSetHasChar(candidate.letters, FcChar32(letter))) return candidate.face;
        }
        return std::nullopt;
    }

private:
    // Splits the fonts into two groups and joins them again, keeping fontconfig's order inside
    // each.
    void collect() {
        std::vector<Candidate> cjk, others;
        for (int i = 0; i < fonts_->nfont; ++i) {
            FcPattern* font = fonts_->fonts[i];
            FcChar8* file = nullptr;
            FcCharSet* letters = nullptr;
            FcBool scalable = FcFalse;
            int index = 0;
            // Skips a font without a file, a letter set or a scalable outline. The path is copied
            // below, while the letter set stays borrowed.
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
                FcPatternGetCharSet(font, FC_CHARSET, 0, &letters) != FcResultMatch ||
                FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) {
                continue;
            }
            // The result goes unchecked because a missing index leaves 0, the first face.
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            (speaksCjk(font) ? cjk : others).push_back({{reinterpret_cast<const char*>(file), index}, letters});
        }
        candidates_ = std::move(cjk);
        candidates_.insert(candidates_.end(), others.begin(), others.end());
    }

    FcConfig* config_ = nullptr;
    FcFontSet* fonts_ = nullptr;
    std::vector<Candidate> candidates_;
};

}  // namespace

std::optional<FontFace> fallbackFaceFor(char32_t letter) {
    static const CandidateList candidates;
    static std::unordered_map<char32_t, std::optional<FontFace>> answers;
    auto found = answers.find(letter);
    // An empty answer is stored as well, so a letter no font has is not searched for again.
    if (found == answers.end()) found = answers.emplace(letter, candidates.faceFor(letter)).first;
    return found->second;
}

}  // namespace pf
