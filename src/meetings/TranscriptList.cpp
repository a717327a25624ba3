/*
 * Rebuilds the transcript view from scratch on each setContent, which the constructor also uses
 * for the first fill. Finished lines come first in the given order, then the partial text of each
 * speaker, dimmer and without a time.
 */
#include "meetings/MeetingsPages.h"

#include "meetings/MeetingsPieces.h"
#include "ui/FigureLabel.h"
#include "ui/Format.h"
#include "ui/Label.h"
#include "ui/Paint.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using namespace meetingsPieces;

// MARK: Transcript

TranscriptList::TranscriptList(const QList<TranscriptLine>& lines, const QMap<Speaker, QString>& partial,
                               bool follow, QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)), follow_(follow) {
    layout_->setContentsMargins(4, 0, 4, 0);
    layout_->setSpacing(10);
    setContent(lines, partial);
}

// Counts layout items, the closing stretch included: two lines without partial text give 3.
int TranscriptList::rowCount() const {
    return layout_->count();
}

void TranscriptList::setContent(const QList<TranscriptLine>& lines, const QMap<Speaker, QString>& partial) {
    clear(layout_);
    auto row = [this](Speaker speaker, std::optional<double> time, const QString& text, bool isVolatile) {
        auto* r = new QWidget(this);
        auto* h = new QHBoxLayout(r);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        auto* column = new QWidget(r);
        // The fixed width makes the text of all rows start at the same distance from the left.
        column->setFixedWidth(42);
        auto* v = new QVBoxLayout(column);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(1);
        auto* who = textLabel(speakerLabel(speaker), {Theme::type::smallBold, speakerColor(speaker)}, column);
        who->setAlignment(Qt::AlignRight);
        v->addWidget(who);
        if (time) {
            auto* t = figureLabel(
                formatTimer(*time),
                {Theme::TextStyle{9.5, QFont::Normal, Theme::Design::rounded}, whiteAt(0.3)}, column);
            t->setAlignment(Qt::AlignRight);
            v->addWidget(t);
        }
        v->addStretch();
        h->addWidget(column, 0, Qt::AlignTop);
        auto* body = textLabel(
            text, {Theme::TextStyle{12.5, QFont::Normal}, whiteAt(isVolatile ? 0.5 : 0.88), true}, r);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        h->addWidget(body, 1, Qt::AlignTop);
        layout_->addWidget(r);
    };
    // A speaker may have an entry with an empty string, so the texts are checked and not the size
    // of the map.
    const bool anyPartial =
        std::any_of(partial.begin(), partial.end(), [](const QString& s) { return !s.isEmpty(); });
    if (lines.isEmpty() && !anyPartial)
        layout_->addWidget(
            textLabel(follow_ ? QStringLiteral("Listening\u2026") : QStringLiteral("No transcript."),
                      {Theme::type::body, whiteAt(0.4)}, this));
    for (const TranscriptLine& line : lines)
        row(line.speaker, line.start, line.text, false);
    // Partial rows have a fixed order, them before you, whoever spoke last. A missing key yields
    // an empty string and is skipped like an empty entry.
    for (Speaker s : {Speaker::them, Speaker::you})
        if (!partial.value(s).isEmpty())
            row(s, std::nullopt, partial.value(s), true);
    // Takes up the spare height, so that a few rows stay together at the top.
    layout_->addStretch();
}
