/*
 * Fills the saved-mix list, the save area below it and the sleep-timer line of the page. Rows are
 * not updated in place: a change sets renaming_ or naming_, or goes through c_.backdrop or the
 * store, and a rebuild then recreates the widgets from the current state. Handlers that would
 * discard their own widget mostly wait for the next turn of the event loop. mixRows_ and
 * offersSave_ mirror in plain values what the last rebuild drew.
 */
#include "backdrop/BackdropView.h"

#include "backdrop/Backdrop.h"
#include "backdrop/BackdropPieces.h"
#include "model/Store.h"
#include "platform/Clock.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

using namespace backdropPieces;

// A saved mix's row: a button on a rounded ground, lit while active.
class MixRow : public PressButton {
public:
    MixRow(bool active, std::function<void()> action) : PressButton(std::move(action)), active_(active) {
        setFixedHeight(30);
    }

protected:
    // An idle row paints no ground. An active row uses the stronger 0.08 even while pressed, so
    // pressing it looks no different.
    void paintEvent(QPaintEvent*) override {
        if (!active_ && !isDown())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(shape, whiteAt(active_ ? 0.08 : 0.04));
    }

private:
    bool active_;
};

void BackdropView::rebuildMixes() {
    Backdrop& b = c_.backdrop;
    clear(mixesBox_);
    mixRows_.clear();
    const auto active = b.activePreset();
    for (const BackdropPreset& preset : b.availablePresets()) {
        const bool isActive = active && active->id == preset.id;
        // The star marks the active mix, so an active "Storm" is listed as "Storm*". A row being
        // renamed is listed too, since this runs before the field replaces it.
        mixRows_ << preset.name + (isActive ? QStringLiteral("*") : QString());
        if (renaming_ == preset.id) {
            auto* field = new QLineEdit(preset.name);
            field->setFrame(false);
            field->setFont(Theme::font(Theme::type::body));
            field->setFixedHeight(30);
            const QUuid id = preset.id;
            connect(field, &QLineEdit::returnPressed, this, [this, field, id] {
                const QString text = field->text();
                // Cleared before the refresh, or a rebuild would put the edit field back in place
                // of the row.
                renaming_.reset();
                c_.backdrop.rename(id, text);
                refresh();
            });
            mixesBox_->addWidget(field);
            // Focus waits until the field sits in the page. With the field as context, the call is
            // dropped if a rebuild deletes it first.
            QTimer::singleShot(0, field, [field] { field->setFocus(); });
            continue;
        }
        // Tinted by its loudest layer.
        QColor tint = Qt::white;
        // Starting below zero lets a layer at level 0 win too. Only a strictly louder layer
        // replaces the choice, so with fire and rain both at 0.6 the first key, fire, gives the
        // tint. White stays if no layer is found for the id.
        double loudest = -1;
        QString loudestId;
        for (auto it = preset.mix.cbegin(); it != preset.mix.cend(); ++it)
            if (it.value() > loudest) {
                loudest = it.value();
                loudestId = it.key();
            }
        if (const auto layer = b.layer(loudestId))
            tint = layer->tint;
        auto* row = new MixRow(isActive, [this, preset] { c_.backdrop.apply(preset, 3.0f); });
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(10, 0, 10, 0);
        h->setSpacing(9);
        h->addWidget(symbolView(preset.symbol, 10.5, QFont::DemiBold, tint, 16, row));
        h->addWidget(textLabel(preset.name, {Theme::type::body, whiteAt(0.88)}, row), 1);
        if (isActive)
            h->addWidget(
                symbolView(b.playing() ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("checkmark"),
                           9.5, QFont::Bold, tint, 12, row));
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        const QUuid id = preset.id;
        connect(row, &QWidget::customContextMenuRequested, row, [this, preset, id, row](const QPoint& at) {
            QMenu menu(row);
            menu.addAction(QStringLiteral("Play"), [this, preset] { c_.backdrop.apply(preset, 3.0f); });
            menu.addAction(QStringLiteral("Rename"), [this, id] {
                // The refresh discards this row, which is also the menu's parent, so it runs after
                // the action's handler has returned.
                renaming_ = id;
                QTimer::singleShot(0, this, &BackdropView::refresh);
            });
            menu.addAction(QStringLiteral("Replace with Current Mix"), [this, id] {
                // Overwrites only the levels of the preset with this id; its id, name and symbol
                // stay. An id that is not among the stored presets changes nothing.
                c_.store.updateSettings([&](Preferences& p) {
                    for (BackdropPreset& x : p.backdropPresets)
                        if (x.id == id) {
                            x.mix = p.backdropMix;
                            break;
                        }
                });
            });
            menu.addSeparator();
            menu.addAction(QStringLiteral("Delete"), [this, id] { c_.backdrop.deletePreset(id); });
            menu.exec(row->mapToGlobal(at));
        });
        mixesBox_->addWidget(row);
    }

    // The save area shows the name field while naming_ is set, otherwise the offer when no preset
    // is active and the mix has layers, otherwise nothing.
    clear(saveBox_);
    offersSave_ = false;
    if (naming_) {
        auto* field = new QLineEdit;
        field->setPlaceholderText(QStringLiteral("Name this mix"));
        field->setFont(Theme::font(Theme::type::body));
        field->setFixedHeight(30);
        auto* h = new QHBoxLayout;
        h->setSpacing(6);
        h->addWidget(field, 1);
        auto* save = new Chip(QStringLiteral("Save"), std::nullopt, true, mixTint(), [this, field] {
            // The text is copied at the click, because saveNamed() rebuilds this area and discards
            // the field.
            QTimer::singleShot(0, this, [this, text = field->text()] { saveNamed(text); });
        });
        h->addWidget(save);
        connect(field, &QLineEdit::returnPressed, this, [this, field] {
            QTimer::singleShot(0, this, [this, text = field->text()] { saveNamed(text); });
        });
        saveBox_->addLayout(h);
        QTimer::singleShot(0, field, [field] { field->setFocus(); });
    } else if (!active && !b.mixLayers().isEmpty()) {
        offersSave_ = true;
        saveBox_->addWidget(new Chip(QStringLiteral("Save this mix"), QStringLiteral("plus"), true, mixTint(),
                                     [this] { QTimer::singleShot(0, this, &BackdropView::startNaming); }));
    }
}

void BackdropView::startNaming() {
    naming_ = true;
    rebuildMixes();
}

void BackdropView::saveNamed(const QString& name) {
    // Reset first, so that the rebuild at the end no longer draws the name field.
    naming_ = false;
    c_.backdrop.saveMix(name);
    if (!name.trimmed().isEmpty() && c_.toast)
        c_.toast(QStringLiteral("Saved \u201c") + name + QStringLiteral("\u201d"));
    rebuildMixes();
}

QStringList BackdropView::mixRows() const {
    return mixRows_;
}

bool BackdropView::offersSave() const {
    return offersSave_;
}

void BackdropView::refreshSleep() {
    const auto until = c_.backdrop.sleepUntil();
    if (until) {
        // Never counts below a minute: with 20 seconds left, or a moment already past, 60 seconds
        // are formatted.
        const double seconds = std::max(60.0, double(c_.clock.now().msecsTo(*until)) / 1000.0);
        sleepLabel_->setText(QStringLiteral("Stops in ") + formatDuration(seconds));
    } else {
        sleepLabel_->setText(QStringLiteral("Stop after"));
    }
    sleepMenu_->setLabel(until ? QStringLiteral("Change") : QStringLiteral("Never"));
    // In the tint of the mix, as the play button.
    MenuButton::Decor look = sleepMenu_->decor();
    // The decor is set again only when the tint has changed, so repeated refreshes leave the
    // button alone.
    if (look.ink != mixTint()) {
        look.ink = mixTint();
        sleepMenu_->setDecor(look);
    }
}

QString BackdropView::sleepText() const {
    return sleepLabel_->text() + u'|' + sleepMenu_->label();
}
