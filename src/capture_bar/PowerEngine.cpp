#include "capture_bar/PowerEngine.h"

#include "model/Calculator.h"
#include "model/NaturalDate.h"
#include "model/Priority.h"
#include "model/QuickDraft.h"
#include "model/Store.h"
#include "model/TimeZones.h"
#include "model/UnitConverter.h"
#include "platform/Clock.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/Theme.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <cmath>

namespace {

using Section = PowerItem::Section;
using Icon = PowerItem::Icon;
using Action = PowerItem::Action;
using Kind = PowerItem::Action::Kind;

} // namespace

QString PowerEngine::trimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

namespace {

PowerItem row(const QString& id, Section section, const Icon& icon, const QString& title, const QString& verb,
              const Action& action) {
    PowerItem item;
    item.id = id;
    item.section = section;
    item.icon = icon;
    item.title = title;
    item.verb = verb;
    item.action = action;
    return item;
}

QString quoted(const QString& text) {
    return QStringLiteral("\u201C") + text + QStringLiteral("\u201D");
}

const QString dot = QStringLiteral(" \u00B7 ");

PowerItem command(const QString& id, const QString& title, const QString& symbol, const QString& color,
                  const Action& action) {
    return row(id, Section::commands, Icon::symbol(symbol, colorFromHex(color)), title, QStringLiteral("Run"),
               action);
}

QString homeRelative(QString path, const QString& home) {
    if (!home.isEmpty() && (path == home || path.startsWith(home + u'/')))
        path = u'~' + path.mid(home.size());
    return path;
}

QString firstTerm(const FileQuery& q) {
    if (!q.nameWords.isEmpty())
        return q.nameWords.first();
    return q.words.isEmpty() ? QString() : q.words.first();
}

bool hasNoTerms(const FileQuery& q) {
    return q.words.isEmpty() && q.nameWords.isEmpty() && q.contentWords.isEmpty();
}

} // namespace

PowerEngine::PowerEngine(Store& store, const CaptureSources& sources, AppIndex& apps, FileSearch& files,
                         const Clock& clock)
    : store_(store), sources_(sources), apps_(apps), files_(files), clock_(clock) {}

const QHash<QString, QStringList>& PowerEngine::commandWords() {
    static const QHash<QString, QStringList> words{
        {QStringLiteral("cmd.record"), {"record", "recording", "screen", "capture", "video"}},
        {QStringLiteral("cmd.transcribe"), {"transcribe", "transcript", "meeting", "call", "notes"}},
        {QStringLiteral("cmd.prompter"), {"teleprompter", "prompter", "script", "autocue"}},
        {QStringLiteral("cmd.snap"), {"snap", "photo", "camera", "selfie", "picture", "mirror", "light"}},
        {QStringLiteral("cmd.affirm"), {"affirmation", "affirm", "motivation", "quote", "kind"}},
        {QStringLiteral("cmd.find"), {"find", "files", "search", "spotlight", "locate"}},
    };
    return words;
}

// MARK: the dispatcher

QList<PowerItem> PowerEngine::items(const QString& text) const {
    const QString trimmed = trimBlanks(text);
    const QString lower = trimmed.toLower();
    if (trimmed.isEmpty())
        return clipItems(QString());
    if (lower == u"pw" || lower.startsWith(u"pw "))
        return passwordItems(trimBlanks(trimmed.mid(2)));
    if (lower.startsWith(u'>'))
        return commandItems(trimBlanks(lower.mid(1)), true);
    if (lower == u"remind" || lower.startsWith(u"remind ") || lower.startsWith(u"rem "))
        return {reminderItem(trimmed)};
    if (trimmed.startsWith(u'/'))
        return messageItems(trimmed.mid(1));
    if (wantsFileHelp(trimmed))
        return {};
    if (const auto query = fileQuery(trimmed))
        return fileItems(*query, 40, false);

    const QList<PowerItem> commands = commandItems(lower, false);
    QList<PowerItem> appRows;
    if (lower.size() >= 2) {
        for (const AppIndex::Entry& e : apps_.match(lower, 4))
            appRows.append(appItem(e));
    }
    QList<PowerItem> exact;
    QSet<QString> exactIds;
    const auto isExact = [&](const PowerItem& item) {
        if (item.title.toLower() == lower)
            return true;
        return commandWords().value(item.id).contains(lower);
    };
    for (const QList<PowerItem>* source : {&std::as_const(appRows), &commands}) {
        for (const PowerItem& item : *source) {
            if (isExact(item)) {
                exact.append(item);
                exactIds.insert(item.id);
            }
        }
    }
    QList<PowerItem> list = answerItems(trimmed);
    list += exact;
    const bool hasMeta = trimmed.contains(u'#') || trimmed.contains(u'!') || trimmed.contains(u'~');
    const bool answerFirst = !list.isEmpty() && list.first().section == Section::answer;
    std::optional<FileQuery> phrase;
    if (!hasMeta && !answerFirst)
        phrase = FileQuery::implied(trimmed, clock_.now(), store_.calendar());
    if (phrase)
        list += fileSearchItems(*phrase, trimmed);
    if (auto task = taskItem(trimmed))
        list.append(*task);
    for (const QList<PowerItem>* source : {&commands, &std::as_const(appRows)}) {
        for (const PowerItem& item : *source) {
            if (!exactIds.contains(item.id))
                list.append(item);
        }
    }
    if (!phrase && lower.size() >= 3 && !hasMeta && !answerFirst) {
        FileQuery names;
        names.words = trimmed.split(u' ', Qt::SkipEmptyParts);
        names.namesOnly = true;
        list += fileItems(names, 4, true);
    }
    appendClipItems(list, trimmed);
    list.append(row(QStringLiteral("web"), Section::web,
                    Icon::symbol(QStringLiteral("magnifyingglass"), whiteAt(0.6)),
                    QStringLiteral("Search the web for ") + quoted(trimmed), QStringLiteral("Search"),
                    Action::make(Kind::search, trimmed)));
    return list;
}

std::optional<FileQuery> PowerEngine::fileQuery(const QString& text) const {
    const QString lower = text.toLower();
    if (lower == u"f" || lower == u"find")
        return FileQuery{};
    for (const QString& prefix : {QStringLiteral("f "), QStringLiteral("find ")}) {
        if (lower.startsWith(prefix))
            return FileQuery::parse(text.mid(prefix.size()), clock_.now(), store_.calendar());
    }
    return std::nullopt;
}

bool PowerEngine::wantsFileHelp(const QString& text) const {
    const auto query = fileQuery(text);
    return query && query->words == QStringList{QStringLiteral("?")} && !query->hasFilters();
}

PowerItem PowerEngine::appItem(const AppIndex::Entry& entry) {
    return row(QStringLiteral("app.") + entry.path, Section::apps, Icon::file(entry.path, entry.desktop.icon), entry.name,
               QStringLiteral("Open"), Action::make(Kind::openApp, entry.path));
}

// MARK: clipboard and passwords

QList<PowerItem> PowerEngine::clipItems(const QString& query) const {
    QList<PowerItem> rows;
    appendClipItems(rows, query);
    return rows;
}

void PowerEngine::appendClipItems(QList<PowerItem>& rows, const QString& query) const {
    if (!sources_.clips)
        return;
    const QList<ClipItem> clips = sources_.clips(query);
    // The web row follows.
    rows.reserve(rows.size() + clips.size() + 1);
    for (qsizetype i = 0; i < clips.size(); ++i)
        rows.append(clipItem(int(i), clips[i], query));
}

QString PowerEngine::clipRowId(const QUuid& id) {
    // Written in place: this runs for every clipping on every keystroke.
    static constexpr char16_t hex[] = u"0123456789ABCDEF";
    const QByteArray bytes = id.toRfc4122();
    QString out(5 + 36, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(out.data());
    for (const char16_t c : u"clip.")
        if (c)
            *p++ = c;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *p++ = u'-';
        const auto b = quint8(bytes[i]);
        *p++ = hex[b >> 4];
        *p++ = hex[b & 15];
    }
    return out;
}

std::optional<ClipItem> PowerEngine::clipFor(const PowerItem& item) const {
    if (item.action.kind != Kind::paste || !sources_.clips)
        return std::nullopt;
    for (const ClipItem& c : sources_.clips(QString())) {
        if (c.id == item.action.id)
            return c;
    }
    return std::nullopt;
}

PowerItem PowerEngine::clipItem(int index, const ClipItem& clip, const QString& query) {
    static const Icon textIcon = Icon::symbol(QStringLiteral("text.alignleft"), whiteAt(0.5));
    static const QString verb = QStringLiteral("Paste");
    static const QString pin = QStringLiteral("pin");
    static const QString unpin = QStringLiteral("unpin");
    PowerItem item;
    item.id = clipRowId(clip.id);
    item.section = clip.pinned ? Section::pinned : Section::clipboard;
    switch (clip.kind) {
    case ClipItem::Kind::text:
        item.icon = textIcon;
        item.title = clip.text.trimmed();
        if (item.title.contains(u'\n'))
            item.title.replace(u'\n', QStringLiteral(" \u23CE "));
        break;
    case ClipItem::Kind::image:
        item.icon = Icon::picture(clip.image);
        item.title = QStringLiteral("Image \u00B7 %1\u00D7%2").arg(clip.image.width()).arg(clip.image.height());
        break;
    case ClipItem::Kind::files: {
        const QString first = clip.files.isEmpty() ? QString() : clip.files.first().toLocalFile();
        item.icon = Icon::file(first);
        item.title = QFileInfo(first).fileName();
        if (clip.files.size() > 1)
            item.title += QStringLiteral(" +%1").arg(clip.files.size() - 1);
        break;
    }
    }
    item.verb = verb;
    if (index < 9)
        item.key = QStringLiteral("Ctrl+%1").arg(index + 1);
    item.alt = clip.pinned ? unpin : pin;
    item.highlight = query;
    item.action.kind = Kind::paste;
    item.action.id = clip.id;
    return item;
}

namespace {

// The bare host of a website text.
QString hostOf(const QString& website) {
    QString text = website.trimmed().toLower();
    if (text.isEmpty())
        return {};
    if (!text.contains(QStringLiteral("://")))
        text = QStringLiteral("https://") + text;
    QString host = QUrl(text).host();
    if (host.startsWith(QStringLiteral("www.")))
        host = host.mid(4);
    return host;
}

} // namespace

QList<CaptureSources::Login> PowerEngine::passwordMatches(const QString& query) const {
    if (!sources_.vaultUnlocked || !sources_.vaultUnlocked() || !sources_.logins)
        return {};
    QList<CaptureSources::Login> logins = sources_.logins();
    const QString q = query.toLower();
    if (q.isEmpty()) {
        std::stable_sort(logins.begin(), logins.end(), [](const auto& a, const auto& b) {
            const QDateTime far = QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
            return a.lastFilledAt.value_or(far) > b.lastFilledAt.value_or(far);
        });
        return logins.mid(0, 8);
    }
    QList<CaptureSources::Login> out;
    for (const auto& login : logins) {
        if (login.title.toLower().contains(q) || hostOf(login.website).contains(q) ||
            login.username.toLower().contains(q))
            out.append(login);
    }
    return out;
}

QList<PowerItem> PowerEngine::passwordItems(const QString& query) const {
    const auto section = Section::passwords;
    if (!sources_.vaultHasFile || !sources_.vaultHasFile()) {
        PowerItem item = row(QStringLiteral("pw.none"), section,
                             Icon::symbol(QStringLiteral("key.fill"), Theme::yellow),
                             QStringLiteral("No passwords saved yet"), QStringLiteral("Open"),
                             Action::make(Kind::openPasswords));
        item.subtitle = QStringLiteral("Open Passwords to add one");
        return {item};
    }
    if (!sources_.vaultUnlocked || !sources_.vaultUnlocked()) {
        PowerItem item = row(QStringLiteral("pw.unlock"), section,
                             Icon::symbol(QStringLiteral("touchid"), Theme::red),
                             query.isEmpty() ? QStringLiteral("Unlock passwords")
                                             : QStringLiteral("Unlock and fill ") + quoted(query),
                             QStringLiteral("Unlock"), Action::make(Kind::unlock, query));
        item.subtitle = QStringLiteral("Verify it's you, then it types into the app you were in");
        return {item};
    }
    const auto matches = passwordMatches(query);
    if (matches.isEmpty()) {
        PowerItem item = row(QStringLiteral("pw.none"), section, Icon::symbol(QStringLiteral("key"), whiteAt(0.4)),
                             QStringLiteral("No login matches ") + quoted(query), QStringLiteral("Open"),
                             Action::make(Kind::openPasswords));
        item.subtitle = QStringLiteral("Open Passwords");
        return {item};
    }
    QList<PowerItem> rows;
    for (const auto& login : matches) {
        Action fill = Action::make(Kind::fill);
        fill.id = login.id;
        PowerItem item = row(QStringLiteral("pw.") + login.id.toString(QUuid::WithoutBraces).toUpper(), section,
                             Icon::symbol(QStringLiteral("key.fill"), Theme::yellow),
                             login.title, QStringLiteral("Fill"), fill);
        QStringList parts;
        if (!login.username.isEmpty())
            parts << login.username;
        if (const QString host = hostOf(login.website); !host.isEmpty())
            parts << host;
        item.subtitle = parts.join(dot);
        item.highlight = query;
        rows.append(item);
    }
    return rows;
}

// MARK: commands

QList<PowerItem> PowerEngine::commandItems(const QString& query, bool explicitly) const {
    using R = CaptureSources::Recorder;
    using T = CaptureSources::Transcriber;
    QList<PowerItem> all;
    const R recorder = sources_.recorder ? sources_.recorder() : R::idle;
    const QString red = QStringLiteral("#FF6B6B");
    if (recorder == R::idle)
        all << command("cmd.record", "Start screen recording", "record.circle", red, Action::make(Kind::record));
    else if (recorder == R::countdown)
        all << command("cmd.record", "Cancel recording", "xmark.circle", red, Action::make(Kind::record));
    else if (recorder == R::recording || recorder == R::paused)
        all << command("cmd.record", "Stop recording", "stop.circle.fill", red, Action::make(Kind::record));
    const T transcriber = sources_.transcriber ? sources_.transcriber() : T::idle;
    const QString violet = QStringLiteral("#B197FC");
    if (transcriber == T::idle)
        all << command("cmd.transcribe", "Transcribe a meeting", "waveform", violet, Action::make(Kind::transcribe));
    else if (transcriber != T::finishing)
        all << command("cmd.transcribe", "Stop transcribing", "stop.circle.fill", violet,
                       Action::make(Kind::transcribe));
    all << command("cmd.prompter", "Open teleprompter", "text.aligncenter", "#74C0FC", Action::make(Kind::teleprompter));
    all << command("cmd.find", "Find files", "doc.text.magnifyingglass", "#A5D8FF",
                   Action::make(Kind::type, QStringLiteral("f ")));
    all << command("cmd.snap", "Quick snap", "camera.fill", "#FFE066", Action::make(Kind::openTab, "snap"));
    if (!store_.settings().affirmations.isEmpty())
        all << command("cmd.affirm", "Show an affirmation", "sparkles", "#FFB3D9", Action::make(Kind::affirmation));

    if (query.isEmpty())
        return explicitly ? all : QList<PowerItem>{};
    if (!explicitly && query.size() < 2)
        return {};
    QList<PowerItem> kept;
    for (const PowerItem& item : all) {
        if (commandMatches(item, query))
            kept.append(item);
    }
    return kept;
}

bool PowerEngine::commandMatches(const PowerItem& command, const QString& query) const {
    const QString title = command.title.toLower();
    for (const QString& word : title.split(u' ', Qt::SkipEmptyParts)) {
        if (word.startsWith(query))
            return true;
    }
    if (title.startsWith(query))
        return true;
    for (const QString& word : commandWords().value(command.id)) {
        if (word.startsWith(query))
            return true;
    }
    return false;
}

// MARK: reminder

QString PowerEngine::relativeText(const QDateTime& date, const QDateTime& now) {
    const qint64 seconds = now.secsTo(date);
    const qint64 span = std::llabs(seconds);
    struct Unit {
        qint64 seconds;
        const char* name;
    };
    static constexpr Unit units[] = {{31'536'000, "year"}, {2'592'000, "month"}, {604'800, "week"},
                                     {86'400, "day"},      {3'600, "hour"},      {60, "minute"}};
    if (span < 1)
        return QStringLiteral("now");
    qint64 count = span;
    QString name = QStringLiteral("second");
    for (const Unit& unit : units) {
        if (span >= unit.seconds) {
            count = span / unit.seconds;
            name = QString::fromLatin1(unit.name);
            break;
        }
    }
    if (name == u"day" && count == 1)
        return seconds > 0 ? QStringLiteral("tomorrow") : QStringLiteral("yesterday");
    const QString amount = QStringLiteral("%1 %2%3").arg(count).arg(name, count == 1 ? "" : "s");
    return seconds > 0 ? QStringLiteral("in ") + amount : amount + QStringLiteral(" ago");
}

PowerItem PowerEngine::reminderItem(const QString& text) const {
    const QDateTime now = clock_.now();
    const Calendar& cal = store_.calendar();
    const auto request = QuickDraft::parseReminder(text, now, cal);
    if (!request) {
        return row(QStringLiteral("remind"), Section::reminder, Icon::symbol(QStringLiteral("bell"), whiteAt(0.4)),
                   QStringLiteral("When? Try \u201Cremind 20m stretch\u201D or \u201Cremind at 3pm standup\u201D"),
                   QString(), Action::make(Kind::none));
    }
    const QString time = formatClock(request->fire, cal);
    const QString when = cal.isSameDay(request->fire, now) ? time : quickentry::dayLabel(request->fire, now, cal) + u' ' + time;
    Action remind = Action::make(Kind::remind, request->title);
    remind.date = request->fire;
    PowerItem item = row(QStringLiteral("remind"), Section::reminder,
                         Icon::symbol(QStringLiteral("bell.fill"), Theme::trackedOrange),
                         request->title, QStringLiteral("Remind me"), remind);
    item.subtitle = when + dot + relativeText(request->fire, now);
    return item;
}

// MARK: messages

QString PowerEngine::compactName(const QString& name) {
    QString out;
    for (const QChar c : name.toLower()) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}

QList<PowerItem> PowerEngine::messageItems(const QString& text) const {
    using Topic = CaptureSources::Topic;
    const QList<Topic> topics = sources_.topics ? sources_.topics() : QList<Topic>{};
    const bool anyLive =
        std::any_of(topics.begin(), topics.end(), [](const Topic& t) { return t.removed != true; });
    const QColor blue = Theme::blue;
    if (!sources_.messagingOn || !sources_.messagingOn() || !anyLive) {
        PowerItem item = row(QStringLiteral("n2n.off"), Section::n2n,
                             Icon::symbol(QStringLiteral("antenna.radiowaves.left.and.right"), blue),
                             QStringLiteral("Message friends on tallyo with n2n"), QStringLiteral("Open n2n"),
                             Action::make(Kind::openN2N));
        item.subtitle = QStringLiteral("Turn it on and start a topic first");
        return {item};
    }
    const qsizetype space = text.indexOf(u' ');
    const QString name = (space < 0 ? text : text.left(space)).toLower();
    const QString message = space < 0 ? QString() : trimBlanks(text.mid(space));
    const auto matches = [&](const Topic& t) {
        if (t.removed == true)
            return false;
        if (name.isEmpty() || compactName(t.name).startsWith(name))
            return true;
        for (const QString& word : t.name.toLower().split(u' ', Qt::SkipEmptyParts)) {
            if (word.startsWith(name))
                return true;
        }
        return false;
    };
    QList<Topic> found;
    for (const Topic& t : topics) {
        if (matches(t))
            found.append(t);
    }
    if (found.isEmpty()) {
        PowerItem item = row(QStringLiteral("n2n.none"), Section::n2n,
                             Icon::symbol(QStringLiteral("questionmark.circle"), whiteAt(0.4)),
                             QStringLiteral("No topic called ") + quoted(name), QString(), Action::make(Kind::none));
        item.subtitle = QStringLiteral("Type / to see your topics");
        return {item};
    }
    const auto avatar = [](const QString& id) {
        static const QStringList palette{"#FF8787", "#FFA94D", "#FFD43B", "#69DB7C",
                                         "#63E6BE", "#74C0FC", "#B197FC", "#F783AC"};
        quint32 h = 0;
        for (const char32_t s : id.toUcs4())
            h = (h * 31 + s) % 65536;
        return colorFromHex(palette[h % 8]);
    };
    QList<PowerItem> rows;
    if (message.isEmpty()) {
        const QString me = sources_.myID ? sources_.myID() : QString();
        for (const Topic& t : found) {
            using MK = CaptureSources::Message::Kind;
            QString preview;
            for (auto it = t.messages.crbegin(); it != t.messages.crend(); ++it) {
                if (it->kind == MK::join || it->kind == MK::leave || it->kind == MK::reset || it->kind == MK::rekey)
                    continue;
                preview = (it->from == me ? QStringLiteral("You") : it->name) + QStringLiteral(": ") + it->text;
                break;
            }
            if (preview.isEmpty())
                preview = t.members == 1 ? QStringLiteral("Just you") : QStringLiteral("%1 people").arg(t.members);
            PowerItem item = row(QStringLiteral("n2n.pick.") + t.id, Section::n2n,
                                 Icon::symbol(QStringLiteral("bubble.left.and.bubble.right.fill"), avatar(t.id)),
                                 t.name, QStringLiteral("Pick"),
                                 Action::make(Kind::type, u'/' + compactName(t.name) + u' '));
            item.subtitle = preview;
            if (t.unread >= 1)
                item.tags.append({QStringLiteral("%1 new").arg(t.unread), blue});
            rows.append(item);
        }
        return rows;
    }
    for (qsizetype i = 0; i < found.size() && i < 3; ++i) {
        const Topic& t = found[i];
        Action chat = Action::make(Kind::n2n, message);
        chat.topic = t.id;
        PowerItem item = row(QStringLiteral("n2n.chat.") + t.id, Section::n2n,
                             Icon::symbol(QStringLiteral("bubble.left.and.bubble.right.fill"), avatar(t.id)),
                             message, QStringLiteral("Send"), chat);
        item.subtitle = QStringLiteral("Send to ") + t.name;
        rows.append(item);
        if (i == 0) {
            Action notch = chat;
            notch.notch = true;
            PowerItem n = row(QStringLiteral("n2n.notch.") + t.id, Section::n2n,
                              Icon::symbol(QStringLiteral("text.bubble.fill"), QColor::fromRgbF(1.0f, 0.69f, 0.1f)),
                              message.left(140), QStringLiteral("Put on notches"), notch);
            n.subtitle = QStringLiteral("Scroll across everyone's notch in ") + t.name;
            if (message.size() > 140)
                *n.subtitle += QStringLiteral(" \u00B7 cut to 140");
            rows.append(n);
        }
    }
    return rows;
}

// MARK: answers

QList<PowerItem> PowerEngine::answerItems(const QString& text) const {
    const Calendar& cal = store_.calendar();
    const QLocale& locale = cal.locale();
    const auto answer = [&](const QString& id, const QString& symbol, const QString& color, const QString& title,
                            const QString& subtitle, const QString& copy) {
        PowerItem item = row(id, Section::answer, Icon::symbol(symbol, colorFromHex(color)), title,
                             QStringLiteral("Copy"), Action::make(Kind::copy, copy));
        item.subtitle = subtitle;
        return QList<PowerItem>{item};
    };
    if (const auto value = Calculator::evaluate(text)) {
        return answer("calc", "equal", "#FFD43B", Calculator::format(*value, true, 12, locale), text,
                      Calculator::format(*value, false, 12, locale));
    }
    if (const auto unit = UnitConverter::convert(text)) {
        const QString title = Calculator::format(unit->value, true, 6, locale) + u' ' + unit->symbol;
        return answer("unit", "ruler", "#63E6BE", title, text, title);
    }
    if (const auto zone = TimeZones::answer(text, clock_.now(), cal)) {
        const QString title = TimeZones::formatHour(zone->date, zone->zone, locale) + u' ' + zone->label;
        QStringList parts;
        if (const auto weekday = TimeZones::formatWeekday(zone->date, zone->from, zone->zone, locale))
            parts << *weekday;
        parts << TimeZones::formatHour(zone->date, zone->from, locale) + u' ' + zone->fromLabel;
        return answer("zone", "globe", "#74C0FC", title, parts.join(dot), title);
    }
    return {};
}

// MARK: files

PowerItem PowerEngine::fileItem(const FileSearch::Hit& hit, const QString& home, const FileQuery& query) const {
    Action open = Action::make(Kind::openFile);
    open.url = QUrl::fromLocalFile(hit.path);
    PowerItem item = row(QStringLiteral("file.") + hit.path, Section::files, Icon::file(hit.path), hit.name,
                         QStringLiteral("Open"), open);
    QStringList parts{homeRelative(QFileInfo(hit.path).path(), home)};
    if (hit.modified)
        parts << relativeText(*hit.modified, clock_.now());
    if (hit.size && !hit.isFolder)
        parts << formatFileSize(*hit.size);
    item.subtitle = parts.join(dot);
    if (hit.byContent)
        item.tags.append({QStringLiteral("in contents"), Theme::teal});
    item.highlight = firstTerm(query);
    return item;
}

QList<PowerItem> PowerEngine::fileItems(const FileQuery& query, int limit, bool quiet) const {
    const QString home = QDir::homePath();
    QList<PowerItem> rows;
    for (const FileSearch::Hit& hit : files_.search(query, limit))
        rows.append(fileItem(hit, home, query));
    if (!rows.isEmpty() || quiet)
        return rows;
    // Nothing found only once the search for exactly this query has ended.
    if (!files_.searching() && files_.current() == query) {
        PowerItem item = row(QStringLiteral("file.none"), Section::files,
                             Icon::symbol(QStringLiteral("questionmark.folder"), whiteAt(0.4)),
                             hasNoTerms(query) && !query.hasFilters()
                                 ? QStringLiteral("Type a name, or describe it: pdfs from last week")
                                 : QStringLiteral("No files match"),
                             QString(), Action::make(Kind::none));
        item.subtitle = QStringLiteral("Type f ? for search tips");
        return {item};
    }
    return {row(QStringLiteral("file.searching"), Section::files,
                Icon::symbol(QStringLiteral("magnifyingglass"), whiteAt(0.4)), QStringLiteral("Searching\u2026"),
                QString(), Action::make(Kind::none))};
}

QList<PowerItem> PowerEngine::fileSearchItems(const FileQuery& query, const QString& text) const {
    QList<PowerItem> rows = fileItems(query, 4, true);
    const QString title = !rows.isEmpty()      ? QStringLiteral("See all matching files")
                          : files_.searching() ? QStringLiteral("Searching files\u2026")
                                               : QStringLiteral("Search files for ") + quoted(text);
    PowerItem all = row(QStringLiteral("file.all"), Section::files,
                        Icon::symbol(QStringLiteral("doc.text.magnifyingglass"), Theme::paleBlue),
                        title, QStringLiteral("Show all"), Action::make(Kind::type, QStringLiteral("f ") + text));
    QStringList parts;
    if (!query.kindLabels.isEmpty())
        parts << query.kindLabels.join(QStringLiteral(", "));
    if (!query.exts.isEmpty()) {
        QStringList exts;
        for (const QString& e : query.exts)
            exts << u'.' + e;
        parts << exts.join(u' ');
    }
    if (query.scope && !query.scope->isEmpty())
        parts << homeRelative(*query.scope, QDir::homePath());
    if (query.sinceLabel && !query.sinceLabel->isEmpty())
        parts << *query.sinceLabel;
    if (!parts.isEmpty())
        all.subtitle = parts.join(dot);
    rows.append(all);
    return rows;
}

// MARK: task

std::optional<PowerItem> PowerEngine::taskItem(const QString& text) const {
    const QDateTime now = clock_.now();
    const Calendar& cal = store_.calendar();
    const QuickDraft draft = QuickDraft::parse(text, now, cal);
    if (draft.title.isEmpty())
        return std::nullopt;
    PowerItem item = row(QStringLiteral("task"), Section::task,
                         Icon::symbol(QStringLiteral("plus.circle.fill"), Theme::green),
                         draft.title, QStringLiteral("Create"), Action::make(Kind::createTask));
    item.key = QStringLiteral("Ctrl+\u21A9 start");
    if (draft.category) {
        const QString typed = draft.category->toLower();
        std::optional<TaskCategory> known;
        for (const TaskCategory& c : store_.categories()) {
            if (c.name.toLower().startsWith(typed)) {
                known = c;
                break;
            }
        }
        if (known)
            item.tags.append({u'#' + known->name, colorFromHex(known->colorHex)});
        else
            item.tags.append({u'#' + *draft.category, whiteAt(0.5)});
    }
    if (draft.priority != Priority::none) {
        const int marks = draft.priority == Priority::low ? 1 : draft.priority == Priority::medium ? 2 : 3;
        item.tags.append({QString(marks, u'!'), colorFromHex(priorityColorHex(draft.priority))});
    }
    if (!cal.isSameDay(draft.day, now))
        item.tags.append({quickentry::dayLabel(draft.day, now, cal), whiteAt(0.6)});
    if (draft.due)
        item.tags.append({formatClock(*draft.due, cal), whiteAt(0.6)});
    if (draft.estimate)
        item.tags.append({u'~' + formatDuration(*draft.estimate), whiteAt(0.6)});
    return item;
}
