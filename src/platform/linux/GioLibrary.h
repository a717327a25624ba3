#pragma once

#include "platform/OnDemandLibrary.h"

#include <gio/gdesktopappinfo.h>

// GIO and GObject, opened at the first desktop entry read or application
// started (see platform/OnDemandLibrary.h): linked, they and the libraries
// they bring (libmount, SELinux's, libffi) cost every start some 3 ms before
// main, for entries nothing reads until after the first frame. GLib itself
// stays linked: Qt's event loop loads it anyway.
#define TALLYO_GIO_FUNCTIONS(X)                                                                                \
    X(g_object_new)                                                                                            \
    X(g_object_unref)                                                                                          \
    X(g_type_register_static_simple)                                                                           \
    X(g_app_launch_context_get_type)                                                                           \
    X(g_app_info_get_commandline)                                                                              \
    X(g_app_info_get_id)                                                                                       \
    X(g_app_info_launch_uris)                                                                                  \
    X(g_desktop_app_info_new_from_filename)                                                                    \
    X(g_desktop_app_info_new_from_keyfile)                                                                     \
    X(g_desktop_app_info_get_is_hidden)                                                                        \
    X(g_desktop_app_info_get_nodisplay)                                                                        \
    X(g_desktop_app_info_get_startup_wm_class)                                                                 \
    X(g_desktop_app_info_get_string)                                                                           \
    X(g_desktop_app_info_get_string_list)
TALLYO_ON_DEMAND_LIBRARY(GioLibrary, "libgio-2.0.so.0", TALLYO_GIO_FUNCTIONS)

// GDesktopAppInfo is a GAppInfo: GObject's checked cast (G_APP_INFO) would
// need GObject linked, and the pointer is the same.
inline GAppInfo* asAppInfo(GDesktopAppInfo* info) {
    return reinterpret_cast<GAppInfo*>(info);
}
