// A pointer for a compositor that has none (a headless one): made through the
// wlroots virtual-pointer protocol, driven by lines on standard input, each
// answered with "ok" once the compositor has taken it:
//   move X Y     the pointer to (X, Y) of the output, of WIDTH x HEIGHT
//   click X Y    there, then the left button pressed and let go
//   press / release   the left button
// Usage: virtual-pointer WIDTH HEIGHT (WAYLAND_DISPLAY names the compositor).
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
// The protocol's tables, made by wayland-scanner; after the header, so they
// are the ones it declares.
#include "wlr-virtual-pointer-unstable-v1-protocol.c"

#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

zwlr_virtual_pointer_manager_v1* manager = nullptr;
wl_seat* seat = nullptr;

void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}

void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

const wl_registry_listener registry_listener = {global, global_remove};

uint32_t now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

constexpr uint32_t leftButton = 0x110; // BTN_LEFT

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const uint32_t width = uint32_t(std::atoi(argv[1]));
    const uint32_t height = uint32_t(std::atoi(argv[2]));
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        fprintf(stderr, "virtual-pointer: no Wayland compositor\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, nullptr);
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "virtual-pointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    wl_display_roundtrip(display);
    printf("ok\n");
    fflush(stdout);

    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        char verb[32] = "";
        unsigned x = 0;
        unsigned y = 0;
        const int read = sscanf(line, "%31s %u %u", verb, &x, &y);
        const bool at = read == 3 && x <= width && y <= height;
        if (at && (strcmp(verb, "move") == 0 || strcmp(verb, "click") == 0)) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), x, y, width, height);
            zwlr_virtual_pointer_v1_frame(pointer);
        }
        if (strcmp(verb, "press") == 0 || (at && strcmp(verb, "click") == 0)) {
            if (strcmp(verb, "click") == 0)
                wl_display_roundtrip(display);
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), leftButton, WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(pointer);
        }
        if (strcmp(verb, "release") == 0 || (at && strcmp(verb, "click") == 0)) {
            if (strcmp(verb, "click") == 0)
                wl_display_roundtrip(display);
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), leftButton, WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer);
        }
        if (wl_display_roundtrip(display) < 0)
            return 1;
        printf("ok\n");
        fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(manager);
    if (seat)
        wl_seat_destroy(seat);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
