#include "platform/CryptoLibrary.h"

#include <cstdio>
#include <cstdlib>

const CryptoLibrary& libcrypto() {
    const CryptoLibrary& library = CryptoLibrary::get();
    if (!library.complete) {
        const char* why = dlerror();
        std::fprintf(stderr, "tallyo: cannot use %s%s%s\n", TALLYO_LIBCRYPTO_SONAME, why ? ": " : "", why ? why : "");
        std::abort();
    }
    return library;
}
