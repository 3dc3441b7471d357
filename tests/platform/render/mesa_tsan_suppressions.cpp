// Linked into the programs that draw with Mesa.
//
// Mesa's software rasteriser hands work to its own threads and synchronises them in
// code that ThreadSanitizer does not instrument, so TSan reports races inside the
// driver that are not races; our own code stays fully checked.
extern "C" const char* __tsan_default_suppressions() {
    return "race:swrast_dri.so\n"
           "race:libgallium\n"
           "race:libLLVM\n";
}

// The driver is loaded with dlopen and has thread-local storage of its own. The leak
// check at exit walks the dynamic TLS blocks that AddressSanitizer saw handed out, and
// on this glibc those records of the driver's threads are stale: the check crashes
// ("Tracer caught signal 11"). Without that tracking the leak check still scans the
// heap, the stacks, the globals and the static TLS.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
