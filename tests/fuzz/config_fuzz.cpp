// The main configuration: read, looked up as the application does, and written as the
// loader logs it.
#include "content/vistel_config.h"
#include "fuzz/fuzz_support.h"
#include "i18n/vistel_language.h"
#include "platform/json/json_reader.h"
#include "platform/json/json_record_writer.h"

using namespace vistel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Input(data, size);
    // Input that does not parse is an ordinary outcome and ends the run; only what was read goes
    // on to the lookups.
    auto read = ReadJson<VistelConfig>(text);
    if (!read) return 0;
    const VistelConfig& config = *read;
    for (const char* language : {"DE", "EN", "PL"}) {
        // The language is process-wide, so the lookups after this loop run with "PL", whatever the
        // input.
        VistelLanguage::SetLanguage(language);
        // The strings may be absent. At most eight keys are looked up per language, which bounds
        // the work for a long list.
        if (config.strings)
            for (size_t i = 0; i < config.strings->size() && i < 8; ++i) (void)config.GetString((*config.strings)[i].key, "x");
    }
    (void)config.GetString("app.usernameheadline", "x");
    (void)config.ValidLanguage("EN");
    // Calling front on an empty vector is undefined, hence the check.
    if (!config.languages.empty()) (void)config.ValidLanguage(config.languages.front());
    (void)config.GetMediaGallery("g");
    (void)config.GetSpecs("s");
    (void)config.GetClaims("c");
    (void)config.GetPromoPanel(config.startPromoPanel);
    (void)config.GetCatalog("c");
    for (const std::string& product : config.products) (void)config.VistelSceneByID(product, 0);
    (void)WriteJson(config, true);
    return 0;
}
