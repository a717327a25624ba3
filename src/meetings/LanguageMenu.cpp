/*
 * Lets the user pick a transcription language and shows the state of the model download a pick may
 * need. The menu is built from the transcriber's current language lists, and choosing an entry
 * hands the language id and the pick callback to the transcriber. The prompt is a fixed picture of
 * one LanguageDownload: its buttons call back into the transcriber, and new progress needs a new
 * prompt. Both classes hold references to the transcriber, which must outlive them.
 */
#include "meetings/MeetingsPages.h"

#include "meetings/MeetingsPieces.h"
#include "ui/Label.h"
#include "ui/LiteralText.h"
#include "ui/Paint.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <cmath>

using namespace meetingsPieces;

// MARK: Languages

LanguageMenu::LanguageMenu(MeetingTranscriber& transcriber, const QString& selection, bool compact,
                           std::function<void(const QString&)> pick, QWidget* parent)
    : MenuButton([this](QWidget* p) { return build(p); }, parent), transcriber_(transcriber),
      selection_(selection), pick_(std::move(pick)) {
    // The base class is constructed before transcriber_, selection_ and pick_, and the builder
    // passed to it reads all three, so it must not run until this constructor's member
    // initialisers are done.
    setLabel(labelFor(selection, compact));
    setToolTip(QStringLiteral("Transcription language"));
}

QString LanguageMenu::labelFor(const QString& selection, bool compact) {
    // An empty selection stands for the system language, here and in build().
    if (selection.isEmpty())
        return compact ? QStringLiteral("System") : QStringLiteral("System language");
    // The compact form shows the id itself in capitals, so "de" becomes "DE". Ids that start with
    // "mul" read "Mixed" instead.
    if (compact)
        return selection.startsWith(QLatin1String("mul")) ? QStringLiteral("Mixed") : selection.toUpper();
    return MeetingTranscriber::languageLabel(selection);
}

QStringList LanguageMenu::itemTitles() const {
    QStringList out;
    // Builds a real menu so that the titles cannot drift from what the user sees. The cast is
    // needed because build() is not const; it changes no member itself.
    QMenu* menu = const_cast<LanguageMenu*>(this)->build(nullptr);
    // Section headings are separators that carry text, so they come out in brackets, as in "[On
    // this computer]".
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("[") + a->text() + u']' : a->text());
    // The menu was built without a parent, so nothing else would delete it.
    delete menu;
    return out;
}

QMenu* LanguageMenu::build(QWidget* parent) {
    auto* menu = new QMenu(parent);
    auto item = [&](const QString& choice, const QString& title) {
        const QString shown = choice == selection_ ? QStringLiteral("\u2713 ") + title : title;
        // The action fires after this function has returned, so the choice is captured by value.
        // The callback is read through this at the time of the click, which means the menu must
        // not outlive the button.
        menu->addAction(literalText(shown), [this, choice] { transcriber_.chooseLanguage(choice, pick_); });
    };
    // The first entry names the language the system setting resolves to, or just "system" when
    // none is known. Its choice is the empty string, so it gets the tick when selection_ is empty.
    const auto mac = transcriber_.macLanguage();
    item(QString(), QStringLiteral("System language (") +
                        (mac ? MeetingTranscriber::languageLabel(*mac) : QStringLiteral("system")) + u')');
    const QSet<QString> installed = transcriber_.installed();
    // Splits the languages by whether their model is installed, keeping the transcriber's order
    // within each group. An empty group gets no heading.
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
    // The kind decides the buttons: a running download has Cancel alone, a question has "Not now"
    // and "Download", and a failure has "Cancel" and "Try again". Retrying goes through the same
    // confirmDownload() as the first attempt.
    const bool downloading = download.kind == K::downloading;
    auto* icon = symbolView(downloading ? QStringLiteral("arrow.down.circle") : QStringLiteral("globe"), 14,
                            QFont::DemiBold, meetingTeal(), this);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(meetingTextButton(
        download.kind == K::confirm ? QStringLiteral("Not now") : QStringLiteral("Cancel"), 11.5, 0.55,
        [&transcriber] { transcriber.cancelDownload(); }, this));
    if (!downloading)
        buttons->addWidget(meetingButton(
            download.kind == K::confirm ? QStringLiteral("Download") : QStringLiteral("Try again"), {},
            meetingTeal(), 24, 11.5, [&transcriber] { transcriber.confirmDownload(); }, this));
    // The inline form is a single row with the title alone. It leaves out detail(), so the reason
    // for a failure appears in the stacked form below and not here.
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
        // The fraction is expected to run from 0 to 1 and is rounded to a whole percent: 0.426
        // shows as 43%.
        return QStringLiteral("Downloading ") + name + QStringLiteral(" \u00B7 ") +
               QString::number(std::lround(d.fraction * 100)) + u'%';
    case LanguageDownload::Kind::failed:
        return QStringLiteral("Couldn't download ") + name;
    case LanguageDownload::Kind::confirm:
        if (isInline)
            return name + QStringLiteral(" needs a one-time download");
        return QStringLiteral("Download ") + name + u'?';
    }
    // Reached when the kind holds none of the enumerators; the title is then empty.
    return {};
}

QString LanguageDownloadPrompt::detail(const LanguageDownload& d) {
    switch (d.kind) {
    case LanguageDownload::Kind::downloading:
        return QStringLiteral("One-time. You can keep using tallyo while it downloads.");
    case LanguageDownload::Kind::failed:
        // The failure text is shown as the download recorded it.
        return d.failure;
    case LanguageDownload::Kind::confirm:
        return QStringLiteral(
            "The speech model for this language isn't on your computer yet. Your audio still "
            "never leaves this computer.");
    }
    return {};
}
