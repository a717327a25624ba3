#include "writing/MessageScheduler.h"

#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/Calendar.h"
#include "platform/Calendars.h"
#include "platform/Clock.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

bool isSpaceOrTab(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Trimmed of spaces and tabs only: a text of line breaks is not blank.
QString trimmedOfSpaces(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isSpaceOrTab(text[from]))
        ++from;
    while (to > from && isSpaceOrTab(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

constexpr double leastAlertSeconds = 60;

} // namespace

MessageScheduler::MessageScheduler(Store& store, const Clock& clock, Events events, QObject* parent)
    : QObject(parent), store_(store), clock_(clock), events_(std::move(events)), last_(shownOf(store)) {
    hide_.setSingleShot(true);
    hide_.setTimerType(Qt::PreciseTimer);
    connect(&hide_, &QTimer::timeout, this, &MessageScheduler::endCountdown);
    watchSettings(
        store_, this,
        [](const Preferences& p) { return std::tuple(p.messageOn, p.messageText, p.messageSeconds); },
        [this] { published(); });
    // The stored values get their countdown once start-up has run its turn.
    QMetaObject::invokeMethod(
        this, [this, shown = last_] { apply(shown); }, Qt::QueuedConnection);
    // The calendar is looked at only while alerts are on.
    const auto follow = [this] {
        const bool on = store_.settings().messageEventAlerts;
        if (on && !poll_.isActive())
            poll_.start();
        else if (!on)
            poll_.stop();
    };
    watchSettings(
        store_, this, [](const Preferences& p) { return p.messageEventAlerts; }, follow);
    follow();
}

MessageScheduler::MessageScheduler(Store& store, const Clock& clock, Calendars& calendars, QObject* parent)
    : MessageScheduler(store, clock, Events{}, parent) {
    events_ = calendarEvents(calendars, this);
}

namespace {

// The events of `occurrences` that start within [from, to].
QList<SignEvent> startingWithin(const QList<CalendarOccurrence>& occurrences, const QDateTime& from,
                                const QDateTime& to) {
    QList<SignEvent> events;
    for (const CalendarOccurrence& o : occurrences) {
        if (o.start < from || o.start > to)
            continue;
        const QString identity = !o.eventId.isEmpty() ? o.eventId : o.title.value_or(QString());
        events.append(SignEvent{
            .key = identity + u'-' + QString::number(o.start.toSecsSinceEpoch()),
            .title = o.title.value_or(QString()),
            .start = o.start,
            .allDay = o.allDay,
            .cancelled = o.cancelled,
        });
    }
    return events;
}

} // namespace

MessageScheduler::Events MessageScheduler::calendarEvents(Calendars& calendars, QObject* context) {
    // One read reaches an hour past the window and serves the polls within
    // it, until the store says something changed: each read wakes the
    // calendar service and a worker, every 15 s at rest otherwise.
    struct Kept {
        QDateTime from, to; // [from, to)
        QByteArray zone;    // all-day dates are read in the zone of the moment
        QList<CalendarOccurrence> occurrences;
    };
    struct Reads {
        std::optional<Kept> kept;
        quint64 changes = 0;
    };
    auto reads = std::make_shared<Reads>();
    QObject::connect(&calendars, &Calendars::changed, context, [reads] {
        reads->kept.reset();
        ++reads->changes;
    });
    return [&calendars, context, reads](const QDateTime& from, const QDateTime& to, Answer answer) {
        if (calendars.access() != Calendars::Access::granted) {
            reads->kept.reset();
            answer(std::nullopt);
            return;
        }
        const QByteArray zone = Calendar::current().timeZone().id();
        const std::optional<Kept>& kept = reads->kept;
        if (kept && kept->zone == zone && kept->from <= from && to < kept->to) {
            answer(startingWithin(kept->occurrences, from, to));
            return;
        }
        // The window's end is inclusive; the store's is not.
        const QDateTime end = to.addSecs(keptBeyondSeconds).addMSecs(1);
        fetchOnce(calendars, from, end, context,
                  [reads, changes = reads->changes, from, to, end, zone,
                   answer](const std::optional<CalendarSnapshot>& snapshot) {
                      if (!snapshot) {
                          answer(std::nullopt);
                          return;
                      }
                      // A read from before a change is answered but not kept.
                      if (changes == reads->changes)
                          reads->kept = Kept{from, end, zone, snapshot->occurrences};
                      answer(startingWithin(snapshot->occurrences, from, to));
                  });
    };
}

MessageScheduler::Shown MessageScheduler::shownOf(const Store& store) {
    const Preferences s = store.settings();
    return Shown{s.messageOn, s.messageText, s.messageSeconds};
}

void MessageScheduler::published() {
    const Shown shown = shownOf(store_);
    if (shown == last_)
        return;
    last_ = shown;
    QMetaObject::invokeMethod(
        this, [this, shown] { apply(shown); }, Qt::QueuedConnection);
}

void MessageScheduler::apply(const Shown& shown) {
    cancelCountdown();
    if (alert_ && shown.text != alert_->text) {
        // Someone replaced the alert: their text is the message now.
        alert_.reset();
        before_.reset();
    }
    if (shown.on && !trimmedOfSpaces(shown.text).isEmpty()) {
        if (shown.seconds > 0) {
            startCountdown(double(shown.seconds));
        } else if (alert_) {
            const double untilDue = clock_.now().msecsTo(alert_->end) / 1000.0;
            startCountdown(std::max(untilDue, leastAlertSeconds));
        }
        return;
    }
    if (alert_)
        restore();
}

void MessageScheduler::restore() {
    const std::optional<Before> before = std::exchange(before_, std::nullopt);
    alert_.reset();
    if (!before)
        return;
    const Preferences s = store_.settings();
    if (!before->on && s.messageText == before->text)
        return;
    store_.updateSettings([&before](Preferences& p) {
        p.messageText = before->text;
        p.messageOn = before->on;
    });
}

void MessageScheduler::announce(const QString& text, const QDateTime& end) {
    if (!alert_) {
        const Preferences s = store_.settings();
        before_ = Before{s.messageText, s.messageOn};
    }
    alert_ = Alert{text, end};
    store_.updateSettings([&text](Preferences& p) {
        p.messageText = text;
        p.messageOn = true;
    });
}

void MessageScheduler::tick() {
    const Preferences s = store_.settings();
    if (!s.messageEventAlerts || !events_)
        return;
    const QDateTime now = clock_.now();
    const qint64 lead = std::clamp<qint64>(s.messageEventLead, 1, longestEventLead) * 60;
    // Only the newest read counts: an answer that comes after a later tick's
    // request is dropped.
    const quint64 request = ++request_;
    QPointer<MessageScheduler> self(this);
    events_(now, now.addSecs(lead), [self, request](const std::optional<QList<SignEvent>>& found) {
        if (self && request == self->request_)
            self->announceNext(found);
    });
}

void MessageScheduler::announceNext(const std::optional<QList<SignEvent>>& found) {
    const Preferences s = store_.settings();
    if (!found || !s.messageEventAlerts)
        return;
    const QDateTime now = clock_.now();
    const QDateTime horizon = now.addSecs(std::clamp<qint64>(s.messageEventLead, 1, longestEventLead) * 60);
    QList<SignEvent> events;
    for (const SignEvent& e : *found)
        if (!e.allDay && !e.cancelled && e.start > now && e.start <= horizon)
            events.append(e);
    std::stable_sort(events.begin(), events.end(),
                     [](const SignEvent& a, const SignEvent& b) { return a.start < b.start; });
    const auto next = std::find_if(events.begin(), events.end(),
                                   [this](const SignEvent& e) { return !announced_.contains(e.key); });
    if (next == events.end())
        return;
    announced_.insert(next->key);
    const qint64 minutes = std::max<qint64>(qint64(std::ceil(now.msecsTo(next->start) / 60'000.0)), 1);
    QString title = trimmedOfSpaces(next->title);
    if (title.isEmpty())
        title = QStringLiteral("Event");
    announce(title + QStringLiteral(" in ") + QString::number(minutes) + QStringLiteral(" min"), next->start);
}

void MessageScheduler::startCountdown(double seconds) {
    countdown_ = seconds;
    hide_.start(int(std::min(std::ceil(seconds * 1000.0), double(std::numeric_limits<int>::max()))));
}

void MessageScheduler::cancelCountdown() {
    hide_.stop();
    countdown_.reset();
}

void MessageScheduler::endCountdown() {
    if (!countdown_)
        return;
    cancelCountdown();
    store_.updateSettings([](Preferences& p) { p.messageOn = false; });
}

void MessageScheduler::prepareForQuit() {
    cancelCountdown();
    const std::optional<Before> before = std::exchange(before_, std::nullopt);
    alert_.reset();
    if (!before)
        return;
    store_.updateSettings([&before](Preferences& p) {
        p.messageText = before->text;
        p.messageOn = before->on;
    });
    last_ = shownOf(store_);
}
