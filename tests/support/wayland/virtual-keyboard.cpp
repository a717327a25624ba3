// A keyboard for a compositor that has none (a headless one): made through
// the virtual-keyboard protocol once, at the start, and kept, as a user's
// keyboard is. (A keyboard that comes later makes sway 1.7 give the keys to
// its focused window again, so a typing tool that connects for each text
// would take the keyboard from wherever it was.) Driven by lines on standard
// input, each answered with "ok" once the compositor has taken it:
//   type TEXT    the text, one key after another (US layout, Shift where
//                a character needs it)
//   key NAME     the key of that key symbol (Return, Escape, ...) pressed
//                and let go
// Usage: virtual-keyboard (WAYLAND_DISPLAY names the compositor).
#include "virtual-keyboard-unstable-v1-client-protocol.h"
// The protocol's tables, made by wayland-scanner; after the header, so they
// are the ones it declares.
#include "virtual-keyboard-unstable-v1-protocol.c"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

namespace {

zwp_virtual_keyboard_manager_v1* manager = nullptr;
wl_seat* seat = nullptr;

void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}

void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

const wl_registry_listener registry_listener = {global, global_remove};

uint32_t now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// evdev codes are xkb's less 8.
constexpr uint32_t evdevOffset = 8;

struct Keyboard {
    zwp_virtual_keyboard_v1* device = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;

    // A key as the compositor hears it, the modifiers it changes told after.
    void send(xkb_keycode_t code, bool down) {
        zwp_virtual_keyboard_v1_key(device, now_ms(), code - evdevOffset,
                                    down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
        xkb_state_update_key(state, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
        zwp_virtual_keyboard_v1_modifiers(device, xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                                          xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                                          xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
                                          xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
    }

    struct Stroke {
        xkb_keycode_t code;
        bool shifted;
    };
    // The key (and whether Shift) giving `sym` on the first layout.
    std::optional<Stroke> strokeFor(xkb_keysym_t sym) const {
        for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap);
             ++code) {
            for (xkb_level_index_t level = 0; level < 2; ++level) {
                const xkb_keysym_t* syms = nullptr;
                const int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms);
                for (int i = 0; i < count; ++i) {
                    if (syms[i] == sym)
                        return Stroke{code, level == 1};
                }
            }
        }
        return std::nullopt;
    }

    bool stroke(xkb_keysym_t sym) {
        const std::optional<Stroke> found = strokeFor(sym);
        if (!found)
            return false;
        const xkb_keycode_t shift = strokeFor(XKB_KEY_Shift_L)->code;
        if (found->shifted)
            send(shift, true);
        send(found->code, true);
        send(found->code, false);
        if (found->shifted)
            send(shift, false);
        return true;
    }
};

} // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        fprintf(stderr, "virtual-keyboard: no Wayland compositor\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, nullptr);
    wl_display_roundtrip(display);
    if (!manager || !seat) {
        fprintf(stderr, "virtual-keyboard: the compositor offers no virtual keyboard\n");
        return 1;
    }

    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    Keyboard keyboard;
    keyboard.keymap =
        context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    if (!keyboard.keymap) {
        fprintf(stderr, "virtual-keyboard: no US keymap (xkb-data)\n");
        return 1;
    }
    keyboard.state = xkb_state_new(keyboard.keymap);
    char* text = xkb_keymap_get_as_string(keyboard.keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    const size_t size = strlen(text) + 1;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != ssize_t(size)) {
        fprintf(stderr, "virtual-keyboard: the keymap could not be passed on\n");
        return 1;
    }
    free(text);
    keyboard.device = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
    zwp_virtual_keyboard_v1_keymap(keyboard.device, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, uint32_t(size));
    wl_display_roundtrip(display);
    close(fd);
    printf("ok\n");
    fflush(stdout);

    char line[1024];
    while (fgets(line, sizeof line, stdin)) {
        std::string command(line);
        while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
            command.pop_back();
        bool done = true;
        if (command.rfind("type ", 0) == 0) {
            for (const char c : command.substr(5))
                done = keyboard.stroke(xkb_utf32_to_keysym(uint32_t(static_cast<unsigned char>(c)))) && done;
        } else if (command.rfind("key ", 0) == 0) {
            const xkb_keysym_t sym = xkb_keysym_from_name(command.substr(4).c_str(), XKB_KEYSYM_NO_FLAGS);
            done = sym != XKB_KEY_NoSymbol && keyboard.stroke(sym);
        } else {
            done = false;
        }
        if (wl_display_roundtrip(display) < 0)
            return 1;
        if (done)
            printf("ok\n");
        else
            printf("not typed: %s\n", command.c_str());
        fflush(stdout);
    }
    zwp_virtual_keyboard_v1_destroy(keyboard.device);
    xkb_state_unref(keyboard.state);
    xkb_keymap_unref(keyboard.keymap);
    xkb_context_unref(context);
    wl_seat_destroy(seat);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
