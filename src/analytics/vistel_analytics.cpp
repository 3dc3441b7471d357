#include "analytics/vistel_analytics.h"

#include <cstdint>

#include "analytics/countly_behaviour.h"
#include "platform/core/fields.h"
#include "platform/log/log.h"

namespace vistel {

Ref<CountlyBehaviour> VistelAnalytics::Countly;

namespace {

// One character of UTF-8 text: its code point and its length in bytes. A byte that does
// not start a well-formed sequence counts as one character of its own.
struct CodePoint {
    uint32_t value;
    size_t size;
};

CodePoint Decode(std::string_view s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    auto cont = [&](size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
    auto at = [&](size_t k) { return uint32_t(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    if (b < 0x80) return {b, 1};
    if (b >= 0xC2 && b < 0xE0 && cont(1)) return {(uint32_t(b & 0x1F) << 6) | at(1), 2};
    if (b >= 0xE0 && b < 0xF0 && cont(1) && cont(2)) {
        const uint32_t v = (uint32_t(b & 0x0F) << 12) | (at(1) << 6) | at(2);
        if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) return {v, 3};
    }
    if (b >= 0xF0 && b < 0xF5 && cont(1) && cont(2) && cont(3)) {
        const uint32_t v = (uint32_t(b & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
        if (v >= 0x10000 && v <= 0x10FFFF) return {v, 4};
    }
    return {0xFFFD, 1};
}

// White space as the Unicode "White_Space" property has it.
bool IsWhiteSpace(uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Culture-independent lower case of the letters that can survive into a slug: A-Z, and the
// two non-ASCII capitals whose lower case is an ASCII letter (dotted I, Kelvin sign). Every
// other non-ASCII character becomes "-" whatever its case.
uint32_t Lower(uint32_t c) {
    if (c >= 'A' && c <= 'Z') return c + ('a' - 'A');
    if (c == 0x0130) return 'i';
    if (c == 0x212A) return 'k';
    return c;
}

void RequireName(std::string_view name, const char* operation, std::string_view event) {
    if (name.empty()) {
        Log::Error(std::string(operation) + " name required");
        return;
    }
    VistelAnalytics::SendEvent(event);
}

}  // namespace

void VistelAnalytics::SendOpenStore() { SendEvent("welcome.app.update"); }
void VistelAnalytics::SendWelcomeButton() { SendEvent("welcome.legal.button"); }
void VistelAnalytics::SendListProducts() { SendEvent("product.list"); }

void VistelAnalytics::SendCompare(std::string_view name) {
    RequireName(name, "SendCompare", "compare." + std::string(name));
}
void VistelAnalytics::SendExtraInfo(std::string_view name) {
    RequireName(name, "SendExtraInfo", "extra.info." + std::string(name));
}
void VistelAnalytics::SendLoadMDE(std::string_view name) {
    RequireName(name, "SendLoadMDE", "mde.select." + std::string(name));
}
void VistelAnalytics::SendLoadProduct(std::string_view name) {
    RequireName(name, "SendLoadProduct", "product.select." + std::string(name));
}
void VistelAnalytics::SendProductDesign(std::string_view name, std::string_view color) {
    RequireName(name, "SendProductDesign", "product.design." + std::string(name) + "." + std::string(color));
}
void VistelAnalytics::SendProductFeature(std::string_view name, std::string_view feature) {
    RequireName(name, "SendProductFeature", "product.feature." + std::string(name) + "." + std::string(feature));
}
void VistelAnalytics::SendProductVideo(std::string_view name, std::string_view video) {
    RequireName(name, "SendProductVideo", "product.video." + std::string(name) + "." + std::string(video));
}

void VistelAnalytics::SendEvent(std::string_view eventName) {
    const std::string slug = GenerateSlug(eventName);
    Log::Info("VistelAnalytics event {0}", eventName);
    CountlyBehaviour* client = Countly.get();
    if (!client) {
        Log::Error("VistelAnalytics.SendEvent: no analytics client");
        return;
    }
    client->SendEvent(slug);
}

std::string VistelAnalytics::GenerateSlug(std::string_view str) {
    // 1. Lower case; 2. what is not a-z, 0-9, white space or "-" becomes one "-".
    std::u32string kept;
    for (size_t i = 0; i < str.size();) {
        const CodePoint cp = Decode(str, i);
        i += cp.size;
        const uint32_t c = Lower(cp.value);
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || IsWhiteSpace(c);
        kept += allowed ? char32_t(c) : U'-';
    }
    // 3. Every run of white space becomes one "-".
    std::u32string joined;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (IsWhiteSpace(kept[i])) {
            while (i + 1 < kept.size() && IsWhiteSpace(kept[i + 1])) ++i;
            joined += U'-';
        } else {
            joined += kept[i];
        }
    }
    // 4. Trim white space at both ends, then any white space left becomes "-". After step 3
    // none is left; the step stays so that the key never holds a blank whatever changes above.
    size_t first = 0, last = joined.size();
    while (first < last && IsWhiteSpace(joined[first])) ++first;
    while (last > first && IsWhiteSpace(joined[last - 1])) --last;
    std::string out;
    for (size_t i = first; i < last; ++i) out += IsWhiteSpace(joined[i]) ? '-' : char(joined[i]);
    return out;
}

void VistelAnalytics::ResetStatics() { Countly.reset(); }

void VistelAnalytics::Fields(FieldVisitor& v) { v("countly", countly); }

bool VistelAnalytics::OnMessage(std::string_view name, const MessageArg& arg) {
    if (name == "SendOpenStore") SendOpenStore();
    else if (name == "SendWelcomeButton") SendWelcomeButton();
    else if (name == "SendListProducts") SendListProducts();
    else if (name == "SendCompare") SendCompare(ArgText(arg));
    else if (name == "SendExtraInfo") SendExtraInfo(ArgText(arg));
    else if (name == "SendLoadMDE") SendLoadMDE(ArgText(arg));
    else if (name == "SendLoadProduct") SendLoadProduct(ArgText(arg));
    else return false;
    return true;
}

void VistelAnalytics::Start() { Countly = countly; }

}  // namespace vistel
