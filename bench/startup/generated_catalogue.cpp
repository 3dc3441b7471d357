/*
 * Builds a content catalogue in memory as plain concatenated JSON text and can write it to disk as
 * a served tree. The configuration and strings documents are made first, then the catalogue is
 * padded with further files up to the requested count. The asset list is derived last, because it
 * records the size and checksum of each file's final bytes. No clock or random source is read, so
 * the same arguments give the same catalogue.
 */
#include "startup/generated_catalogue.h"

#include <cstdio>
#include <fstream>

namespace vistel::bench {

namespace {

// Escapes the quote and the backslash and copies every other byte as it is, so the text passed in
// must hold no control characters for the result to be valid JSON.
std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The width is a minimum: 7 at width 2 gives "07", while 123 at width 2 stays "123". The buffer
// cuts the text at 15 characters, which any int fits at the widths used here.
std::string Number(int i, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, i);
    return text;
}

// One string in the four languages, with texts of a real catalogue's length.
std::string StringEntry(const std::string& key, int i) {
    const std::string n = std::to_string(i);
    return "{\"key\":" + Quote(key) + ",\"value\":" + Quote("Beschreibung Nummer " + n + " mit einem kurzen Satz") +
           ",\"valueEN\":" + Quote("Description number " + n + " with a short sentence") +
           ",\"valueES\":" + Quote("Descripcion numero " + n + " con una frase corta") +
           ",\"valuePL\":" + Quote("Opis numer " + n + " z krotkim zdaniem") + "}";
}

std::string Strings(const std::string& prefix, int count) {
    std::string out;
    // The comma goes before each entry but the first, so a count of 0 gives an empty string and
    // the caller's brackets still form a valid array.
    for (int i = 0; i < count; ++i) out += (i ? "," : "") + StringEntry(prefix + ".text" + std::to_string(i), i);
    return out;
}

std::string MainConfig(int products, const std::string& version) {
    std::string list, columns;
    for (int p = 0; p < products; ++p) list += (p ? "," : "") + Quote(ProductName(p));
    // Four tiles a column, as the menu grid shows them.
    for (int p = 0; p < products; p += 4) {
        std::string panels;
        // The second bound lets the last column run short: 6 products give one column of 4 panels
        // and one of 2.
        for (int q = p; q < products && q < p + 4; ++q)
            panels += std::string(q > p ? "," : "") + "{\"type\":0,\"thumbnail\":" + Quote(ProductName(q) + "_thumb.png") +
                      ",\"product\":{\"name\":" + Quote("Product " + Number(q + 1, 2)) + ",\"scene\":" + Quote(ProductName(q)) +
                      ",\"bundleVersionAndroid\":1,\"bundleVersionIos\":1,\"baseRadius\":0.5}}";
        columns += std::string(p ? "," : "") + "{\"panels\":[" + panels + "]}";
    }
    return "{\"version\":" + Quote(version) + ",\"firstrunkey\":\"bench-1\",\"updateurl\":\"https://update.invalid/app\"," +
           "\"products\":[" + list + "],\"preload\":[],\"languages\":[\"DE\",\"EN\",\"ES\",\"PL\"]," +
           "\"strings\":[" + Strings("app", 40) + "],\"grid\":{\"columns\":[" + columns + "]}}";
}

std::string ProductConfig(const std::string& prod) {
    std::string galleries, specs, claims;
    for (int g = 0; g < 2; ++g) {
        std::string slides;
        for (int s = 0; s < 4; ++s) {
            const std::string k = prod + ".gallery" + std::to_string(g) + ".slide" + std::to_string(s);
            // File numbers run on across the galleries while the text keys restart in each:
            // gallery 1, slide 2 is file "_slide6" with the key ".gallery1.slide2".
            slides += std::string(s ? "," : "") + "{\"mediaIsVideo\":" + (s == 3 ? "true" : "false") +
                      ",\"mediaIsLandscape\":true,\"filename\":" + Quote(prod + "_slide" + std::to_string(g * 4 + s) + ".jpg") +
                      ",\"headlineKey\":" + Quote(k + ".headline") + ",\"bodyKey\":" + Quote(k + ".body") + "}";
        }
        galleries += std::string(g ? "," : "") + "{\"name\":" + Quote(prod + ".gallery" + std::to_string(g)) + ",\"slides\":[" + slides + "]}";
    }
    for (int c = 0; c < 2; ++c) {
        std::string entries;
        // The positions are built by putting one digit after "0.", from x 0.1, y 0.9 at s = 0 to x
        // 0.6, y 0.4 at s = 5. The digit trick holds while s + 1 and 9 - s stay between 0 and 9.
        for (int s = 0; s < 6; ++s)
            entries += std::string(s ? "," : "") + "{\"template\":" + std::to_string(s % 3) +
                       ",\"icon\":\"spec_icon.png\",\"bodyKey\":" + Quote(prod + ".spec" + std::to_string(c * 6 + s)) +
                       ",\"position\":{\"x\":0." + std::to_string(s + 1) + ",\"y\":0." + std::to_string(9 - s) + "}}";
        specs += std::string(c ? "," : "") + "{\"name\":" + Quote(prod + ".specs" + std::to_string(c)) + ",\"specs\":[" + entries + "]}";
    }
    for (int c = 0; c < 3; ++c) claims += std::string(c ? "," : "") + "{\"textKey\":" + Quote(prod + ".claim" + std::to_string(c)) + "}";
    return "{\"galleries\":[" + galleries + "],\"specs\":[" + specs + "],\"claims\":[{\"name\":" + Quote(prod + ".claims") +
           ",\"claims\":[" + claims + "]}]}";
}

// FNV-1a: a stand-in for the packer's checksum (the loader only compares it).
uint32_t Checksum(const std::string& bytes) {
    uint32_t h = 2166136261u;
    // Reading the bytes as unsigned keeps values above 127 from being sign-extended into the upper
    // bits of the hash. The multiplication wraps modulo 2^32.
    for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
    return h;
}

const char* MimeOf(const std::string& name) {
    if (name.ends_with(".json")) return "application/json";
    if (name.ends_with(".jpg")) return "image/jpeg";
    if (name.ends_with(".png")) return "image/png";
    if (name.ends_with(".mp4")) return "video/mp4";
    // Every other ending lands here, which covers the ".glb" media files.
    return "model/gltf-binary";
}

std::string AssetList(const std::vector<CatalogueFile>& files) {
    std::string out = "{\"assets\":[";
    out.reserve(files.size() * 220);
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& f = files[i];
        // For a file at the root rfind returns npos, and npos + 1 wraps to 0, so the whole path is
        // taken as the name.
        const std::string name = f.path.substr(f.path.rfind('/') + 1);
        std::string slug = f.path;
        // Keeping the folders in the slug tells apart equal file names in different folders:
        // "prod01/media/a.png" becomes "prod01-media-a-png".
        for (char& c : slug)
            if (c == '/' || c == '.') c = '-';
        out += std::string(i ? "," : "") + "{\"filename\":" + Quote(name) + ",\"slug\":" + Quote(slug) +
               ",\"path\":" + Quote(f.path) + ",\"size\":" + std::to_string(f.bytes.size()) +
               ",\"updated_at\":" + std::to_string(1700000000u + uint32_t(i)) + ",\"mime_type\":" + Quote(MimeOf(name)) +
               ",\"checksum\":" + std::to_string(Checksum(f.bytes)) + "}";
    }
    return out + "]}";
}

}  // namespace

std::string ProductName(int i) { return "prod" + Number(i + 1, 2); }

Catalogue MakeStartCatalogue(int products, int totalFiles, const std::string& version) {
    // Asking for exactly the configuration documents leaves the media loop in MakeCatalogue with
    // nothing to add.
    Catalogue c = MakeCatalogue(products, 2 + 2 * products, version);
    for (int i = 0; c.files.size() < size_t(totalFiles); ++i) {
        const std::string prod = products ? ProductName(i % products) : "media";
        c.files.push_back({prod + "/collection_" + Number(i, 5) + ".json", "{\"strings\":[" + Strings(prod + ".c" + std::to_string(i), 8) + "]}"});
    }
    // Both values from MakeCatalogue cover just the first documents, so they are computed again
    // once the collection files are in.
    c.startFiles = int(c.files.size());
    c.assetList = AssetList(c.files);
    return c;
}

Catalogue MakeCatalogue(int products, int totalFiles, const std::string& version, const std::string& mediaStem) {
    Catalogue c;
    c.files.push_back({"config_vistel.json", MainConfig(products, version)});
    c.files.push_back({"strings.json", "{\"strings\":[" + Strings("shared", 30) + "]}"});
    for (int p = 0; p < products; ++p) {
        const std::string prod = ProductName(p);
        c.files.push_back({prod + "/config_" + prod + ".json", ProductConfig(prod)});
        c.files.push_back({prod + "/strings_" + prod + ".json", "{\"strings\":[" + Strings(prod, 40) + "]}"});
    }
    // Must be taken before the media loop, so that media files are not counted as fetched at
    // start.
    c.startFiles = int(c.files.size());
    // Media spread over the product folders, half of them one folder deeper.
    static const char* const kExtensions[] = {".jpg", ".png", ".mp4", ".glb"};
    // A total below the documents already present adds nothing and removes nothing. With 20
    // products, i = 5 gives "prod06/media/prod06_media00005.png". Without products the "media"
    // folder is used, which also avoids a modulo by zero.
    for (int i = 0; c.files.size() < size_t(totalFiles); ++i) {
        const std::string prod = products ? ProductName(i % products) : "media";
        const std::string name = prod + mediaStem + Number(i, 5) + kExtensions[i % 4];
        const std::string folder = i % 2 ? prod + "/media/" : prod + "/";
        c.files.push_back({folder + name, "media " + std::to_string(i) + " of " + prod});
    }
    c.assetList = AssetList(c.files);
    return c;
}

bool WriteCatalogue(const std::filesystem::path& root, const Catalogue& catalogue) {
    for (const auto& f : catalogue.files) {
        const std::filesystem::path to = root / "2" / f.path;
        // An output stream does not create missing folders. A failure here throws instead of
        // returning false.
        std::filesystem::create_directories(to.parent_path());
        // Binary mode prevents newline translation, which would make the file differ from its
        // listed size and checksum. Files written before a failure stay on disk.
        if (!(std::ofstream(to, std::ios::binary) << f.bytes)) return false;
    }
    // Relies on the loop above having created the "2" folder. The list has no entry for itself.
    return bool(std::ofstream(root / "2" / "AR_media_uploads.json", std::ios::binary) << catalogue.assetList);
}

}  // namespace vistel::bench
