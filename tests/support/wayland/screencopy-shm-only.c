/*
 * Preloaded into xdg-desktop-portal-wlr 0.7 alone, so it casts from a
 * compositor that renders without a GPU (sway with WLR_RENDERER=pixman).
 *
 * Such a compositor offers each wlr-screencopy frame in shared memory only:
 * "buffer" then "buffer_done", never "linux_dmabuf". Version 0.7 waits for
 * a "linux_dmabuf" event before it takes any format ("unable to receive a
 * valid format from wlr_screencopy"); with no render node to allocate GPU
 * buffers on, it then falls back to the shared-memory frames. So before a
 * frame's "buffer_done" that came without one, this tells it the
 * shared-memory format as a "linux_dmabuf" event as well.
 *
 * It wraps wl_proxy_add_listener for zwlr_screencopy_frame_v1 objects only;
 * every other object, and every other event, passes through untouched.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <string.h>
#include <wayland-client-core.h>

struct frame;

/* zwlr_screencopy_frame_v1's events up to version 3, in the protocol's order. */
struct frame_listener {
    void (*buffer)(void*, struct frame*, uint32_t format, uint32_t width, uint32_t height, uint32_t stride);
    void (*flags)(void*, struct frame*, uint32_t flags);
    void (*ready)(void*, struct frame*, uint32_t sec_hi, uint32_t sec_lo, uint32_t nsec);
    void (*failed)(void*, struct frame*);
    void (*damage)(void*, struct frame*, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    void (*linux_dmabuf)(void*, struct frame*, uint32_t format, uint32_t width, uint32_t height);
    void (*buffer_done)(void*, struct frame*);
};

/* What one frame object was told so far. A cast has one frame in flight;
 * a few slots leave room for several casts at once. */
struct frame_state {
    struct frame* frame;
    const struct frame_listener* listener;
    uint32_t format, width, height;
    int has_shm, has_dmabuf;
};

enum { slots = 16 };
static struct frame_state states[slots];
static unsigned next_slot;
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

static struct frame_state* state_of(struct frame* frame) {
    struct frame_state* found = NULL;
    pthread_mutex_lock(&lock);
    for (unsigned i = 0; i < slots && !found; ++i)
        if (states[i].frame == frame)
            found = &states[i];
    pthread_mutex_unlock(&lock);
    return found;
}

/* wl_shm's two codes of its own; every other wl_shm format is the DRM code. */
static uint32_t drm_format(uint32_t shm_format) {
    if (shm_format == 0)
        return 0x34325241; /* AR24, argb8888 */
    if (shm_format == 1)
        return 0x34325258; /* XR24, xrgb8888 */
    return shm_format;
}

static void on_buffer(void* data, struct frame* frame, uint32_t format, uint32_t width, uint32_t height,
                      uint32_t stride) {
    struct frame_state* s = state_of(frame);
    if (!s)
        return;
    s->format = format;
    s->width = width;
    s->height = height;
    s->has_shm = 1;
    s->listener->buffer(data, frame, format, width, height, stride);
}

static void on_flags(void* data, struct frame* frame, uint32_t flags) {
    struct frame_state* s = state_of(frame);
    if (s)
        s->listener->flags(data, frame, flags);
}

static void on_ready(void* data, struct frame* frame, uint32_t sec_hi, uint32_t sec_lo, uint32_t nsec) {
    struct frame_state* s = state_of(frame);
    if (s)
        s->listener->ready(data, frame, sec_hi, sec_lo, nsec);
}

static void on_failed(void* data, struct frame* frame) {
    struct frame_state* s = state_of(frame);
    if (s)
        s->listener->failed(data, frame);
}

static void on_damage(void* data, struct frame* frame, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    struct frame_state* s = state_of(frame);
    if (s && s->listener->damage)
        s->listener->damage(data, frame, x, y, width, height);
}

static void on_linux_dmabuf(void* data, struct frame* frame, uint32_t format, uint32_t width, uint32_t height) {
    struct frame_state* s = state_of(frame);
    if (!s)
        return;
    s->has_dmabuf = 1;
    if (s->listener->linux_dmabuf)
        s->listener->linux_dmabuf(data, frame, format, width, height);
}

static void on_buffer_done(void* data, struct frame* frame) {
    struct frame_state* s = state_of(frame);
    if (!s)
        return;
    if (s->has_shm && !s->has_dmabuf && s->listener->linux_dmabuf)
        s->listener->linux_dmabuf(data, frame, drm_format(s->format), s->width, s->height);
    if (s->listener->buffer_done)
        s->listener->buffer_done(data, frame);
}

static const struct frame_listener wrapped = {
    on_buffer, on_flags, on_ready, on_failed, on_damage, on_linux_dmabuf, on_buffer_done,
};

int wl_proxy_add_listener(struct wl_proxy* proxy, void (**implementation)(void), void* data) {
    static int (*real)(struct wl_proxy*, void (**)(void), void*);
    if (!real)
        real = (int (*)(struct wl_proxy*, void (**)(void), void*))dlsym(RTLD_NEXT, "wl_proxy_add_listener");
    /* Objects of version 3 or later only: earlier ones have no
     * linux_dmabuf or buffer_done in their listener. */
    if (strcmp(wl_proxy_get_class(proxy), "zwlr_screencopy_frame_v1") != 0 || wl_proxy_get_version(proxy) < 3)
        return real(proxy, implementation, data);
    pthread_mutex_lock(&lock);
    struct frame_state* s = NULL;
    for (unsigned i = 0; i < slots && !s; ++i)
        if (states[i].frame == (struct frame*)proxy)
            s = &states[i];
    if (!s)
        s = &states[next_slot++ % slots];
    memset(s, 0, sizeof *s);
    s->frame = (struct frame*)proxy;
    s->listener = (const struct frame_listener*)implementation;
    pthread_mutex_unlock(&lock);
    return real(proxy, (void (**)(void))&wrapped, data);
}
