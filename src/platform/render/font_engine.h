#pragma once
// Glyphs from TrueType fonts through FreeType, rasterised at the exact pixel size
// they are drawn at and packed into atlas textures (white, coverage in alpha), so
// that text draws as ordinary textured quads. Fonts are the DejaVu family from
// fonts-dejavu-core; a font name is a file name without ".ttf" ("DejaVuSans",
// "DejaVuSerif", "DejaVuSansCondensed"), with its bold and oblique/italic siblings
// found by the usual suffixes. A character the font lacks is taken from DejaVuSans,
// else drawn as the font's missing-glyph box. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/core/math.h"

namespace vistel {

class Texture2D;

class FontEngine {
public:
    struct Glyph {
        float advance = 0;         // pixels to the next pen position
        int left = 0, top = 0;     // bitmap offset from the pen: right, and up from the baseline
        int width = 0, height = 0; // bitmap size in pixels (0 for blanks)
        Vec2 uv0, uv1;             // in the atlas page, lower left and upper right
        int page = -1;             // atlas page; −1 when there is nothing to draw
    };
    struct Metrics {
        float ascender = 0;   // pixels above the baseline
        float descender = 0;  // pixels below it (positive)
        float lineHeight = 0; // ascender + descender
    };
    using FaceId = int;

    // The process-wide engine (fonts load on first use).
    static FontEngine& Get();
    // Where the fonts are: the setting given here, else $VISTEL_FONT_DIR, else
    // /usr/share/fonts/truetype/dejavu. Takes effect for fonts not loaded yet.
    static void SetFontDirectory(std::string dir);
    static std::string FontDirectory();
    // Drops every loaded font and atlas page (tests).
    static void ResetStatics();

    // The face of a font name in a style; the default font when the name is unknown
    // (logged once per name). −1 when not even the default font can be loaded.
    FaceId Face(std::string_view name, bool bold, bool italic);
    Metrics GetMetrics(FaceId face, int pixelSize);
    const Glyph& GetGlyph(FaceId face, char32_t codepoint, int pixelSize);
    // The font's own spacing correction between two characters ("AV" sit closer), in
    // pixels to add to the left one's advance; 0 for fonts or pairs without one.
    float Kerning(FaceId face, char32_t left, char32_t right, int pixelSize);

    const std::vector<std::shared_ptr<Texture2D>>& pages() const { return m_pages; }
    static constexpr int kPageSize = 1024;
    // The atlas never holds more pages (4 MiB each): past that, the page used longest ago
    // is emptied for new glyphs, and its glyphs are rasterised again when next asked for.
    static constexpr size_t kMaxPages = 8;

    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;
    ~FontEngine();

private:
    FontEngine();
    struct FaceData;
    FaceId Load(const std::string& file);
    bool SetSize(FaceData& f, int pixelSize);
    Glyph Rasterise(FaceId face, char32_t codepoint, int pixelSize);
    bool Pack(int w, int h, int& x, int& y, int& page);
    void Used(int page) {
        if (page >= 0) m_pageUse[size_t(page)] = ++m_useClock;
    }

    void* m_library = nullptr;  // FT_Library
    std::vector<std::unique_ptr<FaceData>> m_faces;
    std::map<std::string, FaceId, std::less<>> m_byFile;
    std::map<std::tuple<std::string, bool, bool>, FaceId> m_byName;
    std::map<std::tuple<FaceId, int, char32_t>, Glyph> m_glyphs;
    std::map<std::tuple<FaceId, int, char32_t, char32_t>, float> m_kerning;
    std::vector<std::shared_ptr<Texture2D>> m_pages;
    std::vector<uint64_t> m_pageUse;  // per page, when a glyph on it was last asked for
    uint64_t m_useClock = 0;
    int m_shelfPage = -1, m_shelfX = 0, m_shelfY = 0, m_shelfHeight = 0;
    static std::string s_fontDir;
    static std::unique_ptr<FontEngine> s_instance;
};

// UTF-8 to code points; a malformed sequence gives U+FFFD and resumes at the next byte.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace vistel
