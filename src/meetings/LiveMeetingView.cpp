/*
 * Shows the meeting being transcribed, with an editable title, a running time, a Stop button and
 * the transcript as it grows. The transcriber's changed signal drives refresh(), while a
 * one-second timer updates just the elapsed time. The header is built once; the body is rebuilt
 * when the page moves between preparing and transcribing, and otherwise the existing transcript
 * list is updated in place. list_ and scroll_ being null marks a body that has no transcript yet.
 */
#include "meetings/MeetingsPages.h"

#include "meetings/MeetingsPieces.h"
#include "platform/Clock.h"
#include "ui/FigureLabel.h"
#include "ui/Format.h"
#include "ui/Label.h"
#include "ui/Paint.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace meetingsPieces;

// MARK: Live page

LiveMeetingView::LiveMeetingView(MeetingTranscriber& transcriber, const MeetingPageHooks& hooks,
                                 QWidget* parent)
    : QWidget(parent), transcriber_(transcriber), hooks_(hooks) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(symbolView(QStringLiteral("waveform"), 15, QFont::Bold, meetingTeal(), this));
    title_ = titleField(this);
    // textEdited reports typing but not setText(), so the title written by refresh() does not come
    // back as a rename.
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& t) { transcriber_.renameLive(t); });
    header->addWidget(title_, 1);
    elapsed_ =
        figureLabel({}, {Theme::TextStyle{14, QFont::DemiBold, Theme::Design::rounded}, whiteAt(0.7)}, this);
    header->addWidget(elapsed_);
    stop_ = meetingButton(
        QStringLiteral("Stop"), QStringLiteral("stop.fill"), Theme::red, 30, 12.5,
        [this] { transcriber_.stop(); }, this);
    header->addWidget(stop_);
    v->addLayout(header);
    body_ = new QVBoxLayout;
    body_->setSpacing(8);
    v->addLayout(body_, 1);
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this, [this] { elapsed_->setText(elapsedText()); });
    connect(&transcriber_, &MeetingTranscriber::changed, this, &LiveMeetingView::refresh);
    refresh();
}

QString LiveMeetingView::elapsedText() const {
    const auto live = transcriber_.live();
    if (!live)
        return {};
    // Uses the supplied clock when there is one, otherwise the system time. A start at 10:00:00
    // and a now of 10:01:30.500 pass 90.5 seconds to the formatter.
    const QDateTime now = hooks_.clock ? hooks_.clock->now() : QDateTime::currentDateTimeUtc();
    return formatTimer(double(live->start.msecsTo(now)) / 1000.0);
}

void LiveMeetingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first tick comes a second after the timer starts, so the text is brought up to date at
    // once. The timer is stopped again while the page is hidden.
    elapsed_->setText(elapsedText());
    tick_.start();
}

void LiveMeetingView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    tick_.stop();
}

void LiveMeetingView::refresh() {
    using K = MeetingTranscriber::Phase::Kind;
    const auto phase = transcriber_.phase();
    const auto live = transcriber_.live();
    // While the user is typing, the field keeps its text; overwriting it would move the cursor and
    // could drop what was just typed.
    if (!title_->hasFocus())
        title_->setText(live ? live->title : QString());
    title_->setEnabled(live.has_value());
    elapsed_->setVisible(live.has_value());
    elapsed_->setText(elapsedText());
    stop_->setText(phase.kind == K::finishing ? QStringLiteral("Saving\u2026") : QStringLiteral("Stop"));
    // Stop stays disabled while the meeting is being saved, so it cannot be pressed a second time.
    stop_->setEnabled(phase.kind != K::finishing);
    const QList<TranscriptLine> lines = live ? live->lines : QList<TranscriptLine>();
    // Updating the list in place keeps the scroll area and avoids a rebuild on each change. The
    // view jumps to the end when the number of rows changes, not when text changes within the same
    // rows.
    if (phase.kind != K::preparing && list_) {
        const int before = list_->rowCount();
        list_->setContent(lines, transcriber_.partial());
        // Waits for the next turn of the event loop so that the layout can take in the new rows
        // before the scroll bar's maximum is read. The guarded pointer covers the area being
        // deleted in the meantime.
        if (scroll_ && list_->rowCount() != before)
            QTimer::singleShot(0, scroll_, [s = QPointer<QScrollArea>(scroll_)] {
                if (s)
                    s->verticalScrollBar()->setValue(s->verticalScrollBar()->maximum());
            });
        return;
    }
    clear(body_);
    // The old body is being discarded, so the pointers are reset before anything can use them.
    // During preparing they stay null, which sends the first refresh afterwards down to the code
    // that creates the list.
    scroll_ = nullptr;
    list_ = nullptr;
    if (phase.kind == K::preparing) {
        const auto download = transcriber_.download();
        auto* center = new QHBoxLayout;
        center->addStretch();
        // This branch is rebuilt on each change, which is how the prompt's percentage moves
        // forward.
        if (download && download->kind == LanguageDownload::Kind::downloading) {
            auto* prompt = new LanguageDownloadPrompt(transcriber_, *download, false, this);
            prompt->setFixedWidth(360);
            center->addWidget(prompt);
        } else {
            center->addWidget(
                textLabel(phase.text, {Theme::TextStyle{12.5, QFont::Normal}, whiteAt(0.6)}, this));
        }
        center->addStretch();
        body_->addStretch();
        body_->addLayout(center);
        body_->addStretch();
        return;
    }
    if (transcriber_.micOnly())
        body_->addWidget(
            textLabel(QStringLiteral("Only your side is being transcribed: the computer's audio can't be "
                                     "read from the sound server."),
                      {Theme::type::small, Theme::orange, true}, this));
    scroll_ = quietScrollArea(this);
    list_ = new TranscriptList(lines, transcriber_.partial(), true);
    list_->setAutoFillBackground(false);
    scroll_->setWidget(list_);
    body_->addWidget(scroll_, 1);
}
