// The module is looked for only relative to the running program, never in another installation:
// it calls into the program's own core, so it must come from the same build.
#include "desktop_module.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

#include "bind.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAVRO_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KAVRO_ADDRESS_SANITIZER 1
#endif

#ifdef KAVRO_ADDRESS_SANITIZER
// The module and the Qt libraries it brings are loaded late, so their thread-local variables live
// in blocks glibc allocates on demand. The sanitizer runtime's own bookkeeping of such blocks
// guesses their bounds from a header glibc no longer writes: a block that happens to start 16
// bytes into a page gets the allocator's chunk header taken for its start and size, and the
// exit-time leak check, scanning that range in a thread still alive then, dies on a wild read.
// The blocks are ordinary heap memory reachable from each thread's own TLS, so the leak check
// finds what they point to without that bookkeeping. ASAN_OPTIONS still overrides this.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options();

extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

bool desktop_display_present()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

DesktopMain load_desktop(std::string& error)
{
    error.clear();
    std::string dir = program_dir();
    if (dir.empty()) {
        error = "the program's own directory is unknown";
        return nullptr;
    }
    const std::string candidates[] = {
        dir + "/" KAVRO_MODULE_FILE,
        dir + "/" KAVRO_MODULE_RELDIR "/" KAVRO_MODULE_FILE,
    };
    for (const std::string& path : candidates) {
        // Bound at once, so that a missing library or symbol is reported here, not mid-edit.
        // Never unloaded: the sanitizers' exit-time reports need its code still mapped.
        if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            if (void* entry = dlsym(module, "kavro_desktop_main"))
                return reinterpret_cast<DesktopMain>(entry);
            error = dlerror();
            return nullptr;
        }
        std::string why = dlerror();
        // A module that is there but will not load is the one to report; an installed one
        // must not stand in for a broken one of the build.
        if (access(path.c_str(), F_OK) == 0) {
            error = why;
            return nullptr;
        }
        if (error.empty())
            error = why;
    }
    return nullptr;
}
