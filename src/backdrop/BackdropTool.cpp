#include "backdrop/BackdropTool.h"

#include "backdrop/Backdrop.h"
#include "backdrop/BackdropView.h"
#include "model/Store.h"
#include "platform/Power.h"
#include "platform/UserDefaults.h"

namespace {

double backdropWing(const NotchToolContext& c) {
    return c.models.get<Backdrop>().showsInNotch() ? 44 : 0;
}

QWidget* backdropPage(const NotchToolContext& c, NotchModel& model, QWidget* parent) {
    return new BackdropView(
        BackdropView::Context{c.store, c.models.get<Backdrop>(), c.clock, toastsTo(model),
                              hotKeyLabel(comboFor(ShortcutAction::backdrop, c.store.settings().shortcuts))},
        parent);
}

void backdropToggle(const NotchToolContext& c, NotchModel& model) {
    Backdrop& b = c.models.get<Backdrop>();
    const bool wasPlaying = b.playing();
    b.toggle();
    // A start that failed has said so already.
    if (!wasPlaying && !b.playing())
        return;
    model.toast(b.playing() ? QStringLiteral("Backdrop \u00b7 ") + b.mixSummary()
                            : QStringLiteral("Backdrop paused"));
}

void backdropWingInput(const NotchToolContext& c, WingInput& in) {
    const Backdrop& b = c.models.get<Backdrop>();
    in.backdropShowsInNotch = b.showsInNotch();
    in.backdropDucked = b.duck() != Backdrop::Duck::none;
    // The layers are looked up (recordings, packs on disk) only once sound
    // plays, so the start reads nothing of them.
    if (!b.playing())
        return;
    const auto layers = b.mixLayers();
    if (!layers.isEmpty()) {
        in.backdropSymbol = layers.first().symbol;
        in.backdropTint = layers.first().tint;
    }
    in.backdropSummary = b.mixSummary();
}

} // namespace

NotchTool backdropTool() {
    NotchTool backdrop;
    backdrop.tab = NotchModel::Tab::backdrop;
    backdrop.row = {.title = "Backdrop",
                    .symbol = "headphones",
                    .blurb = "Ambient sound to work to: rain, café, noise and more",
                    .group = 0,
                    .place = 2};
    backdrop.hotKeys = {
        {ShortcutAction::backdrop, {11, HotKeyCombo::control | HotKeyCombo::option}, 7, backdropToggle}};
    backdrop.page = backdropPage;
    backdrop.wingRank = 7;
    backdrop.wingWidth = backdropWing;
    backdrop.wingInput = backdropWingInput;
    backdrop.wingClicks = {LeftWing::Primary::backdropSymbol};
    // Configured once the notch is made: it reads the music, the meetings
    // and the power state.
    // The ambient sound: cheap objects now; the sound server, the recordings
    // and the pack library are reached on first use. The call and music
    // readings come from the links.
    backdrop.start = [](ToolServices& s) {
        Backdrop& model = s.models.keep(std::make_unique<Backdrop>());
        Backdrop::Services services;
        services.clock = &s.clock;
        services.audio.output = s.audioOutput;
        if (const auto server = s.defaults.object(QStringLiteral("backdrop.packServer")))
            services.packServer = server->toString();
        PowerEvents* events = &s.powerEvents;
        services.lowPowerMode = [events] { return events->lowPowerMode(); };
        model.configure(services);
        model.setNotices(s.notices);
        model.attach(&s.store);
        const std::function<bool()> paused = s.paused;
        const auto away = [paused] { return paused && paused(); };
        QObject::connect(events, &PowerEvents::systemWillSleep, &model, [&model] { model.setAway(true); });
        QObject::connect(events, &PowerEvents::systemDidWake, &model, [&model, away] { model.setAway(away()); });
        if (s.powerChanged)
            s.powerChanged(&model, [&model, away] { model.setAway(away()); });
    };
    backdrop.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        QObject::connect(&c.models.get<Backdrop>(), &Backdrop::changed, receiver, changed);
    };
    return backdrop;
}
