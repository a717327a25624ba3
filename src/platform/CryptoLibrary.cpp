#include "platform/CryptoLibrary.h"

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

namespace {

CryptoLibrary open() {
    void* handle = dlopen(TALLYO_LIBCRYPTO_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "tallyo: %s\n", dlerror());
        std::abort();
    }
    CryptoLibrary library;
    bool complete = true;
#define TALLYO_CRYPTO_RESOLVE(name)                                                                           \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                 \
    if (!library.name) {                                                                                      \
        std::fprintf(stderr, "tallyo: %s has no %s\n", TALLYO_LIBCRYPTO_SONAME, #name);                       \
        complete = false;                                                                                     \
    }
    TALLYO_CRYPTO_FUNCTIONS(TALLYO_CRYPTO_RESOLVE)
#undef TALLYO_CRYPTO_RESOLVE
    if (!complete)
        std::abort();
    return library;
}

} // namespace

const CryptoLibrary& libcrypto() {
    static const CryptoLibrary library = open();
    return library;
}
