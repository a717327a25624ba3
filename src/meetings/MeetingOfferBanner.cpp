/*
 * Shows two strips fed by a MeetingTranscriber: one offers to take notes on a detected call, the
 * other paints the newest words heard. Both listen to the transcriber's changed signal and keep no
 * copy of its state: the banner rebuilds its widgets on each signal, and the caption row schedules
 * a repaint and works out its text while painting. The transcriber must outlive both widgets.
 */
#include "meetings/MeetingsPages.h"

#include "meetings/MeetingsPieces.h"
#include "ui/Label.h"
#include "ui/Paint.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

using namespace meetingsPieces;

// MARK: Offer banner and captions

MeetingOfferBanner::MeetingOfferBanner(MeetingTranscriber& transcriber, QWidget* parent)
    : QWidget(parent), transcriber_(transcriber), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(16, 0, 16, 0);
    setFixedHeight(40);
    connect(&transcriber_, &MeetingTranscriber::changed, this, &MeetingOfferBanner::refresh);
    refresh();
}

// A titled call gives "Standup · take notes?"; without a title the app stands in, as in "Call in
// Browser · take notes?".
QString MeetingOfferBanner::text(const DetectedCall& call) {
    if (call.title)
        return *call.title + QStringLiteral(" \u00B7 take notes?");
    return QStringLiteral("Call in ") + call.appName + QStringLiteral(" \u00B7 take notes?");
}

void MeetingOfferBanner::refresh() {
    clear(layout_);
    // A download takes the whole banner, and an offer waiting at the same time is not shown.
    if (const auto download = transcriber_.download()) {
        layout_->addWidget(new LanguageDownloadPrompt(transcriber_, *download, true, this));
        return;
    }
    const auto call = transcriber_.offer();
    // Without an offer the layout stays empty, though the fixed height remains.
    if (!call)
        return;
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    h->addWidget(symbolView(QStringLiteral("waveform"), 13, QFont::Bold, meetingTeal(), row));
    auto* t = textLabel(text(*call), {Theme::type::button, whiteAt(0.92)}, row);
    t->setMinimumWidth(40);
    // The label is built with the full text first because its own font is needed to measure where
    // 220 pixels end.
    t->setText(QFontMetrics(t->font()).elidedText(text(*call), Qt::ElideRight, 220));
    h->addWidget(t, 1);
    h->addSpacing(6);
    MeetingTranscriber* tr = &transcriber_;
    h->addWidget(new LanguageMenu(
        transcriber_, transcriber_.languageForNextMeeting(), true,
        [tr](const QString& id) { tr->setNextLanguage(id); }, row));
    h->addWidget(meetingTextButton(
        QStringLiteral("Not now"), 11.5, 0.5, [tr] { tr->decline(); }, row));
    h->addWidget(meetingButton(
        QStringLiteral("Transcribe"), {}, meetingTeal(), 24, 11.5, [tr] { tr->acceptOffer(); }, row));
    layout_->addWidget(row);
}

LiveCaptionRow::LiveCaptionRow(MeetingTranscriber& transcriber, QWidget* parent)
    : QWidget(parent), transcriber_(transcriber) {
    setFixedHeight(30);
    connect(&transcriber_, &MeetingTranscriber::changed, this, qOverload<>(&QWidget::update));
}

// Partial text wins over finished lines, and the other side's over the user's own; the last line
// shows only when both partials are empty. Without text the speaker returned has no meaning, and
// paintEvent() shows the listening notice instead.
std::pair<Speaker, std::optional<QString>> LiveCaptionRow::caption(const MeetingTranscriber& t) {
    const auto partial = t.partial();
    if (!partial.value(Speaker::them).isEmpty())
        return {Speaker::them, partial.value(Speaker::them)};
    if (!partial.value(Speaker::you).isEmpty())
        return {Speaker::you, partial.value(Speaker::you)};
    if (const auto live = t.live(); live && !live->lines.isEmpty())
        return {live->lines.last().speaker, live->lines.last().text};
    return {Speaker::them, std::nullopt};
}

void LiveCaptionRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto [speaker, text] = caption(transcriber_);
    const QRectF area = QRectF(rect()).adjusted(18, 0, -18, 0);
    if (!text) {
        p.setFont(Theme::font(Theme::type::body));
        p.setPen(whiteAt(0.4));
        p.drawText(area, Qt::AlignCenter, QStringLiteral("Listening\u2026"));
        return;
    }
    const QFont who = Theme::font(Theme::type::smallBold);
    const QFont body = Theme::font(Theme::type::body);
    const double whoWidth = QFontMetricsF(who).horizontalAdvance(speakerLabel(speaker));
    // The newest words stay: the head of a long caption is cut.
    const QString shown =
        QFontMetrics(body).elidedText(*text, Qt::ElideLeft, int(area.width() - whoWidth - 8));
    const double width = whoWidth + 8 + QFontMetricsF(body).horizontalAdvance(shown);
    // Centers label, gap and caption as one block: 100 pixels of text in an area of 300 start 100
    // from its left edge. A block wider than the area starts at that edge.
    const double x = area.left() + std::max(0.0, (area.width() - width) / 2);
    p.setFont(who);
    p.setPen(speakerColor(speaker));
    p.drawText(QRectF(x, 0, whoWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, speakerLabel(speaker));
    p.setFont(body);
    p.setPen(whiteAt(0.85));
    p.drawText(QRectF(x + whoWidth + 8, 0, area.right() - x - whoWidth - 8, height()),
               Qt::AlignLeft | Qt::AlignVCenter, shown);
}
