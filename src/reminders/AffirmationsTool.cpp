/*
 * Registers the affirmation rotation as a notch tool with a tab page and a banner under the
 * collapsed notch. Starting the tool creates one Affirmations, leaves it with the shared models
 * and sets two functions there, from which the banner learns the current line and its size. The
 * page, the banner's view and the change watcher look the same object up by type instead, and the
 * two views come back null while it isn't there.
 */
#include "reminders/AffirmationsTool.h"

#include "model/Store.h"
#include "reminders/AffirmationBanner.h"
#include "reminders/Affirmations.h"
#include "reminders/AffirmationsView.h"

namespace {

std::optional<NotchModel::Peek> affirmationBanner(const NotchToolContext& c) {
    const ToolModels& m = c.models;
    const std::optional<QString> line = m.affirmation ? m.affirmation() : std::nullopt;
    if (!line)
        return std::nullopt;
    // The LED sign is 30 high and 460 wide whatever the line, so just the soft style is measured.
    // Height comes first in a Peek, while a QSizeF is built width first.
    if (c.store.settings().affirmationStyle == QLatin1StringView("led"))
        return NotchModel::Peek{30, 460};
    const QSizeF banner = m.affirmationBannerSize ? m.affirmationBannerSize(*line) : QSizeF(0, 0);
    return NotchModel::Peek{banner.height(), banner.width()};
}

QWidget* affirmationBannerView(const NotchToolContext& c, QWidget* parent) {
    Affirmations* affirmations = c.models.find<Affirmations>();
    if (!affirmations)
        return nullptr;
    return new AffirmationBanner(c.store, *affirmations, parent);
}

QWidget* affirmationsPage(const NotchToolContext& c, NotchModel& model, QWidget* parent) {
    Affirmations* affirmations = c.models.find<Affirmations>();
    if (!affirmations)
        return nullptr;
    return new AffirmationsView(c.store, *affirmations, c.clock, toastsTo(model), parent);
}

} // namespace

NotchTool affirmationsTool() {
    NotchTool affirmations;
    affirmations.tab = NotchModel::Tab::affirmations;
    affirmations.row = {.title = "Affirmations",
                        .symbol = "heart.text.square",
                        .blurb = "Kind words under the notch, every so often",
                        .group = 0,
                        .place = 4};
    affirmations.page = affirmationsPage;
    affirmations.banners = {{CollapsedBanner::Kind::affirmation, affirmationBanner, affirmationBannerView}};
    // The rotation exists from here; it gets its store and its gate once the
    // notch is made.
    affirmations.start = [](ToolServices& s) {
        // The models own the object; the pointer captured below is good only as long as they keep
        // it.
        Affirmations* rotation = &s.models.keep(std::make_unique<Affirmations>());
        s.models.affirmation = [rotation] { return rotation->current(); };
        s.models.affirmationBannerSize = [](const QString& line) {
            const Affirmations::BannerSize size = Affirmations::size(line);
            return QSizeF(size.width, size.height);
        };
    };
    affirmations.watch = [](const NotchToolContext& c, QObject* receiver,
                            const std::function<void()>& changed) {
        // The receiver is the connection's context, so the link ends with whichever of the two
        // goes first.
        if (Affirmations* model = c.models.find<Affirmations>())
            QObject::connect(model, &Affirmations::currentChanged, receiver, changed);
    };
    return affirmations;
}
