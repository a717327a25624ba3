#pragma once

#include <dlfcn.h>

// A library opened at its first use rather than linked into the program:
// every linked library costs each start its loading, and these serve what
// runs later, if at all (a digest, the owner check, an X extension).
//
//     #define XTEST_FUNCTIONS(X) X(XTestQueryExtension) X(XTestFakeKeyEvent)
//     TALLYO_ON_DEMAND_LIBRARY(XTest, "libXtst.so.6", XTEST_FUNCTIONS)
//     ...
//     const XTest& x = XTest::get();
//     if (x.complete) x.XTestFakeKeyEvent(...);
//
// declares the struct XTest with one pointer per function, resolved at the
// first get() (from any thread); `complete` tells whether the library and
// every function were found.
#define TALLYO_ON_DEMAND_POINTER(name) decltype(&::name) name = nullptr;
#define TALLYO_ON_DEMAND_RESOLVE(name)                                                                        \
    table.name = reinterpret_cast<decltype(&::name)>(handle ? dlsym(handle, #name) : nullptr);                \
    table.complete = table.complete && table.name != nullptr;

#define TALLYO_ON_DEMAND_LIBRARY(Table, soname, FUNCTIONS)                                                    \
    struct Table {                                                                                            \
        FUNCTIONS(TALLYO_ON_DEMAND_POINTER)                                                                   \
        bool complete = true;                                                                                 \
        static const Table& get() {                                                                           \
            static const Table loaded = [] {                                                                  \
                Table table;                                                                                  \
                void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);                                         \
                table.complete = handle != nullptr;                                                           \
                FUNCTIONS(TALLYO_ON_DEMAND_RESOLVE)                                                           \
                return table;                                                                                 \
            }();                                                                                              \
            return loaded;                                                                                    \
        }                                                                                                     \
    };
