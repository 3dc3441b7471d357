/*
 * Finds and opens fonts by name and style, then rasterises their characters into shared atlas
 * pages on demand. Callers resolve a name through Face to an index into m_faces and pass that
 * index, with a pixel size, to GetGlyph, Kerning or GetMetrics. A glyph miss goes through
 * Rasterise, which asks Pack for a cell and copies the coverage in. Faces, glyphs and kerning
 * values are cached in maps, failed lookups included, and a use clock decides which atlas page is
 * recycled at the limit.
 */
#include "platform/render/font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/log/log.h"
#include "platform/media/texture.h"

namespace vistel {

std::string FontEngine::s_fontDir;
std::unique_ptr<FontEngine> FontEngine::s_instance;

struct FontEngine::FaceData {
    FT_Face face = nullptr;
    std::string file;
    int pixelSize = 0;
    FaceId fallback = -1;  // where missing characters come from
};

namespace {
constexpr const char* kDefaultFont = "DejaVuSans";
constexpr int kPadding = 1;  // empty texels around each glyph so that filtering never bleeds
}  // namespace

// The lead byte tells how many continuation bytes follow, and its low bits start the value; each
// continuation adds six bits. The bytes E2 82 AC give extra = 2 and a start of 2, then 0x82, then
// 0x20AC.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        const int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        char32_t cp = extra > 0 ? char32_t(c & (0x3F >> extra)) : 0;
        bool ok = extra > 0 && i + size_t(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // The order matters: ok is false whenever extra is −1, so kMin is not indexed with it.
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(U'\uFFFD');
            // Skipping a single byte keeps a valid character that follows a broken lead byte. E2
            // 82 at the end of the text gives two U+FFFD.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

FontEngine& FontEngine::Get() {
    if (!s_instance) s_instance.reset(new FontEngine);
    return *s_instance;
}

void FontEngine::SetFontDirectory(std::string dir) { s_fontDir = std::move(dir); }

std::string FontEngine::FontDirectory() {
    if (!s_fontDir.empty()) return s_fontDir;
    if (const char* env = std::getenv("VISTEL_FONT_DIR"); env && *env) return env;
    return "/usr/share/fonts/truetype/dejavu";
}

void FontEngine::ResetStatics() {
    s_instance.reset();
    s_fontDir.clear();
}

FontEngine::FontEngine() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) Log::Error("FontEngine: FreeType cannot start");
    m_library = lib;
}

// Faces go first, because FT_Done_FreeType also destroys the faces still open in the library,
// leaving their handles dangling.
FontEngine::~FontEngine() {
    for (auto& f : m_faces)
        if (f->face) FT_Done_Face(f->face);
    if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

// An id is an index into m_faces, which only grows, so it stays valid for the engine's life. A
// file that is missing or that FreeType rejects is remembered as −1 and not tried again.
FontEngine::FaceId FontEngine::Load(const std::string& file) {
    if (auto it = m_byFile.find(file); it != m_byFile.end()) return it->second;
    FaceId id = -1;
    FT_Face face = nullptr;
    if (m_library && std::filesystem::exists(file) &&
        FT_New_Face(static_cast<FT_Library>(m_library), file.c_str(), 0, &face) == 0) {
        auto data = std::make_unique<FaceData>();
        data->face = face;
        data->file = file;
        m_faces.push_back(std::move(data));
        id = FaceId(m_faces.size() - 1);
    }
    m_byFile.emplace(file, id);
    return id;
}

// A missing style degrades to a plainer one: bold italic tries -BoldOblique, -BoldItalic, -Bold
// and then the bare name. The directory is read only for a name and style not seen before.
FontEngine::FaceId FontEngine::Face(std::string_view name, bool bold, bool italic) {
    std::string base(name.empty() ? kDefaultFont : name);
    auto key = std::make_tuple(base, bold, italic);
    if (auto it = m_byName.find(key); it != m_byName.end()) return it->second;

    const std::string dir = FontDirectory();
    std::vector<std::string> suffixes;
    if (bold && italic) suffixes = {"-BoldOblique", "-BoldItalic", "-Bold", ""};
    else if (bold) suffixes = {"-Bold", ""};
    else if (italic) suffixes = {"-Oblique", "-Italic", ""};
    else suffixes = {""};
    FaceId id = -1;
    for (const auto& s : suffixes)
        if ((id = Load(dir + "/" + base + s + ".ttf")) >= 0) break;
    if (id < 0 && base != kDefaultFont) {
        Log::Warning("FontEngine: no font {0} in {1}, using {2}", base, dir, kDefaultFont);
        // The nested call uses the default name, for which neither this branch nor the fallback
        // assignment below calls Face again, so the recursion ends there.
        id = Face(kDefaultFont, bold, italic);
    } else if (id < 0) {
        Log::Error("FontEngine: the default font {0} is missing in {1}", base, dir);
    }
    if (id >= 0 && base != kDefaultFont) m_faces[size_t(id)]->fallback = Face(kDefaultFont, bold, italic);
    m_byName.emplace(key, id);
    return id;
}

// A FreeType face has one current size, shared by glyph loading and kerning, so both call this
// first. The size is recorded only on success, so a failed change is tried again.
bool FontEngine::SetSize(FaceData& f, int pixelSize) {
    if (f.pixelSize == pixelSize) return true;
    if (FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(pixelSize)) != 0) return false;
    f.pixelSize = pixelSize;
    return true;
}

// A bad id or size gives zeros. At 16 pixels and 2048 units per em the scale is 1/128, so an
// ascender of 1536 units becomes 12 pixels.
FontEngine::Metrics FontEngine::GetMetrics(FaceId face, int pixelSize) {
    Metrics m;
    if (face < 0 || size_t(face) >= m_faces.size() || pixelSize <= 0) return m;
    FaceData& f = *m_faces[size_t(face)];
    // From the design units, not the hinted size metrics, so that sizes scale evenly.
    const float scale = float(pixelSize) / float(f.face->units_per_EM);
    m.ascender = float(f.face->ascender) * scale;
    m.descender = float(-f.face->descender) * scale;
    m.lineHeight = m.ascender + m.descender;
    return m;
}

// The reference survives later insertions into the map, but not the recycling of the glyph's page,
// which a later miss can trigger. Copied atlas coordinates go stale at the same moment.
const FontEngine::Glyph& FontEngine::GetGlyph(FaceId face, char32_t cp, int pixelSize) {
    auto key = std::make_tuple(face, pixelSize, cp);
    if (auto it = m_glyphs.find(key); it != m_glyphs.end()) {
        Used(it->second.page);
        return it->second;
    }
    // Rasterise finishes before the new entry exists, so a purge of m_glyphs inside Pack cannot
    // remove the glyph being added.
    const Glyph& g = m_glyphs.emplace(key, Rasterise(face, cp, pixelSize)).first->second;
    Used(g.page);
    return g;
}

// Only the face itself is consulted, not its fallback: a character it lacks has index 0 and gets
// no correction. FreeType reports 26.6 fixed point, so −96 becomes −1.5 pixels.
float FontEngine::Kerning(FaceId face, char32_t left, char32_t right, int pixelSize) {
    if (face < 0 || size_t(face) >= m_faces.size() || pixelSize <= 0 || pixelSize > 512) return 0;
    FaceData& f = *m_faces[size_t(face)];
    if (!FT_HAS_KERNING(f.face)) return 0;
    auto key = std::make_tuple(face, pixelSize, left, right);
    if (auto it = m_kerning.find(key); it != m_kerning.end()) return it->second;
    float k = 0;
    FT_UInt a = FT_Get_Char_Index(f.face, FT_ULong(left)), b = FT_Get_Char_Index(f.face, FT_ULong(right));
    FT_Vector v{0, 0};
    if (a && b && SetSize(f, pixelSize) && FT_Get_Kerning(f.face, a, b, FT_KERNING_DEFAULT, &v) == 0)
        k = float(v.x) / 64.0f;
    m_kerning.emplace(key, k);
    return k;
}

FontEngine::Glyph FontEngine::Rasterise(FaceId face, char32_t cp, int pixelSize) {
    Glyph g;
    if (face < 0 || size_t(face) >= m_faces.size() || pixelSize <= 0 || pixelSize > 512) return g;
    FaceData* f = m_faces[size_t(face)].get();
    FT_UInt index = FT_Get_Char_Index(f->face, FT_ULong(cp));
    // Index 0 is the font's missing-glyph shape; it is kept when the fallback lacks the character
    // too.
    if (index == 0 && f->fallback >= 0) {
        FaceData* fb = m_faces[size_t(f->fallback)].get();
        if (FT_UInt i = FT_Get_Char_Index(fb->face, FT_ULong(cp)); i != 0) {
            f = fb;
            index = i;
        }
    }
    if (!SetSize(*f, pixelSize) || FT_Load_Glyph(f->face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return g;
    FT_GlyphSlot slot = f->face->glyph;
    g.advance = float(slot->advance.x) / 64.0f;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    const FT_Bitmap& bm = slot->bitmap;
    g.width = int(bm.width);
    g.height = int(bm.rows);
    // A space ends here with its advance intact and page −1, so the pen moves but no atlas room is
    // spent.
    if (g.width == 0 || g.height == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) {
        g.width = g.height = 0;
        return g;
    }
    int x = 0, y = 0, page = 0;
    // The cell includes padding on both sides: a 10 by 12 glyph takes 12 by 14 texels, and its
    // pixels begin one texel in from the corner.
    if (!Pack(g.width + 2 * kPadding, g.height + 2 * kPadding, x, y, page)) return g;
    x += kPadding;
    y += kPadding;
    Texture2D& tex = *m_pages[size_t(page)];
    auto px = tex.mutablePixels();
    // The bitmap's first row is its top; texture rows are bottom first.
    for (int row = 0; row < g.height; ++row) {
        const unsigned char* src = bm.buffer + ptrdiff_t(row) * bm.pitch;
        int ty = y + (g.height - 1 - row);
        uint8_t* dst = px.data() + (size_t(ty) * kPageSize + size_t(x)) * 4;
        // Only alpha is written, because the page was filled with white when it was started.
        for (int col = 0; col < g.width; ++col) dst[col * 4 + 3] = src[col];
    }
    const float inv = 1.0f / float(kPageSize);
    g.uv0 = {float(x) * inv, float(y) * inv};
    g.uv1 = {float(x + g.width) * inv, float(y + g.height) * inv};
    g.page = page;
    return g;
}

// Cells are only ever appended at the shelf cursor; room comes back a whole page at a time.
bool FontEngine::Pack(int w, int h, int& x, int& y, int& page) {
    if (w > kPageSize || h > kPageSize) return false;
    // Shelves fill a page from the bottom up; a full page gives way to a fresh one, or,
    // once the atlas holds kMaxPages, to the page used longest ago, emptied.
    auto startPage = [&] {
        int p = 0;
        if (m_pages.size() < kMaxPages) {
            m_pages.push_back(Texture2D::Create(kPageSize, kPageSize));
            m_pageUse.push_back(0);
            p = int(m_pages.size() - 1);
        } else {
            for (size_t i = 1; i < m_pages.size(); ++i)
                if (m_pageUse[i] < m_pageUse[size_t(p)]) p = int(i);
            // Glyphs on the recycled page must leave the cache, or GetGlyph would return
            // coordinates that now point at other glyphs' texels.
            std::erase_if(m_glyphs, [p](const auto& entry) { return entry.second.page == p; });
        }
        auto px = m_pages[size_t(p)]->mutablePixels();
        for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255, px[i + 3] = 0;
        m_shelfPage = p;
        m_shelfX = m_shelfY = m_shelfHeight = 0;
        Used(p);
    };
    if (m_shelfPage < 0) startPage();
    // With the cursor at 1000, a cell 30 wide would end at 1030, past 1024, so it opens a new
    // shelf above the tallest cell of this one.
    if (m_shelfX + w > kPageSize) {  // next shelf
        m_shelfY += m_shelfHeight;
        m_shelfX = 0;
        m_shelfHeight = 0;
    }
    // Checked after the shelf change, which may have raised m_shelfY. A started page has its
    // cursor at zero, and the size test at the top ensures that the cell fits there.
    if (m_shelfY + h > kPageSize) startPage();
    x = m_shelfX;
    y = m_shelfY;
    page = m_shelfPage;
    m_shelfX += w;
    m_shelfHeight = std::max(m_shelfHeight, h);
    return true;
}

}  // namespace vistel
