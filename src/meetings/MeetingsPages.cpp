#include "meetings/MeetingsPages.h"
#include "ui/SymbolView.h"

#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/Clock.h"
#include "ui/Colors.h"
#include "ui/Format.h"
#include "ui/Label.h"
#include "ui/Paint.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A symbol in a small fixed square.
SymbolView* symbolView(const QString& name, double size, QFont::Weight weight, const QColor& color,
                       QWidget* parent = nullptr) {
    const int side = int(std::ceil(size * 1.3));
    return new SymbolView(name, size, weight, color, QSize(side, side), parent);
}

void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the page at once; deleted once the event that asked
            // for it (a click on it, maybe) has run.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        if (QLayout* l = item->layout()) {
            clear(l);
        }
        delete item;
    }
}

QLineEdit* titleField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(QStringLiteral("Meeting"));
    field->setFrame(false);
    field->setFont(Symbols::systemFont(17, QFont::DemiBold));
    QPalette p = field->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, Theme::text);
    field->setPalette(p);
    return field;
}

QString dateAndTime(const QDateTime& start) {
    const QLocale locale;
    const QDateTime local = start.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + u' ' + formatClock(start);
}

// A switch row of the options card.
QWidget* toggleRow(const QString& title, bool on, bool enabled, std::function<void(bool)> changed,
                   const QString& tip = {}) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(textLabel(title, {Theme::type::body, Theme::text}));
    h->addStretch();
    auto* toggle = new ToggleSwitch;
    toggle->setTint(Theme::brightGreen);
    toggle->setChecked(on);
    toggle->setEnabled(enabled);
    QObject::connect(toggle, &QAbstractButton::clicked, row, [changed](bool value) { changed(value); });
    h->addWidget(toggle);
    row->setToolTip(tip);
    return row;
}

// One saved meeting in the list: the delete button and the ground show
// while the pointer is over it.
class MeetingRow : public PressButton {
public:
    MeetingRow(std::function<void()> open, QWidget* parent = nullptr)
        : PressButton(std::move(open), parent) {}
    QWidget* trash = nullptr;

protected:
    void enterEvent(QEnterEvent* event) override {
        PressButton::enterEvent(event);
        if (trash)
            trash->show();
        update();
    }
    void leaveEvent(QEvent* event) override {
        PressButton::leaveEvent(event);
        if (trash)
            trash->hide();
        update();
    }
    void paintEvent(QPaintEvent*) override {
        if (!hovered())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(whiteAt(0.07));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

} // namespace

QColor meetingTeal() {
    static const QColor teal = Theme::teal;
    return teal;
}

// MARK: Buttons

MeetingButton::MeetingButton(const QString& text, const QString& symbol, const QColor& fill, double height,
                             double fontSize, std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent), text_(text), symbol_(symbol), fill_(fill), height_(height),
      fontSize_(fontSize) {
    setFixedHeight(int(height));
    setCursor(Qt::PointingHandCursor);
}

void MeetingButton::setText(const QString& text) {
    text_ = text;
    updateGeometry();
    update();
}

QSize MeetingButton::sizeHint() const {
    const QFontMetricsF m(Symbols::systemFont(fontSize_, QFont::Bold));
    const double symbol = symbol_.isEmpty() ? 0 : fontSize_ + 6;
    return {int(std::ceil(m.horizontalAdvance(text_) + symbol + 24)), int(height_)};
}

void MeetingButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = fill_;
    if (!isEnabled())
        fill.setAlphaF(0.5f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const double scale = pressStyle().scale();
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale, scale);
    p.translate(-width() / 2.0, -height() / 2.0);
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const QFont font = Symbols::systemFont(fontSize_, QFont::Bold);
    const QFontMetricsF m(font);
    const double symbol = symbol_.isEmpty() ? 0 : fontSize_ + 6;
    const double x = (width() - m.horizontalAdvance(text_) - symbol) / 2.0;
    if (!symbol_.isEmpty())
        Symbols::draw(p, QRectF(x, 0, fontSize_, height()), symbol_, fontSize_, QFont::Bold, Qt::black);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(x + symbol, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

TextButton* meetingTextButton(const QString& text, double size, double opacity, std::function<void()> action,
                              QWidget* parent) {
    return new TextButton(text,
                          {.text = {size, QFont::Medium},
                           .color = whiteAt(opacity),
                           .padX = 2,
                           .hoverGain = 0.25,
                           .disabledShare = 1,
                           .scalesWhenDown = false},
                          std::move(action), parent);
}

// MARK: Transcript

TranscriptList::TranscriptList(const QList<TranscriptLine>& lines, const QMap<Speaker, QString>& partial,
                               bool follow, QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)), follow_(follow) {
    layout_->setContentsMargins(4, 0, 4, 0);
    layout_->setSpacing(10);
    setContent(lines, partial);
}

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
        column->setFixedWidth(42);
        auto* v = new QVBoxLayout(column);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(1);
        auto* who = textLabel(speakerLabel(speaker), {Theme::type::smallBold, speakerColor(speaker)}, column);
        who->setAlignment(Qt::AlignRight);
        v->addWidget(who);
        if (time) {
            auto* t =
                textLabel(formatTimer(*time), {Theme::TextStyle{9.5, QFont::Normal}, whiteAt(0.3)}, column);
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
    const bool anyPartial =
        std::any_of(partial.begin(), partial.end(), [](const QString& s) { return !s.isEmpty(); });
    if (lines.isEmpty() && !anyPartial)
        layout_->addWidget(
            textLabel(follow_ ? QStringLiteral("Listening\u2026") : QStringLiteral("No transcript."),
                      {Theme::type::body, whiteAt(0.4)}, this));
    for (const TranscriptLine& line : lines)
        row(line.speaker, line.start, line.text, false);
    for (Speaker s : {Speaker::them, Speaker::you})
        if (!partial.value(s).isEmpty())
            row(s, std::nullopt, partial.value(s), true);
    layout_->addStretch();
}

// MARK: Languages

LanguageMenu::LanguageMenu(MeetingTranscriber& transcriber, const QString& selection, bool compact,
                           std::function<void(const QString&)> pick, QWidget* parent)
    : MenuButton([this](QWidget* p) { return build(p); }, parent), transcriber_(transcriber),
      selection_(selection), pick_(std::move(pick)) {
    setLabel(labelFor(selection, compact));
    setToolTip(QStringLiteral("Transcription language"));
}

QString LanguageMenu::labelFor(const QString& selection, bool compact) {
    if (selection.isEmpty())
        return compact ? QStringLiteral("System") : QStringLiteral("System language");
    if (compact)
        return selection.startsWith(QLatin1String("mul")) ? QStringLiteral("Mixed") : selection.toUpper();
    return MeetingTranscriber::languageLabel(selection);
}

QStringList LanguageMenu::itemTitles() const {
    QStringList out;
    QMenu* menu = const_cast<LanguageMenu*>(this)->build(nullptr);
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("[") + a->text() + u']' : a->text());
    delete menu;
    return out;
}

QMenu* LanguageMenu::build(QWidget* parent) {
    auto* menu = new QMenu(parent);
    auto item = [&](const QString& choice, const QString& title) {
        const QString shown = choice == selection_ ? QStringLiteral("\u2713 ") + title : title;
        menu->addAction(shown, [this, choice] { transcriber_.chooseLanguage(choice, pick_); });
    };
    const auto mac = transcriber_.macLanguage();
    item(QString(), QStringLiteral("System language (") +
                        (mac ? MeetingTranscriber::languageLabel(*mac) : QStringLiteral("system")) + u')');
    const QSet<QString> installed = transcriber_.installed();
    QList<MeetingLanguage> here, missing;
    for (const MeetingLanguage& l : transcriber_.languages())
        (installed.contains(l.id) ? here : missing).append(l);
    if (!here.isEmpty()) {
        menu->addSection(QStringLiteral("On this computer"));
        for (const MeetingLanguage& l : here)
            item(l.id, l.name());
    }
    if (!missing.isEmpty()) {
        menu->addSection(QStringLiteral("One-time download"));
        for (const MeetingLanguage& l : missing)
            item(l.id, l.name());
    }
    return menu;
}

LanguageDownloadPrompt::LanguageDownloadPrompt(MeetingTranscriber& transcriber,
                                               const LanguageDownload& download, bool isInline,
                                               QWidget* parent)
    : QWidget(parent) {
    using K = LanguageDownload::Kind;
    const bool downloading = download.kind == K::downloading;
    auto* icon = symbolView(downloading ? QStringLiteral("arrow.down.circle") : QStringLiteral("globe"), 14,
                            QFont::DemiBold, meetingTeal(), this);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(meetingTextButton(
        download.kind == K::confirm ? QStringLiteral("Not now") : QStringLiteral("Cancel"), 11.5, 0.55,
        [&transcriber] { transcriber.cancelDownload(); }, this));
    if (!downloading)
        buttons->addWidget(new MeetingButton(
            download.kind == K::confirm ? QStringLiteral("Download") : QStringLiteral("Try again"), {},
            meetingTeal(), 24, 11.5, [&transcriber] { transcriber.confirmDownload(); }, this));
    if (isInline) {
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        h->addWidget(icon);
        auto* t = textLabel(title(download, true), {Theme::type::bodySemibold, whiteAt(0.92)}, this);
        h->addWidget(t, 1);
        h->addSpacing(6);
        h->addLayout(buttons);
        return;
    }
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(9);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(textLabel(title(download, false), {Theme::type::button, Theme::text}, this));
    texts->addWidget(textLabel(detail(download), {Theme::type::small, whiteAt(0.45), true}, this));
    top->addLayout(texts, 1);
    v->addLayout(top);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addLayout(buttons);
    v->addLayout(bottom);
}

QString LanguageDownloadPrompt::title(const LanguageDownload& d, bool isInline) {
    const QString name = MeetingLanguage{d.id}.name();
    switch (d.kind) {
    case LanguageDownload::Kind::downloading:
        return QStringLiteral("Downloading ") + name + QStringLiteral(" \u00B7 ") +
               QString::number(std::lround(d.fraction * 100)) + u'%';
    case LanguageDownload::Kind::failed:
        return QStringLiteral("Couldn't download ") + name;
    case LanguageDownload::Kind::confirm:
        if (isInline)
            return name + QStringLiteral(" needs a one-time download");
        return QStringLiteral("Download ") + name + u'?';
    }
    return {};
}

QString LanguageDownloadPrompt::detail(const LanguageDownload& d) {
    switch (d.kind) {
    case LanguageDownload::Kind::downloading:
        return QStringLiteral("One-time. You can keep using tallyo while it downloads.");
    case LanguageDownload::Kind::failed:
        return d.failure;
    case LanguageDownload::Kind::confirm:
        return QStringLiteral(
            "The speech model for this language isn't on your computer yet. Your audio still "
            "never leaves this computer.");
    }
    return {};
}

// MARK: Offer banner and captions

MeetingOfferBanner::MeetingOfferBanner(MeetingTranscriber& transcriber, QWidget* parent)
    : QWidget(parent), transcriber_(transcriber), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(16, 0, 16, 0);
    setFixedHeight(40);
    connect(&transcriber_, &MeetingTranscriber::changed, this, &MeetingOfferBanner::refresh);
    refresh();
}

QString MeetingOfferBanner::text(const DetectedCall& call) {
    if (call.title)
        return *call.title + QStringLiteral(" \u00B7 take notes?");
    return QStringLiteral("Call in ") + call.appName + QStringLiteral(" \u00B7 take notes?");
}

void MeetingOfferBanner::refresh() {
    clear(layout_);
    if (const auto download = transcriber_.download()) {
        layout_->addWidget(new LanguageDownloadPrompt(transcriber_, *download, true, this));
        return;
    }
    const auto call = transcriber_.offer();
    if (!call)
        return;
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    h->addWidget(symbolView(QStringLiteral("waveform"), 13, QFont::Bold, meetingTeal(), row));
    auto* t = textLabel(text(*call), {Theme::type::button, whiteAt(0.92)}, row);
    t->setMinimumWidth(40);
    t->setText(QFontMetrics(t->font()).elidedText(text(*call), Qt::ElideRight, 220));
    h->addWidget(t, 1);
    h->addSpacing(6);
    MeetingTranscriber* tr = &transcriber_;
    h->addWidget(new LanguageMenu(
        transcriber_, transcriber_.languageForNextMeeting(), true,
        [tr](const QString& id) { tr->setNextLanguage(id); }, row));
    h->addWidget(meetingTextButton(
        QStringLiteral("Not now"), 11.5, 0.5, [tr] { tr->decline(); }, row));
    h->addWidget(new MeetingButton(
        QStringLiteral("Transcribe"), {}, meetingTeal(), 24, 11.5, [tr] { tr->acceptOffer(); }, row));
    layout_->addWidget(row);
}

LiveCaptionRow::LiveCaptionRow(MeetingTranscriber& transcriber, QWidget* parent)
    : QWidget(parent), transcriber_(transcriber) {
    setFixedHeight(30);
    connect(&transcriber_, &MeetingTranscriber::changed, this, qOverload<>(&QWidget::update));
}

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
        p.setFont(Symbols::systemFont(12, QFont::Normal));
        p.setPen(whiteAt(0.4));
        p.drawText(area, Qt::AlignCenter, QStringLiteral("Listening\u2026"));
        return;
    }
    const QFont who = Symbols::systemFont(11, QFont::Bold);
    const QFont body = Symbols::systemFont(12, QFont::Normal);
    const double whoWidth = QFontMetricsF(who).horizontalAdvance(speakerLabel(speaker));
    // The newest words stay: the head of a long caption is cut.
    const QString shown =
        QFontMetrics(body).elidedText(*text, Qt::ElideLeft, int(area.width() - whoWidth - 8));
    const double width = whoWidth + 8 + QFontMetricsF(body).horizontalAdvance(shown);
    const double x = area.left() + std::max(0.0, (area.width() - width) / 2);
    p.setFont(who);
    p.setPen(speakerColor(speaker));
    p.drawText(QRectF(x, 0, whoWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, speakerLabel(speaker));
    p.setFont(body);
    p.setPen(whiteAt(0.85));
    p.drawText(QRectF(x + whoWidth + 8, 0, area.right() - x - whoWidth - 8, height()),
               Qt::AlignLeft | Qt::AlignVCenter, shown);
}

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
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& t) { transcriber_.renameLive(t); });
    header->addWidget(title_, 1);
    elapsed_ = textLabel({}, {Theme::TextStyle{14, QFont::DemiBold}, whiteAt(0.7)}, this);
    header->addWidget(elapsed_);
    stop_ = new MeetingButton(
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
    const QDateTime now = hooks_.clock ? hooks_.clock->now() : QDateTime::currentDateTimeUtc();
    return formatTimer(double(live->start.msecsTo(now)) / 1000.0);
}

void LiveMeetingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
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
    if (!title_->hasFocus())
        title_->setText(live ? live->title : QString());
    title_->setEnabled(live.has_value());
    elapsed_->setVisible(live.has_value());
    elapsed_->setText(elapsedText());
    stop_->setText(phase.kind == K::finishing ? QStringLiteral("Saving\u2026") : QStringLiteral("Stop"));
    stop_->setEnabled(phase.kind != K::finishing);
    const QList<TranscriptLine> lines = live ? live->lines : QList<TranscriptLine>();
    if (phase.kind != K::preparing && list_) {
        const int before = list_->rowCount();
        list_->setContent(lines, transcriber_.partial());
        if (scroll_ && list_->rowCount() != before)
            QTimer::singleShot(0, scroll_, [s = QPointer<QScrollArea>(scroll_)] {
                if (s)
                    s->verticalScrollBar()->setValue(s->verticalScrollBar()->maximum());
            });
        return;
    }
    clear(body_);
    scroll_ = nullptr;
    list_ = nullptr;
    if (phase.kind == K::preparing) {
        const auto download = transcriber_.download();
        auto* center = new QHBoxLayout;
        center->addStretch();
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

// MARK: Detail page

MeetingDetailView::MeetingDetailView(MeetingStore& meetings, MeetingTranscriber& transcriber,
                                     const MeetingPageHooks& hooks, const QUuid& id, QWidget* parent)
    : QWidget(parent), meetings_(meetings), transcriber_(transcriber), hooks_(hooks), id_(id) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new IconButton(
        QStringLiteral("chevron.left"), false, Qt::white, 12.5, QStringLiteral("Back"), 26,
        [this] { meetings_.setOpenID(std::nullopt); }, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    title_ = titleField(this);
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& t) { meetings_.rename(id_, t); });
    titles->addWidget(title_);
    subtitle_ = textLabel({}, {Theme::type::small, whiteAt(0.4)}, this);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    header->addWidget(new Chip(
        QStringLiteral("Copy"), QStringLiteral("doc.on.doc"), false, Qt::white,
        [this] {
            const auto m = meetings_.meeting(id_);
            if (!m)
                return;
            if (hooks_.copyText)
                hooks_.copyText(
                    m->markdown(hooks_.clock ? hooks_.clock->now() : QDateTime::currentDateTimeUtc()));
            if (hooks_.toast)
                hooks_.toast(QStringLiteral("Notes copied as Markdown"));
        },
        this));
    header->addWidget(new Chip(
        QStringLiteral("Save .md"), QStringLiteral("square.and.arrow.down"), false, Qt::white,
        [this] {
            const auto m = meetings_.meeting(id_);
            if (!m)
                return;
            const auto path = meetings_.exportMarkdown(*m, hooks_.clock ? hooks_.clock->now()
                                                                        : QDateTime::currentDateTimeUtc());
            if (path && hooks_.reveal)
                hooks_.reveal(*path);
        },
        this));
    header->addWidget(new IconButton(
        QStringLiteral("trash"), false, Qt::white, 11, QStringLiteral("Delete meeting"), 26,
        [this] { meetings_.remove(id_); }, this));
    v->addLayout(header);
    auto* scroll = quietScrollArea(this);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    content_ = new QVBoxLayout(content);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(12);
    scroll->setWidget(content);
    v->addWidget(scroll, 1);
    // Only its own meeting's edits redraw it.
    connect(&meetings_, &MeetingStore::meetingChanged, this, [this](const QUuid& id) {
        if (id == id_)
            refresh();
    });
    connect(&meetings_, &MeetingStore::meetingRemoved, this, [this](const QUuid& id) {
        if (id == id_)
            refresh();
    });
    connect(&transcriber_, &MeetingTranscriber::changed, this, &MeetingDetailView::refresh);
    refresh();
}

void MeetingDetailView::refresh() {
    clear(content_);
    const auto m = meetings_.meeting(id_);
    if (!m)
        return;
    if (!title_->hasFocus())
        title_->setText(m->title);
    const QDateTime now = hooks_.clock ? hooks_.clock->now() : QDateTime::currentDateTimeUtc();
    QString subtitle = dateAndTime(m->start) + QStringLiteral(" \u00B7 ") +
                       formatDuration(double(m->start.msecsTo(m->end.value_or(now))) / 1000.0);
    if (m->app)
        subtitle += QStringLiteral(" \u00B7 ") + *m->app;
    subtitle_->setText(subtitle);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Summary card.
    auto* summary = new QWidget;
    auto* sv = new QVBoxLayout(summary);
    sv->setContentsMargins(0, 0, 0, 0);
    sv->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->addWidget(new SectionLabel(QStringLiteral("Summary")));
    head->addStretch();
    const bool running = transcriber_.summarizing().contains(id_);
    const QUuid id = id_;
    MeetingTranscriber* tr = &transcriber_;
    if (transcriber_.summariesAvailable() && m->summary && !running)
        head->addWidget(new IconButton(QStringLiteral("arrow.clockwise"), false, Qt::white, 10,
                                       QStringLiteral("Summarize again"), 26,
                                       [tr, id] { tr->makeNotes(id); }));
    sv->addLayout(head);
    if (running) {
        sv->addWidget(textLabel(QStringLiteral("Summarizing on this computer\u2026"),
                                {Theme::type::body, whiteAt(0.55)}));
    } else if (m->summary) {
        auto* text = textLabel(*m->summary, {Theme::TextStyle{12.5, QFont::Normal}, whiteAt(0.85), true});
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        sv->addWidget(text);
    } else if (const auto reason = transcriber_.summariesUnavailableReason()) {
        sv->addWidget(textLabel(*reason, {Theme::type::body, whiteAt(0.45), true}));
    } else {
        auto* chip = new Chip(QStringLiteral("Summarize"), QStringLiteral("sparkles"), true, meetingTeal(),
                              [tr, id] { tr->makeNotes(id); });
        sv->addWidget(chip, 0, Qt::AlignLeft);
    }
    row->addWidget(new Card(12, summary), 1);
    if (!m->actionItems.isEmpty()) {
        auto* items = new QWidget;
        auto* iv = new QVBoxLayout(items);
        iv->setContentsMargins(0, 0, 0, 0);
        iv->setSpacing(8);
        iv->addWidget(new SectionLabel(QStringLiteral("Action items")));
        for (const QString& item : m->actionItems) {
            const bool added = m->addedItems.contains(item);
            auto* r = new QHBoxLayout;
            r->setSpacing(8);
            r->addWidget(textLabel(item, {Theme::type::body, whiteAt(0.85), true}), 1);
            r->addWidget(new IconButton(
                added ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("plus.circle"), false,
                added ? Theme::mint : whiteAt(0.5), 13,
                added ? QStringLiteral("Added to Today") : QStringLiteral("Add to Today"), 22,
                [tr, id, item, added] {
                    if (!added)
                        tr->addToToday(item, id);
                }));
            iv->addLayout(r);
        }
        auto* card = new Card(12, items);
        card->setFixedWidth(290);
        row->addWidget(card, 0, Qt::AlignTop);
    }
    content_->addLayout(row);
    auto* transcript = new SectionLabel(QStringLiteral("Transcript"));
    transcript->setContentsMargins(4, 0, 0, 0);
    content_->addWidget(transcript);
    content_->addWidget(new TranscriptList(m->lines, {}, false));
    content_->addStretch();
}

// MARK: Meetings tab

MeetingsView::MeetingsView(Store& store, MeetingStore& meetings, MeetingTranscriber& transcriber,
                           const MeetingPageHooks& hooks, QWidget* parent)
    : QWidget(parent), store_(store), meetings_(meetings), transcriber_(transcriber), hooks_(hooks),
      stack_(new QStackedLayout(this)) {
    overview_ = new QWidget(this);
    auto* h = new QHBoxLayout(overview_);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(14);
    stack_->addWidget(overview_);
    live_ = new LiveMeetingView(transcriber_, hooks_, this);
    stack_->addWidget(live_);
    connect(&transcriber_, &MeetingTranscriber::changed, this, &MeetingsView::choose);
    connect(&meetings_, &MeetingStore::openIDChanged, this, &MeetingsView::choose);
    connect(&meetings_, &MeetingStore::meetingAdded, this, &MeetingsView::meetingAdded);
    connect(&meetings_, &MeetingStore::meetingChanged, this, &MeetingsView::meetingChanged);
    connect(&meetings_, &MeetingStore::meetingRemoved, this, &MeetingsView::meetingRemoved);
    // The overview shows the meeting options and the hot key.
    watchSettings(
        store_, this,
        [](const Preferences& p) {
            return std::tuple(p.meetingLanguage, p.meetingOffer, p.meetingCaptions, p.meetingEchoCancel,
                              p.meetingSummaries, p.shortcuts);
        },
        [this] { choose(); });
    choose();
}

void MeetingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    transcriber_.refreshModelAvailability();
}

void MeetingsView::choose() {
    if (transcriber_.phase().kind != MeetingTranscriber::Phase::Kind::idle) {
        page_ = Page::live;
        stack_->setCurrentWidget(live_);
        return;
    }
    const auto open = meetings_.openID();
    if (open && meetings_.meeting(open)) {
        if (!detail_ || detail_->id() != *open) {
            if (detail_)
                detail_->deleteLater();
            detail_ = new MeetingDetailView(meetings_, transcriber_, hooks_, *open, this);
            stack_->addWidget(detail_);
        }
        page_ = Page::detail;
        stack_->setCurrentWidget(detail_);
        return;
    }
    page_ = Page::overview;
    rebuildOverview();
    stack_->setCurrentWidget(overview_);
}

void MeetingsView::rebuildOverview() {
    auto* h = static_cast<QHBoxLayout*>(overview_->layout());
    rowsLayout_ = nullptr;
    rows_.clear();
    clear(h);
    auto* left = new QWidget(overview_);
    left->setFixedWidth(320);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(12);
    lv->addWidget(startCard());
    if (const auto download = transcriber_.download())
        lv->addWidget(new Card(12, new LanguageDownloadPrompt(transcriber_, *download, false)));
    lv->addWidget(optionsCard());
    lv->addStretch();
    h->addWidget(left, 0, Qt::AlignTop);
    h->addWidget(meetingsColumn(), 1);
}

QWidget* MeetingsView::startCard() {
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    MeetingTranscriber* tr = &transcriber_;
    v->addWidget(new MeetingButton(QStringLiteral("Transcribe a meeting"), QStringLiteral("waveform"),
                                   meetingTeal(), 38, 13.5, [tr] { tr->start(tr->detectCall(true)); }));
    auto* language = new QWidget;
    auto* lh = new QHBoxLayout(language);
    lh->setContentsMargins(0, 0, 0, 0);
    lh->setSpacing(6);
    lh->addWidget(textLabel(QStringLiteral("Language"), {Theme::type::body, whiteAt(0.6)}));
    lh->addStretch();
    Store* store = &store_;
    lh->addWidget(new LanguageMenu(
        transcriber_, transcriber_.languageForNextMeeting(), false, [tr, store](const QString& id) {
            tr->setNextLanguage(id == store->settings().meetingLanguage ? std::nullopt
                                                                        : std::optional<QString>(id));
        }));
    language->setToolTip(QStringLiteral("Language for this meeting. Pick a mixed model for calls that switch "
                                        "languages."));
    v->addWidget(language);
    auto* info = new QHBoxLayout;
    info->setSpacing(6);
    info->addWidget(
        textLabel(QStringLiteral("Your mic is \u201CYou\u201D, your computer's audio is \u201CThem\u201D. "
                                 "Nothing leaves this computer."),
                  {Theme::type::small, whiteAt(0.45), true}),
        1);
    info->addSpacing(4);
    info->addWidget(new KeyCap(hooks_.hotKeyLabel ? hooks_.hotKeyLabel() : QStringLiteral("Ctrl+Alt+M")));
    v->addLayout(info);
    return new Card(14, content);
}

QWidget* MeetingsView::optionsCard() {
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(9);
    v->addWidget(new SectionLabel(QStringLiteral("Options")));
    const Preferences p = store_.settings();
    Store* store = &store_;
    auto set = [store](std::function<void(Preferences&)> edit) {
        Preferences next = store->settings();
        edit(next);
        store->setSettings(next);
    };
    auto* language = new QHBoxLayout;
    language->addWidget(textLabel(QStringLiteral("Default language"), {Theme::type::body, Theme::text}));
    language->addStretch();
    language->addWidget(new LanguageMenu(transcriber_, p.meetingLanguage, false, [set](const QString& id) {
        set([id](Preferences& q) { q.meetingLanguage = id; });
    }));
    v->addLayout(language);
    v->addWidget(toggleRow(QStringLiteral("Offer when a call starts"), p.meetingOffer, true,
                           [set](bool on) { set([on](Preferences& q) { q.meetingOffer = on; }); }));
    v->addWidget(toggleRow(QStringLiteral("Live captions under the notch"), p.meetingCaptions, true,
                           [set](bool on) { set([on](Preferences& q) { q.meetingCaptions = on; }); }));
    v->addWidget(toggleRow(
        QStringLiteral("Echo cancellation"), p.meetingEchoCancel, true,
        [set](bool on) { set([on](Preferences& q) { q.meetingEchoCancel = on; }); },
        QStringLiteral("Keeps the other side out of \u201CYou\u201D when you're not wearing headphones")));
    v->addWidget(toggleRow(QStringLiteral("Summarize when it ends"), p.meetingSummaries,
                           transcriber_.summariesAvailable(),
                           [set](bool on) { set([on](Preferences& q) { q.meetingSummaries = on; }); }));
    if (const auto reason = transcriber_.summariesUnavailableReason())
        v->addWidget(textLabel(*reason, {Theme::type::small, whiteAt(0.4), true}));
    content->setFixedWidth(320 - 2 * 12); // the column's width inside the card's padding
    return new Card(12, content);
}

QWidget* MeetingsView::meetingsColumn() {
    auto* column = new QWidget;
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    v->addWidget(new SectionLabel(QStringLiteral("Meetings")));
    const QList<Meeting> list = meetings_.meetings();
    if (list.isEmpty()) {
        v->addWidget(textLabel(
            QStringLiteral("Join a Meet, Zoom or Teams call and tallyo will offer to take notes. When "
                           "it ends you get a transcript, a summary and action items you can send to "
                           "Today."),
            {Theme::TextStyle{11.5, QFont::Normal}, whiteAt(0.45), true}));
        v->addStretch();
        return column;
    }
    auto* scroll = quietScrollArea(column);
    auto* rows = new QWidget;
    rows->setAutoFillBackground(false);
    auto* rv = new QVBoxLayout(rows);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(2);
    rowsLayout_ = rv;
    rows_.clear();
    for (const Meeting& m : list) {
        QWidget* row = meetingRow(m);
        rows_.append(row);
        rv->addWidget(row);
    }
    rv->addStretch();
    scroll->setWidget(rows);
    v->addWidget(scroll, 1);
    return column;
}

QWidget* MeetingsView::meetingRow(const Meeting& m) {
    const QDateTime now = hooks_.clock ? hooks_.clock->now() : QDateTime::currentDateTimeUtc();
    MeetingStore* meetings = &meetings_;
    {
        const QUuid id = m.id;
        auto* row = new MeetingRow([meetings, id] { meetings->setOpenID(id); });
        row->setObjectName(QStringLiteral("meetingRow"));
        row->setFixedHeight(42);
        row->setCursor(Qt::PointingHandCursor);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(8, 0, 8, 0);
        h->setSpacing(10);
        h->addWidget(symbolView(QStringLiteral("waveform"), 12, QFont::DemiBold, meetingTeal()));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = textLabel(m.title, {Theme::TextStyle{12.5, QFont::Medium}, Theme::text});
        title->setMinimumWidth(40);
        title->setText(QFontMetrics(title->font()).elidedText(m.title, Qt::ElideRight, 320));
        texts->addWidget(title);
        const QString when = QLocale().toString(m.start.toLocalTime(), QStringLiteral("ddd d MMM")) + u' ' +
                             formatClock(m.start) + QStringLiteral(" \u00B7 ") +
                             formatDuration(double(m.start.msecsTo(m.end.value_or(now))) / 1000.0);
        texts->addWidget(textLabel(when, {Theme::type::footnote, whiteAt(0.4)}));
        h->addLayout(texts, 1);
        if (!m.actionItems.isEmpty())
            h->addWidget(textLabel(QString::number(m.actionItems.size()) + QStringLiteral(" to-do"),
                                   {Theme::type::footnoteSemibold, Theme::orange}));
        auto* trash = new IconButton(QStringLiteral("trash"), false, Qt::white, 10.5,
                                     QStringLiteral("Delete"), 26, [meetings, id] { meetings->remove(id); });
        trash->setObjectName(QStringLiteral("delete"));
        trash->hide();
        row->trash = trash;
        h->addWidget(trash);
        return row;
    }
}

namespace {

// Out of the list at once; deleted once the event that asked for it (a click
// on its delete button, maybe) has run.
void dropRow(QWidget* row) {
    if (!row)
        return;
    row->hide();
    row->setParent(nullptr);
    row->deleteLater();
}

} // namespace

// The overview's rows follow the store one meeting at a time; the other pages
// are chosen again, which opens a meeting that just arrived under the open id.
void MeetingsView::meetingAdded(const QUuid& id, int index) {
    const auto m = meetings_.meeting(id);
    if (page_ != Page::overview || meetings_.openID() || !rowsLayout_ || !m || index < 0 ||
        index > rows_.size())
        return choose();
    QWidget* row = meetingRow(*m);
    rows_.insert(index, row);
    rowsLayout_->insertWidget(index, row);
}

void MeetingsView::meetingChanged(const QUuid& id) {
    if (page_ != Page::overview || !rowsLayout_)
        return;
    const auto list = meetings_.meetings();
    const auto at = std::find_if(list.begin(), list.end(), [&](const Meeting& m) { return m.id == id; });
    const int index = int(at - list.begin());
    if (at == list.end() || index >= rows_.size())
        return choose();
    QWidget* row = meetingRow(*at);
    rowsLayout_->insertWidget(index, row);
    dropRow(rows_[index]);
    rows_[index] = row;
}

void MeetingsView::meetingRemoved(const QUuid&, int index) {
    // The last one leaves the list's empty words in its place.
    if (page_ != Page::overview || !rowsLayout_ || meetings_.meetings().isEmpty() || index < 0 ||
        index >= rows_.size())
        return choose();
    dropRow(rows_.takeAt(index));
}
