#include "platform/CryptoLibrary.h"

#include <cstdio>
#include <type_traits>

namespace {

// A stand-in that fails as the library reports failure: a null pointer, a 0
// for "not done", nothing for what returns nothing.
template <class Function> struct Failing;
template <class Result, class... Arguments> struct Failing<Result (*)(Arguments...)> {
    static Result call(Arguments...) {
        if constexpr (!std::is_void_v<Result>)
            return Result{};
    }
};

} // namespace

CryptoLibrary failingCryptoLibrary() {
    CryptoLibrary table;
#define TALLYO_CRYPTO_FAILING(name) table.name = &Failing<decltype(&::name)>::call;
    TALLYO_CRYPTO_FUNCTIONS(TALLYO_CRYPTO_FAILING)
#undef TALLYO_CRYPTO_FAILING
    table.complete = false;
    return table;
}

const CryptoLibrary& libcrypto() {
    const CryptoLibrary& library = CryptoLibrary::get();
    if (library.complete)
        return library;
    static const CryptoLibrary failing = [] {
        std::fprintf(stderr, "tallyo: %s cannot be used: keys, ciphers and digests fail\n",
                     TALLYO_LIBCRYPTO_SONAME);
        return failingCryptoLibrary();
    }();
    return failing;
}
