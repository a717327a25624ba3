/*
 * Lists the monitors the X server is driving and reads, sets and restores their gamma ramps. The
 * connection and the RandR library are opened by the first call that needs them, and one failure
 * is remembered for good. outputs() has to run before the gamma methods, because it records which
 * CRTC drives each output and they look the id up there. The first ramps read for an output are
 * kept as its originals until restoreTransfers() writes them back.
 */
#include "platform/DisplayOutputs.h"

#include "platform/OnDemandLibrary.h"
#include "platform/linux/Edid.h"
#include "platform/linux/XErrorTrap.h"

#include <QGuiApplication>
#include <QHash>
#include <QScreen>

#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// RandR's client library, opened at the first use (see platform/OnDemandLibrary.h).
#define XRANDR_FUNCTIONS(X) X(XRRQueryExtension) X(XRRGetScreenResourcesCurrent) X(XRRGetOutputPrimary) X(XRRGetOutputInfo) X(XRRGetCrtcInfo) X(XRRFreeCrtcInfo) X(XRRFreeOutputInfo) X(XRRFreeScreenResources) X(XRRGetCrtcGammaSize) X(XRRGetCrtcGamma) X(XRRFreeGamma) X(XRRAllocGamma) X(XRRSetCrtcGamma) X(XRRGetOutputProperty)
TALLYO_ON_DEMAND_LIBRARY(XRandrLibrary, "libXrandr.so.2", XRANDR_FUNCTIONS)

const XRandrLibrary& xrandr() {
    return XRandrLibrary::get();
}

// The X server's outputs through XRandR, on a connection of its own opened
// at first use.
class XRandrOutputs final : public DisplayOutputs {
public:
    XRandrOutputs() {
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            connect(app, &QGuiApplication::screenAdded, this, &DisplayOutputs::outputsChanged);
            connect(app, &QGuiApplication::screenRemoved, this, &DisplayOutputs::outputsChanged);
        }
    }
    ~XRandrOutputs() override {
        if (display_)
            XCloseDisplay(display_);
    }

    QList<DisplayOutput> outputs() override {
        QList<DisplayOutput> list;
        if (!open())
            return list;
        // An output or CRTC can vanish between two of these requests. Inside the trap that gives a
        // null reply, which the loop skips, instead of ending the process.
        XErrorTrap trap(display_);
        XRRScreenResources* res = xrandr().XRRGetScreenResourcesCurrent(display_, root_);
        if (!res)
            return list;
        // RandR reports device pixels and the frames are device-independent: at a ratio of 2, a
        // CRTC 3840 wide at x 3840 becomes 1920 wide at x 1920. The primary screen's ratio is used
        // for every output.
        const double ratio = qGuiApp && qGuiApp->primaryScreen() ? qGuiApp->primaryScreen()->devicePixelRatio() : 1.0;
        const RROutput primary = xrandr().XRRGetOutputPrimary(display_, root_);
        QHash<RRCrtc, RROutput> firstOnCrtc;
        for (int i = 0; i < res->noutput; ++i) {
            XRROutputInfo* info = xrandr().XRRGetOutputInfo(display_, res, res->outputs[i]);
            if (!info)
                continue;
            // A monitor that is plugged in but switched off has no CRTC, so it has neither a frame
            // nor gamma and is left out.
            if (info->connection == RR_Connected && info->crtc) {
                XRRCrtcInfo* crtc = xrandr().XRRGetCrtcInfo(display_, res, info->crtc);
                if (crtc) {
                    DisplayOutput o;
                    o.id = quint32(res->outputs[i]);
                    o.connector = QString::fromLocal8Bit(info->name, info->nameLen);
                    o.frame = QRectF(crtc->x / ratio, crtc->y / ratio, crtc->width / ratio, crtc->height / ratio);
                    o.builtin = builtinConnector(o.connector);
                    o.edid = edid(res->outputs[i]);
                    const EdidInfo e = parseEdid(o.edid);
                    o.vendor = e.vendor;
                    o.model = e.model;
                    o.serial = e.serial;
                    o.name = !e.name.isEmpty() ? e.name : (o.builtin ? QStringLiteral("Built-in Display") : o.connector);
                    // Outputs sharing a CRTC show the same picture. The first one in the server's
                    // order counts as the source and later ones as its mirrors, even if a later
                    // one is the primary.
                    o.mirrors = firstOnCrtc.contains(info->crtc);
                    if (!o.mirrors)
                        firstOnCrtc.insert(info->crtc, res->outputs[i]);
                    crtcs_.insert(o.id, info->crtc);
                    // The primary output goes to the front; the others keep the server's order.
                    if (res->outputs[i] == primary)
                        list.prepend(o);
                    else
                        list.append(o);
                    xrandr().XRRFreeCrtcInfo(crtc);
                }
            }
            xrandr().XRRFreeOutputInfo(info);
        }
        xrandr().XRRFreeScreenResources(res);
        return list;
    }

    int gammaCapacity(quint32 id) override {
        if (!open() || !crtcs_.contains(id))
            return 0;
        XErrorTrap trap(display_);
        return xrandr().XRRGetCrtcGammaSize(display_, crtcs_.value(id));
    }

    std::optional<GammaTables> transfer(quint32 id) override {
        if (!open() || !crtcs_.contains(id))
            return std::nullopt;
        XErrorTrap trap(display_);
        XRRCrtcGamma* gamma = xrandr().XRRGetCrtcGamma(display_, crtcs_.value(id));
        if (!gamma)
            return std::nullopt;
        GammaTables t;
        for (int i = 0; i < gamma->size; ++i) {
            t.red.append(gamma->red[i] / 65535.0f);
            t.green.append(gamma->green[i] / 65535.0f);
            t.blue.append(gamma->blue[i] / 65535.0f);
        }
        xrandr().XRRFreeGamma(gamma);
        // Only the first read is kept, so reading again after setTransfer() doesn't replace the
        // originals with changed ramps.
        if (!originals_.contains(id))
            originals_.insert(id, t);
        return t;
    }

    void setTransfer(quint32 id, const GammaTables& tables) override {
        // The ramps before the first change are what a restore gives back.
        if (!originals_.contains(id))
            transfer(id);
        write(id, tables);
    }

    void restoreTransfers() override {
        // Works on a copy with the record already emptied, so the next transfer() or setTransfer()
        // records the ramps afresh.
        const auto originals = originals_;
        originals_.clear();
        for (auto it = originals.constBegin(); it != originals.constEnd(); ++it)
            write(it.key(), it.value());
    }

private:
    void write(quint32 id, const GammaTables& tables) {
        if (!open() || !crtcs_.contains(id) || tables.red.isEmpty())
            return;
        XErrorTrap trap(display_);
        const int size = xrandr().XRRGetCrtcGammaSize(display_, crtcs_.value(id));
        // The tables must have exactly as many entries as the CRTC's ramp: 256 values for a ramp
        // of 1024 are dropped without a change. The loop below relies on this for its indexes.
        if (size != tables.red.size() || tables.green.size() != size || tables.blue.size() != size)
            return;
        XRRCrtcGamma* gamma = xrandr().XRRAllocGamma(size);
        // Rounds to the nearest step, so 0.5 gives 32768 and 1.0 gives 65535. Without the clamp, a
        // value above 1 wouldn't fit in 16 bits.
        const auto word = [](float v) { return (unsigned short)(std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f); };
        for (int i = 0; i < size; ++i) {
            gamma->red[i] = word(tables.red[i]);
            gamma->green[i] = word(tables.green[i]);
            gamma->blue[i] = word(tables.blue[i]);
        }
        xrandr().XRRSetCrtcGamma(display_, crtcs_.value(id), gamma);
        xrandr().XRRFreeGamma(gamma);
        XFlush(display_);
    }

    bool open() {
        if (display_)
            return true;
        if (tried_)
            return false;
        // Set before the attempt, so a missing server or extension costs one try and later calls
        // return at once.
        tried_ = true;
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            return false;
        int event = 0, error = 0;
        // The library check comes first, as XRRQueryExtension is itself one of the functions
        // loaded from it.
        if (!xrandr().complete || !xrandr().XRRQueryExtension(display_, &event, &error)) {
            XCloseDisplay(display_);
            display_ = nullptr;
            return false;
        }
        root_ = DefaultRootWindow(display_);
        return true;
    }

    QByteArray edid(RROutput output) {
        // True asks only for an existing atom; None means nobody has defined EDID on this server,
        // so no output can carry it.
        const Atom atom = XInternAtom(display_, "EDID", True);
        if (atom == None)
            return {};
        unsigned char* data = nullptr;
        int format = 0;
        unsigned long items = 0, after = 0;
        Atom type = None;
        QByteArray bytes;
        // The length counts 32-bit units, so 128 reads up to 512 bytes: the 128-byte base block
        // and three extensions.
        if (xrandr().XRRGetOutputProperty(display_, output, atom, 0, 128, False, False, AnyPropertyType, &type, &format,
                                 &items, &after, &data) == Success &&
            data) {
            // Only with format 8 does the item count equal the number of bytes.
            if (format == 8)
                bytes = QByteArray(reinterpret_cast<const char*>(data), int(items));
            XFree(data);
        }
        return bytes;
    }

    Display* display_ = nullptr;
    Window root_ = 0;
    bool tried_ = false;
    QHash<quint32, RRCrtc> crtcs_;
    QHash<quint32, GammaTables> originals_;
};

} // namespace

// Built at the first call, which must come after the QGuiApplication exists for the screen signals
// to be connected.
DisplayOutputs& DisplayOutputs::system() {
    static XRandrOutputs outputs;
    return outputs;
}
