/*
 * Describes the shelf to the notch as a tool: a table of texts, ranks and callbacks for the host
 * to run. The start callback creates the store, equips it and opens it; the page, wing and watch
 * callbacks look up that same store in the models, so start has to come first. The page gets its
 * links to the notch, desktop and clipboard as functions in a ShelfContext.
 */
#include "shelf/ShelfTool.h"

#include "model/Store.h"
#include "platform/DeviceShare.h"
#include "platform/FileManager.h"
#include "platform/ImageEngine.h"
#include "platform/Pasteboard.h"
#include "shelf/ShelfLink.h"
#include "shelf/ShelfStore.h"
#include "shelf/ShelfView.h"
#include "shelf/Thumbnails.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace {

QWidget* shelfPage(const NotchToolContext& c, NotchModel& model, QWidget* parent) {
    // Guarded, because the callbacks below stay with the page and may be called after the model is
    // gone.
    QPointer<NotchModel> notch(&model);
    // May be null, in which case copying does nothing.
    Pasteboard* pasteboard = c.models.find<Pasteboard>();
    ShelfContext context{
        .shelf = c.models.get<ShelfStore>(),
        .engine = ImageEngine::system(),
        .share = DeviceShare::system(),
        .toast = toastsTo(model),
        .collapse = collapses(model),
        .dragActive =
            [notch](bool active) {
                if (notch)
                    notch->setShelfDragActive(active);
            },
        // A link opens its page; the desktop has no type for the file itself.
        .open = [](const QString& path) { QDesktopServices::openUrl(shelflink::openTarget(path)); },
        .reveal = [](const QString& path) { revealInFileManager(path); },
        .copy =
            [pasteboard](const QString& path) {
                if (pasteboard)
                    pasteboard->writeFiles({QUrl::fromLocalFile(path)});
            },
    };
    auto* page = new ShelfView(std::move(context), parent);
    // The signal tells only of later changes, so a page made in the middle of a drag needs the
    // current state first.
    page->setDropTargeted(model.shelfDropTargeted());
    QObject::connect(&model, &NotchModel::shelfDropTargetedChanged, page,
                     [page, notch] { page->setDropTargeted(notch && notch->shelfDropTargeted()); });
    return page;
}

double shelfWing(const NotchToolContext& c) {
    const ShelfStore& shelf = c.models.get<ShelfStore>();
    // The list is checked too: removing the last item while the flag is still up brings the width
    // back to 0.
    return shelf.justAdded() && !shelf.items().isEmpty() ? 40 : 0;
}

void shelfWingInput(const NotchToolContext& c, WingInput& in) {
    const ShelfStore& shelf = c.models.get<ShelfStore>();
    in.shelfJustAdded = shelf.justAdded();
    in.shelfCount = int(shelf.items().size());
}

} // namespace

NotchTool shelfTool() {
    NotchTool shelf;
    shelf.tab = NotchModel::Tab::shelf;
    shelf.row = {.title = "Shelf",
                 .symbol = "tray",
                 .holdingSymbol = "tray.full.fill",
                 .blurb = "Park files, convert and crop images",
                 .help = "Shelf — drop files on the notch",
                 .group = 1,
                 .place = 2};
    shelf.page = shelfPage;
    shelf.holdsItems = [](const NotchToolContext& c) {
        return !c.models.get<ShelfStore>().items().isEmpty();
    };
    shelf.wingRank = 9;
    shelf.wingWidth = shelfWing;
    shelf.wingInput = shelfWingInput;
    // The shelf keeps its folder and index beside the data file.
    shelf.start = [](ToolServices& s) {
        ShelfStore& store = s.models.keep(std::make_unique<ShelfStore>());
        store.setNotices(s.notices);
        // The store calls this on a pool thread, so it captures nothing and works from its
        // arguments alone.
        store.setThumbnailer([](const QString& path, const QSize& pixels) {
            return Thumbnails::make(path, pixels, ImageEngine::system());
        });
        // Comes last, because opening loads the index at once and may already post a notice.
        store.open(s.store.dataFolder(), s.clock);
    };
    shelf.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        // This signal covers the list and the just-added flag; thumbnails and savings have their
        // own and don't reach the host here. With receiver as context, the connection ends when it
        // is destroyed.
        QObject::connect(&c.models.get<ShelfStore>(), &ShelfStore::changed, receiver, changed);
    };
    return shelf;
}
