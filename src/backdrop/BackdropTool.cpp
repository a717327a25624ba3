#include "backdrop/BackdropTool.h"

#include "backdrop/Backdrop.h"
#include "backdrop/BackdropView.h"
#include "model/Store.h"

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
    backdrop.start = [](ToolServices& s) { s.models.keep(std::make_unique<Backdrop>()); };
    backdrop.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        QObject::connect(&c.models.get<Backdrop>(), &Backdrop::changed, receiver, changed);
    };
    return backdrop;
}
