#include "studio/RecordingControlsRow.h"

#include "studio/ScreenRecorder.h"
#include "studio/StudioParts.h"
#include "ui/Controls.h"
#include "ui/Symbols.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

using Kind = ScreenRecorder::Phase::Kind;

RecordingControlsRow::RecordingControlsRow(ScreenRecorder& recorder, QWidget* parent)
    : QWidget(parent), recorder_(recorder) {
    setFixedHeight(40);
    setCursor(Qt::PointingHandCursor);
    connect(&recorder_, &ScreenRecorder::phaseChanged, this, qOverload<>(&QWidget::update));
}

QList<RecordingControlsRow::Pill> RecordingControlsRow::pills() const {
    const auto phase = recorder_.phase();
    const QColor light = whiteAt(0.14);
    auto* self = const_cast<RecordingControlsRow*>(this);
    switch (phase.kind) {
    case Kind::countdown:
        return {{"xmark", "Cancel", Qt::white, light, [self] { self->recorder_.cancelCountdown(); }, {}}};
    case Kind::recording:
    case Kind::paused: {
        const bool paused = phase.kind == Kind::paused;
        Pill pause = paused ? Pill{"play.fill", "Resume", Qt::white, light, [self] { self->recorder_.resume(); }, {}}
                            : Pill{"pause.fill", "Pause", Qt::white, light, [self] { self->recorder_.pause(); }, {}};
        Pill discard = confirmDiscard_ ? Pill{"trash", "Discard?", studio::recorderRed,
                                              withOpacity(studio::recorderRed, 0.25), [self] { self->discardTapped(); }, {}}
                                       : Pill{"trash", "", whiteAt(0.6), whiteAt(0.08), [self] { self->discardTapped(); }, {}};
        return {pause, {"stop.fill", "Stop", Qt::black, studio::recorderRed, [self] { self->recorder_.stopAndSave(); }, {}},
                discard};
    }
    case Kind::saving:
    case Kind::idle:
        break;
    }
    return {};
}

QList<RecordingControlsRow::Pill> RecordingControlsRow::laidOut() const {
    QList<Pill> list = pills();
    const QFont font = Symbols::systemFont(12, QFont::DemiBold);
    const QFontMetricsF m(font);
    double x = 16;
    const QString lead = caption();
    if (!lead.isEmpty())
        x += m.horizontalAdvance(lead) + 8;
    for (Pill& p : list) {
        const double pad = p.title.isEmpty() ? 9 : 12;
        const double w = pad * 2 + 10.5 + (p.title.isEmpty() ? 0 : 5 + m.horizontalAdvance(p.title));
        p.rect = QRectF(x, (height() - 26) / 2.0, w, 26);
        x += w + 8;
    }
    return list;
}

QStringList RecordingControlsRow::pillTitles() const {
    QStringList titles;
    for (const Pill& p : pills())
        titles << p.title;
    return titles;
}

QString RecordingControlsRow::caption() const {
    const auto phase = recorder_.phase();
    if (phase.kind == Kind::countdown)
        return QStringLiteral("Recording in %1…").arg(phase.seconds);
    if (phase.kind == Kind::saving)
        return QStringLiteral("Saving…");
    return {};
}

void RecordingControlsRow::discardTapped() {
    if (confirmDiscard_) {
        recorder_.discard();
        return;
    }
    confirmDiscard_ = true;
    update();
    // The arming always lapses after the window, whatever happens meanwhile.
    QPointer<RecordingControlsRow> self(this);
    QTimer::singleShot(discardWindowMs_, this, [self] {
        if (!self)
            return;
        self->confirmDiscard_ = false;
        self->update();
    });
}

void RecordingControlsRow::mousePressEvent(QMouseEvent* event) {
    // A press on a pill is ours (its release acts); elsewhere the notch takes it.
    for (const Pill& p : laidOut())
        if (p.rect.contains(event->position())) {
            event->accept();
            return;
        }
    event->ignore();
}

void RecordingControlsRow::mouseReleaseEvent(QMouseEvent* event) {
    for (const Pill& p : laidOut())
        if (p.rect.contains(event->position())) {
            p.action();
            return;
        }
}

void RecordingControlsRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = Symbols::systemFont(12, QFont::DemiBold);
    p.setFont(font);
    double x = 16;
    const QString lead = caption();
    if (!lead.isEmpty()) {
        const bool saving = recorder_.phase().kind == Kind::saving;
        p.setPen(whiteAt(saving ? 0.7 : 0.8));
        const double w = QFontMetricsF(font).horizontalAdvance(lead);
        p.drawText(QRectF(x, 0, w + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, lead);
        x += w + 8;
    }
    for (const Pill& pill : laidOut()) {
        paintCapsule(p, pill.rect, pill.fill, Qt::transparent);
        const double pad = pill.title.isEmpty() ? 9 : 12;
        Symbols::draw(p, QRectF(pill.rect.left() + pad, pill.rect.center().y() - 5.25, 10.5, 10.5), pill.symbol, 10.5,
                      QFont::Bold, pill.foreground);
        if (!pill.title.isEmpty()) {
            p.setPen(pill.foreground);
            p.drawText(QRectF(pill.rect.left() + pad + 15.5, pill.rect.top(), pill.rect.width(), pill.rect.height()),
                       Qt::AlignVCenter | Qt::AlignLeft, pill.title);
        }
    }
}
