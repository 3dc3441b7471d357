// Linked into the programs that draw with Mesa. Mesa's software rasteriser hands
// work to its own threads and synchronises them in code that ThreadSanitizer does
// not instrument, so TSan reports races inside the driver that are not races; our
// own code stays fully checked.
extern "C" const char* __tsan_default_suppressions() {
    return "race:swrast_dri.so\n"
           "race:libgallium\n"
           "race:libLLVM\n";
}
