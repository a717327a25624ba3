/*
 * Lets the user choose a screen or window to record. SourcePicker::show() opens a floating panel
 * over a fresh model, and load() fills that model with displays and windows, then fetches
 * thumbnails one after another. The panel and its cells redraw on the model's changed signal, and
 * the option chips write to the store and follow it back. Any choice or cancel ends in finish(),
 * which closes the panel and passes a picked source on after a short delay. resolveTarget() stands
 * apart and turns a source into its present place on a screen.
 */
#include "studio/SourcePicker.h"
#include "model/SettingsWatch.h"

#include "model/Store.h"
#include "platform/AccessoryWindow.h"
#include "platform/Workspace.h"
#include "studio/StudioParts.h"
#include "ui/Controls.h"
#include "ui/DrawnShape.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/WindowCard.h"

#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

using Item = SourcePickerModel::Item;

// MARK: model

SourcePickerModel::SourcePickerModel(Sources sources, QObject* parent)
    : QObject(parent), sources_(std::move(sources)) {}

QString SourcePickerModel::modeTitle(Mode mode) {
    return mode == Mode::screens ? QStringLiteral("Entire screen") : QStringLiteral("Window");
}

void SourcePickerModel::setMode(Mode mode) {
    // Choosing the current mode again keeps the selection as it is and redraws nothing.
    if (mode_ == mode)
        return;
    mode_ = mode;
    // The selection stays when the new list holds it, else the first item.
    const QList<Item> list = current();
    const bool kept = selection_ && std::any_of(list.begin(), list.end(), [&](const Item& i) { return i.id == *selection_; });
    // With an empty list nothing is selected, which also disables the start button.
    if (!kept)
        selection_ = list.isEmpty() ? std::nullopt : std::optional<QString>(list.first().id);
    Q_EMIT changed();
}

std::optional<Item> SourcePickerModel::selectedItem() const {
    if (!selection_)
        return std::nullopt;
    // Looks through both lists whatever the mode is. An id found in neither gives nothing, as does
    // an empty selection.
    for (const QList<Item>* list : {&screens_, &windows_})
        for (const Item& i : *list)
            if (i.id == *selection_)
                return i;
    return std::nullopt;
}

void SourcePickerModel::select(const QString& id) {
    selection_ = id;
    Q_EMIT changed();
}

// Fills both lists in one go and announces them once. Thumbnails come later, since taking them all
// here would hold up the panel.
void SourcePickerModel::load() {
    const QList<DisplayInfo> displays = sources_.displays ? sources_.displays() : QList<DisplayInfo>{};
    // A desktop without a window list (no window manager) offers its screens alone.
    const QList<WindowInfo> windows =
        sources_.workspace ? sources_.workspace->windows().value_or(QList<WindowInfo>()) : QList<WindowInfo>();
    // An empty window list is no error, but without a display or a workspace there is nothing to
    // offer, so the panel shows the message instead of a grid.
    if (displays.isEmpty() || !sources_.workspace) {
        loading_ = false;
        error_ = QStringLiteral("tallyo needs Screen Recording permission to show your screens and windows.");
        Q_EMIT changed();
        return;
    }
    const QPointF pointer = sources_.workspace->pointerPosition();
    std::optional<quint64> under;
    // Rectangles include their edges, so a pointer on the line between two displays lies in both;
    // the first one found counts.
    for (const DisplayInfo& d : displays)
        if (d.frame.contains(pointer)) {
            under = d.id;
            break;
        }
    QList<DisplayInfo> ordered = displays;
    // The display under the pointer comes first and the others follow from left to right. With
    // displays at -1280, 0 and 1920 and the pointer on the last, the order is 1920, -1280, 0.
    // Displays with the same left edge keep the order they came in.
    std::stable_sort(ordered.begin(), ordered.end(), [&](const DisplayInfo& a, const DisplayInfo& b) {
        const bool aUnder = under && a.id == *under;
        const bool bUnder = under && b.id == *under;
        if (aUnder != bUnder)
            return aUnder;
        return a.frame.left() < b.frame.left();
    });
    screens_.clear();
    for (const DisplayInfo& d : ordered)
        screens_.append({QStringLiteral("d%1").arg(d.id), CaptureSource::display(d.id),
                         d.name.isEmpty() ? QStringLiteral("Display") : d.name,
                         QStringLiteral("%1 × %2").arg(int(d.frame.width())).arg(int(d.frame.height())),
                         d.frame.width() / std::max(d.frame.height(), 1.0), 0});
    // The window list runs front to back already.
    windows_.clear();
    for (const WindowInfo& w : windows) {
        // Leaves out windows outside the normal layer, small ones and this program's own. A window
        // of exactly 160 by 100 is still offered; one 159 wide is not.
        if (!w.normalLayer || w.bounds.width() < 160 || w.bounds.height() < 100 || w.ownerPid == sources_.ownPid)
            continue;
        const QString app = w.ownerIdentifier.isEmpty() ? QStringLiteral("Window") : w.ownerIdentifier;
        const QString title = sources_.workspace->windowTitle(w.id).trimmed();
        // A window without a title shows its application's name in both lines.
        windows_.append({QStringLiteral("w%1").arg(w.id), CaptureSource::window(w.id), title.isEmpty() ? app : title,
                         app, w.bounds.width() / std::max(w.bounds.height(), 1.0), w.ownerPid});
    }
    // The first screen is the one under the pointer, so Return right after opening records that
    // one.
    selection_ = screens_.isEmpty() ? std::nullopt : std::optional<QString>(screens_.first().id);
    loading_ = false;
    Q_EMIT changed();
    // Giving the model as context drops the call if the picker is closed and the model deleted
    // before it runs.
    QTimer::singleShot(0, this, [this] { nextThumbnail(0); });
}

void SourcePickerModel::nextThumbnail(int index) {
    // One at a time, each on its own turn of the event loop.
    const QList<Item> all = screens_ + windows_;
    if (index >= all.size() || !sources_.thumbnail)
        return;
    const QImage image = sources_.thumbnail(all[index]);
    // A source without a picture keeps its placeholder ring, and the chain goes on to the next
    // item.
    if (!image.isNull()) {
        thumbs_.insert(all[index].id, image);
        Q_EMIT changed();
    }
    QTimer::singleShot(0, this, [this, index] { nextThumbnail(index + 1); });
}

// Finds where a source lies at the moment of the call. A display that is gone falls back to the
// first one, while a window that is gone gives nothing, because another window would not be what
// the user chose.
std::optional<CaptureSource::Target> resolveTarget(const CaptureSource& source, const QList<DisplayInfo>& displays,
                                                   Workspace& workspace) {
    if (displays.isEmpty())
        return std::nullopt;
    auto target = [](const DisplayInfo& d) {
        // No rectangle means the whole screen.
        return CaptureSource::Target{d.frame, d.visibleFrame, d.scale, std::nullopt};
    };
    if (source.kind == CaptureSource::Kind::display) {
        for (const DisplayInfo& d : displays)
            if (d.id == source.id)
                return target(d);
        return target(displays.first());
    }
    const auto windows = workspace.windows();
    if (!windows)
        return std::nullopt;
    const auto it = std::find_if(windows->begin(), windows->end(), [&](const WindowInfo& w) { return w.id == source.id; });
    if (it == windows->end())
        return std::nullopt;
    // The screen holding the larger part; ties keep the earlier screen.
    const DisplayInfo* best = &displays.first();
    double bestArea = 0;
    for (const DisplayInfo& d : displays) {
        const QRectF cut = d.frame.intersected(it->bounds);
        // A window 1000 by 600 whose left edge is at 1500, on two screens 1920 wide side by side,
        // covers 420 by 600 on the first and 580 by 600 on the second. The second wins with 348000
        // against 252000.
        const double area = cut.width() * cut.height();
        if (!cut.isEmpty() && area > bestArea) {
            best = &d;
            bestArea = area;
        }
    }
    CaptureSource::Target t = target(*best);
    // The part on other screens is cut off, so the window of the example above is recorded 580
    // wide.
    t.rect = it->bounds.intersected(best->frame);
    return t;
}

// MARK: panel

namespace {

// One tile of the grid: thumbnail or placeholder, title and subtitle. It keeps no selection of its
// own but reads the model on each change, so selecting one tile also clears the others.
class SourceCell final : public QWidget {
public:
    SourceCell(SourcePickerModel& model, Item item, std::function<void(const Item&)> pick, QWidget* parent)
        : QWidget(parent), model_(model), item_(std::move(item)), pick_(std::move(pick)) {
        // 130 for the thumbnail box, a gap of 8 and 32 for the two lines of text; the fixed
        // positions in paintEvent() depend on these numbers.
        setFixedHeight(130 + 8 + 32);
        setMinimumWidth(220);
        setCursor(Qt::PointingHandCursor);
        fade_->setObjectName(QStringLiteral("thumbFade"));
        fade_->setDuration(200);
        fade_->setEasingCurve(QEasingCurve::OutCubic);
        fade_->setStartValue(0.0);
        fade_->setEndValue(1.0);
        connect(fade_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        selected_->animation()->setObjectName(QStringLiteral("cellSelection"));
        // Noted at creation so a picture that is already there, as after a change of mode, shows
        // at once without fading in.
        hadThumb_ = !model_.thumbs().value(item_.id).isNull();
        selected_->setTarget(model_.selection() == item_.id ? 1 : 0);
        selected_->finish();
        connect(&model_, &SourcePickerModel::changed, this, [this] {
            // A thumbnail that arrives fades in; the selection moves on springQuick.
            const bool has = !model_.thumbs().value(item_.id).isNull();
            // The signal comes for every change in the model, so the fade starts just when this
            // tile goes from no picture to one.
            if (has && !hadThumb_ && isVisible())
                fade_->start();
            hadThumb_ = has;
            selected_->setTarget(model_.selection() == item_.id ? 1 : 0);
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(1, 1, width() - 2, 130);
        QPainterPath shape;
        shape.addRoundedRect(box, 10, 10);
        p.fillPath(shape, whiteAt(0.05));
        const QImage thumb = model_.thumbs().value(item_.id);
        if (!thumb.isNull()) {
            const QRectF inner = box.adjusted(6, 6, -6, -6);
            // Fits the whole picture into the box without distortion. In a tile 220 wide the inner
            // box is 206 by 118, and a 1920 by 1080 picture is drawn about 206 by 116, centred.
            const QSizeF size = QSizeF(thumb.size()).scaled(inner.size(), Qt::KeepAspectRatio);
            // A fade that never ran is also in the stopped state, and its picture must be fully
            // opaque.
            p.setOpacity(fade_->state() == QAbstractAnimation::Stopped ? 1.0
                                                                       : fade_->currentValue().toDouble());
            p.drawImage(QRectF(inner.center().x() - size.width() / 2, inner.center().y() - size.height() / 2,
                               size.width(), size.height()),
                        thumb);
            p.setOpacity(1);
        } else {
            p.setPen(QPen(whiteAt(0.4), 2, Qt::SolidLine, Qt::RoundCap));
            // Qt counts these angles in sixteenths of a degree: the arc starts at the top and
            // covers three quarters of a circle.
            p.drawArc(QRectF(box.center().x() - 7, box.center().y() - 7, 14, 14), 90 * 16, 270 * 16);
        }
        // The spring can pass its target, but colour parts must stay between 0 and 1, so the value
        // is clamped for the blend. The line width below is held only at the lower end and may
        // overshoot a little; at rest it is 1, or 2.5 when selected.
        const double sel = std::clamp(selected_->value(), 0.0, 1.0);
        const QColor from = whiteAt(0.08);
        const QColor to = studio::recorderRed;
        const QColor rim = QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * sel,
                                            from.greenF() + (to.greenF() - from.greenF()) * sel,
                                            from.blueF() + (to.blueF() - from.blueF()) * sel,
                                            from.alphaF() + (to.alphaF() - from.alphaF()) * sel);
        p.setPen(QPen(rim, 1 + 1.5 * std::max(selected_->value(), 0.0)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
        p.setPen(Qt::white);
        p.setFont(Symbols::systemFont(12, QFont::Medium));
        const QFontMetricsF m(p.font());
        p.drawText(QRectF(2, 138, width() - 4, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   m.elidedText(item_.title, Qt::ElideRight, width() - 4));
        p.setPen(whiteAt(0.4));
        p.setFont(Symbols::systemFont(10.5, QFont::Normal));
        p.drawText(QRectF(2, 155, width() - 4, 14), Qt::AlignLeft | Qt::AlignVCenter, item_.subtitle);
    }
    void mousePressEvent(QMouseEvent*) override { model_.select(item_.id); }
    void mouseDoubleClickEvent(QMouseEvent*) override {
        // Selected first, so the model agrees with the item that is handed on.
        model_.select(item_.id);
        pick_(item_);
    }

private:
    SourcePickerModel& model_;
    Item item_;
    std::function<void(const Item&)> pick_;
    QVariantAnimation* fade_ = new QVariantAnimation(this);
    SpringValue* selected_ = new SpringValue(this, springQuick());
    bool hadThumb_ = false;
};

// The panel itself: mode chips, the grid or a message, and the options with the start button. It
// reports through done_, with an item for a choice and nothing for a cancel, and leaves closing
// and deletion to SourcePicker.
class PickerPanel final : public QWidget {
public:
    PickerPanel(SourcePickerModel& model, Store& store, const SourcePickerModel::Sources& sources,
                std::function<void(std::optional<Item>)> done)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool), model_(model), store_(store), done_(std::move(done)) {
        // The card measures 800 by 580; its margins are added around it here and to the layout
        // below, so the content stays inside the card.
        setFixedSize(QSize(800, 580).grownBy(WindowCard::margins()));
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(QMargins(22, 34, 22, 22) + WindowCard::margins());
        box->setSpacing(16);
        auto* header = new QHBoxLayout;
        header->setSpacing(10);
        header->addWidget(studio::symbol(QStringLiteral("record.circle.fill"), 20, studio::recorderRed));
        header->addWidget(
            textLabel(QStringLiteral("What do you want to record?"), {{18, QFont::DemiBold}, Qt::white}));
        header->addStretch();
        for (const auto mode : {SourcePickerModel::Mode::screens, SourcePickerModel::Mode::windows}) {
            auto* chip = new Chip(SourcePickerModel::modeTitle(mode), std::nullopt, false, Qt::white,
                                  [this, mode] { model_.setMode(mode); });
            modeChips_.append({chip, mode});
            header->addWidget(chip);
        }
        box->addLayout(header);
        area_ = new QVBoxLayout;
        box->addLayout(area_, 1);
        auto* options = new QHBoxLayout;
        options->setSpacing(8);
        auto option = [&](const char* title, bool Preferences::*flag, const char* on, const char* off,
                          const std::function<bool()>& present = {}, const char* missing = "",
                          const char* why = "") {
            // A click changes just the stored preference. The chip's new look comes from refresh()
            // when the store reports the change, so it also follows a change made elsewhere.
            auto* chip = new Chip(QString::fromUtf8(title), QString::fromLatin1(on), false, Theme::mint,
                                  [this, flag] { store_.updateSettings([&](Preferences& p) { p.*flag = !(p.*flag); }); });
            // A device that is not there is off, whatever was chosen, and says so.
            optionChips_.append({chip, flag, QString::fromLatin1(on), QString::fromLatin1(off),
                                 !present || present(), QString::fromUtf8(title), QString::fromUtf8(missing),
                                 QString::fromUtf8(why)});
            options->addWidget(chip);
        };
        option("Camera", &Preferences::recCamera, "video.fill", "video.slash", sources.cameraPresent, "No camera",
               "No camera found");
        option("Mic", &Preferences::recMic, "mic.fill", "mic.slash", sources.microphonePresent, "No mic",
               "No microphone found");
        option("Computer audio", &Preferences::recSystemAudio, "speaker.wave.2.fill", "speaker.slash");
        hint_ = textLabel(QStringLiteral("The bubble is recorded when it's over the window"),
                          {{11, QFont::Normal}, whiteAt(0.4)});
        options->addWidget(hint_);
        options->addStretch();
        auto* cancel = new Chip(QStringLiteral("Cancel"), std::nullopt, false, whiteAt(0.6), [this] { done_(std::nullopt); });
        options->addWidget(cancel);
        start_ = studio::redCapsuleButton(QStringLiteral("record.circle.fill"), QStringLiteral("Start recording"), 34,
                                          [this] {
                                              if (const auto item = model_.selectedItem())
                                                  done_(item);
                                          });
        options->addWidget(start_);
        box->addLayout(options);
        connect(&model_, &SourcePickerModel::changed, this, &PickerPanel::refresh);
        // The tuple names the preferences the chips show. An option added above needs its flag
        // here as well, or its chip would not follow the store.
        watchSettings(store_, this, [](const Preferences& p) { return std::tuple(p.recCamera, p.recMic, p.recSystemAudio); }, [this] { refresh(); });
        refresh();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        card_->paint(p);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape)
            done_(std::nullopt);
        else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && model_.selectedItem())
            done_(model_.selectedItem());
        else
            QWidget::keyPressEvent(event);
    }

private:
    WindowCard* card_ = new WindowCard(*this, Theme::grey(0.09));

    // Brings the panel in line with the model and the store. It runs for every change, including
    // each thumbnail and each click, so the chips are updated every time but the grid is rebuilt
    // only when its key changes.
    void refresh() {
        for (auto& [chip, mode] : modeChips_)
            chip->setSelected(model_.mode() == mode);
        const Preferences prefs = store_.settings();
        bool cameraOn = false;
        for (auto& o : optionChips_) {
            // A missing device shows as off while the stored preference stays untouched, so the
            // choice returns with the device.
            const bool on = o.present && prefs.*o.flag;
            o.chip->setSelected(on);
            o.chip->setSymbol(on ? o.on : o.off);
            o.chip->setTitle(o.present ? o.title : o.missing);
            o.chip->setEnabled(o.present);
            o.chip->setToolTip(o.present ? QString() : o.why);
            if (o.flag == &Preferences::recCamera)
                cameraOn = on;
        }
        const auto selected = model_.selectedItem();
        // The hint concerns the recording of a single window with the camera on; on a whole screen
        // the bubble is in the picture anyway.
        hint_->setVisible(selected && selected->source.kind == CaptureSource::Kind::window && cameraOn);
        start_->setEnabled(selected.has_value());
        // Made of the loading state, the error, the mode and the number of items. Without this
        // test each thumbnail would replace all tiles, losing the scroll position and any running
        // fade. Anything new that decides what the area shows has to go into the key.
        const QString key = QStringLiteral("%1/%2/%3/%4")
                                .arg(model_.loading())
                                .arg(model_.error().value_or(QString()))
                                .arg(int(model_.mode()))
                                .arg(model_.current().size());
        if (key == shownKey_)
            return;
        shownKey_ = key;
        if (content_) {
            // Deletion waits for the event loop, so the old content is hidden at once and does not
            // share the area with the new.
            content_->hide();
            content_->deleteLater();
        }
        if (model_.loading()) {
            content_ = textLabel(QStringLiteral("…"), {{13, QFont::Normal}, whiteAt(0.6)});
        } else if (model_.error()) {
            content_ = textLabel(*model_.error(), {{13, QFont::Normal}, whiteAt(0.6)});
        } else if (model_.current().isEmpty()) {
            content_ = textLabel(QStringLiteral("No windows to record"), {{13, QFont::Normal}, whiteAt(0.5)});
        } else {
            auto* scroll = quietScrollArea(this);
            auto* grid = new QWidget;
            auto* layout = new QGridLayout(grid);
            layout->setContentsMargins(2, 2, 2, 2);
            layout->setSpacing(14);
            const QList<Item> items = model_.current();
            for (int i = 0; i < items.size(); ++i)
                layout->addWidget(new SourceCell(model_, items[i], [this](const Item& item) { done_(item); }, grid), i / 3, i % 3);
            for (int column = 0; column < 3; ++column)
                layout->setColumnStretch(column, 1);
            // The row after the last takes the spare height, so a few tiles stay at the top. Four
            // items fill rows 0 and 1, and (4 + 2) / 3 gives row 2.
            layout->setRowStretch(int(items.size() + 2) / 3, 1);
            scroll->setWidget(grid);
            content_ = scroll;
        }
        // The messages are labels and get centred; the scroll area is none and stays as it is.
        if (auto* label = qobject_cast<QLabel*>(content_))
            label->setAlignment(Qt::AlignCenter);
        area_->addWidget(content_);
    }

    // What refresh() needs to redraw an option: the flag it stands for, the symbols for on and
    // off, and the title and tooltip to use when the device is missing.
    struct OptionChip {
        Chip* chip;
        bool Preferences::*flag;
        QString on;
        QString off;
        bool present;
        QString title;
        QString missing;
        QString why;
    };
    SourcePickerModel& model_;
    Store& store_;
    std::function<void(std::optional<Item>)> done_;
    QList<std::pair<Chip*, SourcePickerModel::Mode>> modeChips_;
    QList<OptionChip> optionChips_;
    QVBoxLayout* area_ = nullptr;
    QWidget* content_ = nullptr;
    QLabel* hint_ = nullptr;
    QWidget* start_ = nullptr;
    // The key of the content on show; empty until the first refresh(), so that one builds the
    // content.
    QString shownKey_;
};

} // namespace

SourcePicker::SourcePicker(Store& store, SourcePickerModel::Sources sources, QObject* parent)
    : QObject(parent), store_(store), sources_(std::move(sources)) {}

SourcePicker::~SourcePicker() {
    // The panel goes before the model, because the panel and its tiles hold references to the
    // model.
    delete panel_;
    delete model_;
}

void SourcePicker::show(std::function<void(CaptureSource)> onPick) {
    // Replaced even when the panel is open already, so the choice goes to the latest caller. The
    // open panel is then raised with its selection kept.
    onPick_ = std::move(onPick);
    if (panel_) {
        panel_->raise();
        takeKeyboard(*panel_);
        return;
    }
    model_ = new SourcePickerModel(sources_, this);
    // The panel's callback may run when the picker is gone; the guarded pointer is null by then.
    QPointer<SourcePicker> self(this);
    auto* panel = new PickerPanel(*model_, store_, sources_, [self](std::optional<Item> item) {
        if (self)
            self->finish(item);
    });
    panel_ = panel;
    makeAccessoryWindow(*panel, WindowLevel::floating);
    // A missing source's chip tells why in a tooltip, which Qt shows only
    // over the active window otherwise.
    panel->setAttribute(Qt::WA_AlwaysShowToolTips);
    // On the screen under the pointer, centred in its work area.
    const QPointF pointer = sources_.workspace ? sources_.workspace->pointerPosition() : QPointF(QCursor::pos());
    QScreen* screen = QGuiApplication::screenAt(pointer.toPoint());
    // No screen is found when the pointer's position lies outside all of them.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        panel->move(area.center().x() - panel->width() / 2, area.center().y() - panel->height() / 2);
    }
    // It fades in where a compositor can blend it; elsewhere it just shows.
    if (DrawnShape::composited()) {
        // Set before the panel is shown, or it would appear at full strength for a moment before
        // fading in.
        panel->setWindowOpacity(0);
        auto* fade = new QVariantAnimation(panel);
        fade->setObjectName(QStringLiteral("pickerFade"));
        fade->setDuration(200);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        connect(fade, &QVariantAnimation::valueChanged, panel,
                [panel](const QVariant& v) { panel->setWindowOpacity(v.toDouble()); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    panel->show();
    // Leaves the margins around the card out of the input region, so clicks there do not go to the
    // panel.
    setInputRegion(*panel, QRegion(panel->rect().marginsRemoved(WindowCard::margins())));
    takeKeyboard(*panel);
    // Comes after the panel is connected to the model, whose changed signal makes it swap the
    // loading sign for the grid or the error.
    model_->load();
}

void SourcePicker::finish(const std::optional<Item>& item) {
    // A second report, such as Return just after a double-click, finds no panel and is ignored, so
    // one opening gives at most one choice.
    if (!panel_)
        return;
    panel_->hide();
    // This often runs inside a handler of the panel or one of its tiles, which must return before
    // they are destroyed. That is why panel and model are deleted later, while the pointers are
    // cleared now so that show() can open a new panel.
    panel_->deleteLater();
    panel_ = nullptr;
    if (model_)
        model_->deleteLater();
    model_ = nullptr;
    if (!item)
        return;
    // Both are copied, as the item's model is about to go and a new show() may replace onPick_
    // before the delay has passed.
    const auto onPick = onPick_;
    const CaptureSource source = item->source;
    // The source is passed on pickDelayMs after the panel was hidden. If the picker is destroyed
    // in the meantime, the timer's context is gone and the call is dropped.
    QTimer::singleShot(pickDelayMs, this, [onPick, source] {
        if (onPick)
            onPick(source);
    });
}
