#include "ai_usage/AIUsageView.h"
#include "model/SettingsWatch.h"

#include "ai_usage/AIUsageMonitor.h"
#include "ai_usage/ClaudeStatusLine.h"
#include "ai_usage/LimitGauge.h"
#include "ai_usage/ProviderCard.h"
#include "ai_usage/UsageText.h"
#include "model/Store.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "ui/Controls.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AIUsageView::AIUsageView(AIUsageMonitor& monitor, Store& store, const Clock& clock,
                         std::function<void(const QString&)> toast, QWidget* parent)
    : QWidget(parent), monitor_(monitor), store_(store), clock_(clock), toast_(std::move(toast)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SectionLabel(QStringLiteral("AI usage"), this));
    header->addStretch(1);
    bell_ = new IconButton(
        QStringLiteral("bell.fill"), true, Qt::white, 12.5, {}, 26, [this] { toggleResetAlerts(); }, this);
    header->addWidget(bell_);
    checked_ = styledLabel(new QLabel(this), Symbols::systemFont(10.5, QFont::Normal), whiteAt(0.30));
    header->addWidget(checked_);
    header->addWidget(new IconButton(
        QStringLiteral("arrow.clockwise"), false, Qt::white, 12.5, QStringLiteral("Refresh"), 26,
        [this] { refresh(true); }, this));
    column_->addLayout(header);

    refreshTimer_.setInterval(refreshIntervalMs);
    connect(&refreshTimer_, &QTimer::timeout, this, [this] { refresh(false); });
    tick_.setInterval(tickIntervalMs);
    tick_.setTimerType(Qt::CoarseTimer);
    connect(&tick_, &QTimer::timeout, this, [this] {
        updateHeader();
        if (body_)
            body_->update();
        for (QWidget* child : findChildren<QWidget*>())
            child->update();
    });
    connect(&monitor_, &AIUsageMonitor::changed, this, &AIUsageView::scheduleRebuild);
    watchSettings(store_, this, [](const Preferences& p) { return std::tuple(p.aiResetAlerts, p.aiClaudeLinked); }, [this] { scheduleRebuild(); });
    rebuild();
}

void AIUsageView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh(false);
    refreshTimer_.start();
    tick_.start();
}

void AIUsageView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    refreshTimer_.stop();
    tick_.stop();
}

QString AIUsageView::checkedText() const {
    const auto last = monitor_.lastRefresh();
    return last ? QStringLiteral("checked ") + UsageText::agoText(*last, clock_.now()) : QString();
}

void AIUsageView::updateHeader() {
    const bool alerts = store_.settings().aiResetAlerts;
    bell_->setSymbol(alerts ? QStringLiteral("bell.fill") : QStringLiteral("bell.slash"));
    bell_->setActive(alerts);
    bell_->setHelp(alerts ? QStringLiteral("Notch alert when a limit resets: on")
                          : QStringLiteral("Notch alert when a limit resets: off"));
    checked_->setText(checkedText());
    checked_->setVisible(monitor_.lastRefresh().has_value());
}

QList<ProviderCard*> AIUsageView::cards() const {
    return body_ ? body_->findChildren<ProviderCard*>(Qt::FindDirectChildrenOnly) : QList<ProviderCard*>{};
}

void AIUsageView::scheduleRebuild() {
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (rebuildPending_)
            rebuild();
    });
}

void AIUsageView::rebuild() {
    rebuildPending_ = false;
    updateHeader();
    // The rings as drawn, so new figures move them on the spring from there
    // (also across a rebuild that showed none, while a refresh ran).
    QHash<QString, double>& drawn = rings_;
    const auto gaugeKey = [](const ProviderCard* card, const LimitGauge* gauge) -> QString {
        return QString::number(int(card->provider())) + u'/' + gauge->window().label;
    };
    if (body_)
        for (const ProviderCard* card : body_->findChildren<ProviderCard*>())
            for (const LimitGauge* gauge : card->findChildren<LimitGauge*>())
                drawn.insert(gaugeKey(card, gauge), gauge->shownFraction());
    delete body_;
    auto* body = new QWidget(this);
    body_ = body;
    const bool linked = store_.settings().aiClaudeLinked;
    QList<Provider> visible;
    for (Provider p : {Provider::claude, Provider::codex})
        if (!monitor_.state(p).is(ProviderState::Kind::absent))
            visible.append(p);
    if (visible.isEmpty()) {
        auto* empty = new QVBoxLayout(body);
        empty->setSpacing(8);
        empty->addStretch(1);
        auto* icon = new QLabel(body);
        icon->setPixmap(Symbols::pixmap(QStringLiteral("sparkles"), 22, QFont::Normal, whiteAt(0.40),
                                        devicePixelRatioF()));
        icon->setAlignment(Qt::AlignCenter);
        empty->addWidget(icon);
        QLabel* title = styledLabel(new QLabel(QStringLiteral("No AI coding tools found"), body),
                                    Symbols::systemFont(13, QFont::DemiBold), Qt::white);
        title->setAlignment(Qt::AlignCenter);
        empty->addWidget(title);
        QLabel* detail = styledLabel(
            new QLabel(
                QStringLiteral(
                    "Install Claude Code or the Codex CLI and sign in; their plan limits show up here."),
                body),
            Symbols::systemFont(11.5, QFont::Normal), whiteAt(0.40));
        detail->setAlignment(Qt::AlignCenter);
        detail->setWordWrap(true);
        empty->addWidget(detail);
        empty->addStretch(1);
    } else {
        auto* row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        const AIUsageEnvironment& env = monitor_.environment();
        for (Provider p : visible) {
            ProviderCard::Inputs in;
            in.provider = p;
            in.state = monitor_.state(p);
            in.linked = linked;
            in.bridged = p == Provider::claude && ClaudeStatusLine::isInstalled(env);
            in.account = monitor_.currentEmail(p);
            in.others = monitor_.otherAccounts(p);
            AIUsageMonitor* monitor = &monitor_;
            in.forget = [monitor](const SavedAccount& a) { monitor->forget(a); };
            in.act = [this](UsageAction a) { perform(a); };
            const QString script = env.dataFile(ClaudeStatusLine::scriptName);
            in.revealScript = [script] { revealInFileManager(script); };
            row->addWidget(new ProviderCard(std::move(in), clock_, body), 1);
        }
    }
    column_->addWidget(body, 1);
    if (drawn.isEmpty() || body->findChildren<LimitGauge*>().isEmpty())
        return;
    // Shown now, not on the next turn of the event loop, so the rings move.
    body->show();
    for (ProviderCard* card : body->findChildren<ProviderCard*>())
        for (LimitGauge* gauge : card->findChildren<LimitGauge*>())
            if (const auto it = drawn.constFind(gaugeKey(card, gauge)); it != drawn.constEnd())
                gauge->animateFrom(*it);
}

void AIUsageView::refresh(bool force) {
    monitor_.refresh(store_.settings().aiClaudeLinked, force);
}

void AIUsageView::toggleResetAlerts() {
    const bool on = !store_.settings().aiResetAlerts;
    store_.updateSettings([on](Preferences& p) { p.aiResetAlerts = on; });
    if (toast_)
        toast_(on ? QStringLiteral("You'll see it in the notch when a limit resets")
                  : QStringLiteral("Reset alerts off"));
}

void AIUsageView::perform(UsageAction action) {
    const AIUsageEnvironment& env = monitor_.environment();
    auto say = [this](const QString& text) {
        if (toast_)
            toast_(text);
    };
    switch (action) {
    case UsageAction::useStatusLine:
        if (const auto error = ClaudeStatusLine::install(env))
            say(*error);
        else
            say(QStringLiteral("Connected · limits appear after your next message in Claude Code"));
        break;
    case UsageAction::stopStatusLine: {
        const auto result = ClaudeStatusLine::remove(env);
        if (!result.done)
            say(result.error);
        else if (*result.done == ClaudeStatusLine::Removal::restored)
            say(QStringLiteral("Status line restored"));
        else
            say(QStringLiteral("Your status line was changed since; tallyo left it as it is"));
        break;
    }
    case UsageAction::useKeychain:
    case UsageAction::stopKeychain: {
        const bool linked = action == UsageAction::useKeychain;
        store_.updateSettings([linked](Preferences& p) { p.aiClaudeLinked = linked; });
        break;
    }
    case UsageAction::signIn:
        if (const auto error = ClaudeStatusLine::openClaudeSignIn(env)) {
            say(*error);
            break;
        }
        say(QStringLiteral("Finish signing in in the terminal, then tap Try again"));
        return;
    case UsageAction::retry:
        break;
    }
    refresh(true);
}
