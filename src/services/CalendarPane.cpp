#include "services/CalendarPane.h"

#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "services/PaneParts.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/LiteralText.h"
#include "ui/LocalePattern.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/Transition.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double timeColumn = 38;
constexpr double rowSpacing = 7;
constexpr double barWidth = 3;
constexpr double barHeight = 14;



// One button of the Day/Week switch.
class SegmentButton : public QAbstractButton {
public:
    SegmentButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
        setLiteralText(*this, title);
        setCheckable(true);
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    static QFont font() { return Theme::font(Theme::type::captionSemibold); }
    QSize sizeHint() const override {
        return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()) + 16)), 20};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        if (selected)
            paintCapsule(p, QRectF(rect()), whiteAt(0.85), Qt::transparent);
        p.setFont(font());
        p.setPen(dimmedWhenDown(selected ? QColor(Qt::black) : whiteAt(0.55), isDown()));
        p.drawText(QRectF(rect()), Qt::AlignCenter, text());
    }
};

// The switch's ground.
class SegmentGround : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintCapsule(p, QRectF(rect()), whiteAt(0.06), Qt::transparent);
    }
};

// One event: its time, its calendar's colour and its title.
class EventRow : public QWidget {
public:
    EventRow(QString time, QString title, QColor color, bool over, QWidget* parent)
        : QWidget(parent), time_(std::move(time)), title_(std::move(title)), color_(std::move(color)),
          over_(over) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const WrappedText title(title_, Theme::font(Theme::type::callout), titleWidth(width), 2, true);
        return int(std::ceil(std::max({title.height(), barHeight, QFontMetricsF(Theme::font(Theme::type::footnoteMedium)).lineSpacing()})));
    }
    QSize sizeHint() const override { return {186, heightForWidth(186)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(over_ ? 0.4 : 1.0);
        p.setPen(whiteAt(0.45));
        Symbols::drawTabular(p, QPointF(0, 0), time_, Theme::font(Theme::type::footnoteMedium));
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        const double x = timeColumn + rowSpacing;
        // The bar sits on the first line of the title.
        const double top = std::max(0.0, (QFontMetricsF(Theme::font(Theme::type::callout)).lineSpacing() - barHeight) / 2);
        p.drawRoundedRect(QRectF(x, top, barWidth, barHeight), 1.5, 1.5);
        const WrappedText title(title_, Theme::font(Theme::type::callout), titleWidth(width()), 2, true);
        title.draw(p, QPointF(x + barWidth + rowSpacing, 0), Theme::text);
    }

private:
    static double titleWidth(int width) { return width - timeColumn - 2 * rowSpacing - barWidth; }

    QString time_;
    QString title_;
    QColor color_;
    bool over_;
};

// The current time, a line across the rest of the width and a dot.
class NowMarker : public QWidget {
public:
    NowMarker(QString time, QWidget* parent) : QWidget(parent), time_(std::move(time)) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(int(std::ceil(QFontMetricsF(font()).lineSpacing())));
    }
    static QFont font() { return Theme::font(Theme::type::footnoteSemibold); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Theme::red);
        Symbols::drawTabular(p, QPointF(0, 0), time_, font());
        const double x = Symbols::tabularWidth(time_, font()) + 4;
        const double mid = height() / 2.0;
        const double dot = 5;
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::red);
        p.drawRect(QRectF(x, mid - 0.5, std::max(0.0, width() - x - 4 - dot), 1));
        p.drawEllipse(QRectF(width() - dot, mid - dot / 2, dot, dot));
    }

private:
    QString time_;
};

} // namespace

CalendarPane::CalendarPane(CalendarModel& calendar, Store& store, const Clock& clock, QWidget* parent)
    : QWidget(parent), calendar_(calendar), store_(store), clock_(clock), shownWeekly_(weekly()) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(Theme::card, this);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    title_ = new SectionLabel(title(), card);
    titles->addWidget(title_);
    date_ = styledLabel(new QLabel(card), Symbols::systemFont(13, QFont::DemiBold), Theme::text);
    titles->addWidget(date_);
    header->addLayout(titles);
    header->addStretch(1);
    auto* ground = new SegmentGround(card);
    auto* segments = new QHBoxLayout(ground);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    day_ = new SegmentButton(QStringLiteral("Day"), ground);
    week_ = new SegmentButton(QStringLiteral("Week"), ground);
    segments->addWidget(day_);
    segments->addWidget(week_);
    header->addWidget(ground, 0, Qt::AlignTop);
    column->addLayout(header);
    connect(day_, &QAbstractButton::clicked, this, [this] { setWeekly(false); });
    connect(week_, &QAbstractButton::clicked, this, [this] { setWeekly(true); });

    prompt_ = new QWidget(card);
    QVBoxLayout* promptLayout = centredNotice(prompt_, QStringLiteral("calendar"), 22, 0.35, 10);
    message_ = styledLabel(new QLabel(prompt_), Symbols::systemFont(11, QFont::Normal), whiteAt(0.45));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    promptLayout->addWidget(message_);
    chip_ = new Chip(
        QString(), std::nullopt, true, Qt::white,
        [this] {
            if (calendar_.access() == CalendarModel::Access::denied)
                calendar_.openPrivacySettings();
            else
                calendar_.requestAccess();
        },
        prompt_);
    promptLayout->addWidget(chip_, 0, Qt::AlignHCenter);
    promptLayout->addStretch(1);
    column->addWidget(prompt_, 1);

    empty_ = styledLabel(new QLabel(card), Symbols::systemFont(11.5, QFont::Normal), whiteAt(0.35));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    column->addWidget(empty_, 1);

    scroll_ = quietScrollArea(card);
    list_ = new QWidget;
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    scroll_->setWidget(list_);
    list_->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    connect(&calendar_, &CalendarModel::accessChanged, this, &CalendarPane::rebuild);
    connect(&calendar_, &CalendarModel::eventsChanged, this, &CalendarPane::rebuild);
    watchSettings(
        store_, this, [](const Preferences& p) { return p.weeklyCalendar; }, [this] { settingsChanged(); });
    rebuild();
}

bool CalendarPane::weekly() const {
    return store_.settings().weeklyCalendar;
}

CalendarPane::Content CalendarPane::content() const {
    switch (calendar_.access()) {
    case CalendarModel::Access::unknown:
        return Content::connect;
    case CalendarModel::Access::denied:
        return Content::openSettings;
    case CalendarModel::Access::granted:
        break;
    }
    return calendar_.events().isEmpty() ? Content::nothing : Content::events;
}

QString CalendarPane::title() const {
    return weekly() ? QStringLiteral("Next 7 days") : QStringLiteral("Today");
}

QString CalendarPane::dateText() const {
    const Calendar cal = Calendar::current();
    const QLocale& locale = cal.locale();
    return locale.toString(cal.date(clock_.now()), QStringLiteral("ddd ") + monthDayPattern(locale));
}

QString CalendarPane::emptyText() const {
    return weekly() ? QStringLiteral("Nothing scheduled this week") : QStringLiteral("No events today");
}

QString CalendarPane::promptMessage() const {
    return content() == Content::openSettings
               ? QStringLiteral("Calendar access is off.")
               : QStringLiteral("See today's events beside your tasks. Read-only, stays on this computer.");
}

QString CalendarPane::promptButton() const {
    return content() == Content::openSettings ? QStringLiteral("Open Settings")
                                              : QStringLiteral("Connect Calendar");
}

QString CalendarPane::dayTitle(const QDate& day, const QDate& today, const QLocale& locale) {
    if (day == today)
        return QStringLiteral("Today");
    return locale.toString(day, QStringLiteral("dddd d"));
}

QList<CalendarPane::Line> CalendarPane::lines() const {
    using Kind = Line::Kind;
    const Calendar cal = Calendar::current();
    const QDateTime now = clock_.now();
    const QList<CalEvent> events = calendar_.events();
    const auto eventLine = [&](const CalEvent& e) {
        return Line{Kind::event, e.allDay ? QStringLiteral("all-day") : formatClock(e.start, cal), e.title,
                    e.color, e.end < now};
    };
    QList<Line> out;
    if (weekly()) {
        const QDate today = cal.date(now);
        std::optional<QDate> day;
        for (const CalEvent& e : events) {
            const QDate d = cal.date(e.start);
            if (d != day) {
                day = d;
                out.append(Line{Kind::dayTitle, dayTitle(d, today, cal.locale()), {}, {}, false});
            }
            out.append(eventLine(e));
        }
        return out;
    }
    const auto first =
        std::find_if(events.cbegin(), events.cend(), [&](const CalEvent& e) { return e.start > now; });
    const qsizetype k = first - events.cbegin();
    const Line marker{Kind::nowMarker, formatClock(now, cal), {}, {}, false};
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (i == k)
            out.append(marker);
        out.append(eventLine(events[i]));
    }
    if (k == events.size())
        out.append(marker);
    return out;
}

void CalendarPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    shownWeekly_ = weekly();
    calendar_.refresh(shownWeekly_);
    rebuild();
}

void CalendarPane::setWeekly(bool weekly) {
    // The same choice again is written again; only a change reloads.
    store_.updateSettings([weekly](Preferences& p) { p.weeklyCalendar = weekly; });
    rebuild();
}

void CalendarPane::settingsChanged() {
    if (weekly() == shownWeekly_)
        return;
    shownWeekly_ = weekly();
    rebuild();
    if (!isVisible())
        return;
    calendar_.refresh(shownWeekly_);
    ViewTransition t; // the list eases into its new window
    t.opacity = 0.0;
    transitions::arrive(scroll_, t);
}

void CalendarPane::rebuild() {
    title_->setText(title());
    date_->setText(dateText());
    day_->setChecked(!weekly());
    week_->setChecked(weekly());
    const Content now = content();
    prompt_->setVisible(now == Content::connect || now == Content::openSettings);
    message_->setText(promptMessage());
    chip_->setTitle(promptButton());
    empty_->setVisible(now == Content::nothing);
    empty_->setText(emptyText());
    scroll_->setVisible(now == Content::events);

    const QList<Line> next = now == Content::events ? lines() : QList<Line>();
    if (next == lines_ && listLayout_->count() > 0)
        return;
    lines_ = next;
    for (QWidget* w : list_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        w->hide();
        w->deleteLater();
    }
    while (QLayoutItem* item = listLayout_->takeAt(0))
        delete item; // a day's group with it
    const bool byDay = weekly();
    listLayout_->setSpacing(byDay ? 10 : int(rowSpacing));
    QVBoxLayout* group = nullptr;
    for (const Line& line : std::as_const(lines_)) {
        switch (line.kind) {
        case Line::Kind::dayTitle: {
            group = new QVBoxLayout;
            group->setSpacing(5);
            listLayout_->addLayout(group);
            group->addWidget(styledLabel(new QLabel(line.text, list_), Symbols::systemFont(10.5, QFont::Bold),
                                         whiteAt(0.5)));
            break;
        }
        case Line::Kind::nowMarker:
            listLayout_->addWidget(new NowMarker(line.text, list_));
            break;
        case Line::Kind::event: {
            auto* row = new EventRow(line.text, line.title, line.color, line.over, list_);
            (group ? group : listLayout_)->addWidget(row);
            break;
        }
        }
    }
    listLayout_->addStretch(1);
}
