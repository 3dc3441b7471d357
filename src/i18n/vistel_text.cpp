#include "i18n/vistel_text.h"

#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "i18n/vistel_language.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/ui/layout_rebuilder.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace vistel {

VistelText::~VistelText() { Unsubscribe(); }

void VistelText::Fields(FieldVisitor& v) {
    v("text", text);
    v("defaultText", defaultText);
    v("key", key);
    v("applySpacing", applySpacing);
    v("spacing", spacing);
    v("hideIfEmpty", hideIfEmpty);
}

Text* VistelText::TakeLabel() const { return GetComponent<Text>(); }

void VistelText::OnEnable() { Setup(); }
void VistelText::Start() { Setup(); }

void VistelText::OnDestroy() { Unsubscribe(); }

void VistelText::Unsubscribe() {
    if (m_languageSubscription == 0) return;
    VistelLanguage::OnLanguageChanged.Remove(m_languageSubscription);
    m_languageSubscription = 0;
}

void VistelText::Setup() {
    // Once per component, the first time it runs on an active object: the label and its
    // authored text are taken, and the component follows the language from then on. A
    // copy of a set-up label (Instantiate) arrives with its own label and the authored
    // fallback already in place and only subscribes.
    if (m_languageSubscription == 0 && gameObject()->activeInHierarchy()) {
        if (!text) {
            text = TakeLabel();
            if (text) defaultText = text->text;
        }
        if (text) m_languageSubscription = VistelLanguage::OnLanguageChanged.Add([this] { OnLanguageChanged(); });
    }
    if (text && !key.empty()) Apply();
}

void VistelText::Apply() {
    StopAllCoroutines();
    StartCoroutine(ApplyAfterConfig());
}

Routine VistelText::ApplyAfterConfig() {
    while (!VistelAssetLoader::ConfigReady()) co_await WaitForEndOfFrame();
    Refresh();
}

void VistelText::Refresh() {
    Text* label = text.get();
    if (!label) return;
    if (key.empty()) {
        label->text.clear();
    } else {
        // Without a configuration (nothing loaded yet) the label keeps what the scene
        // authored, as for a key the configuration does not have.
        const auto& config = VistelAssetLoader::Config();
        std::string value = config ? config->GetString(key, defaultText) : defaultText;
        label->text = applySpacing ? ApplyHTMLSpacing(value, spacing) : std::move(value);
    }
    LayoutRebuilder::ForceRebuildLayoutImmediate(label->gameObject()->GetComponent<RectTransform>());
    if (hideIfEmpty && label->text.empty()) {
        if (Object* container = label->gameObject()->parent()) container->SetActive(false);
    }
}

bool VistelText::OnMessage(std::string_view name, const MessageArg&) {
    if (name == "Apply") Apply();
    else if (name == "Refresh") Refresh();
    else return false;
    return true;
}

namespace {

// Length of the UTF-8 sequence that starts at s[i]; a byte that does not start a
// well-formed sequence counts as a character of its own.
size_t SequenceLength(std::string_view s, size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (i + n > s.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

}  // namespace

std::string VistelText::ApplyHTMLSpacing(std::string_view source, int size) {
    if (size <= 0) return std::string(source);
    const std::string blank = "<size=" + std::to_string(size) + "> </size>";
    std::string result;
    result.reserve(source.size() * (1 + blank.size()));
    for (size_t i = 0; i < source.size();) {
        size_t n = SequenceLength(source, i);
        if (i > 0) result += blank;
        result.append(source.substr(i, n));
        i += n;
    }
    return result;
}

}  // namespace vistel
