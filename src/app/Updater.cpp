/*
 * Drives an update engine made by an injected factory and turns its callbacks into state with
 * change signals. Until start() has made an engine, checks do nothing and both switches read
 * false. The engine calls back through the UpdateUserDriver methods, which fill or clear
 * available_ and call the hooks the application has set.
 */
#include "app/Updater.h"

#include "platform/Bundle.h"
#include "platform/SystemLog.h"

#include <QJsonValue>
#include <QMetaObject>

#include <utility>

Updater::Updater(std::optional<QJsonObject> info, EngineFactory makeEngine, Log log, QObject* parent)
    : QObject(parent), info_(std::move(info)), makeEngine_(std::move(makeEngine)), log_(std::move(log)) {}

Updater::~Updater() = default;

Updater& Updater::shared() {
    // Created on first use and never deleted, so its destructor doesn't run at exit.
    static auto* updater = new Updater(Bundle::info(), &UpdateEngine::create, &systemLog);
    return *updater;
}

bool Updater::namesUpdates(const QJsonObject& info) {
    const QJsonValue key = info.value(QStringLiteral("SUPublicEDKey"));
    // A key such as "$(KEY)" counts as not set, like an empty one.
    if (!key.isString() || key.toString().isEmpty() || key.toString().startsWith(QLatin1Char('$')))
        return false;
    return info.value(QStringLiteral("SUFeedURL")).isString();
}

void Updater::start() {
    // The flag is set even when a check below returns early, so a second call never tries again.
    if (std::exchange(started_, true) || !info_)
        return; // started already, or not an installed program
    if (!namesUpdates(*info_))
        return;
    if (makeEngine_)
        engine_ = makeEngine_(*info_, *this);
    if (!engine_)
        return;

    // The engine is asked at once, but setCanCheck() runs from the event loop, so canCheckChanged
    // isn't emitted in the middle of an engine callback or of start().
    auto report = [this] {
        const bool canCheck = engine_->canCheckForUpdates();
        QMetaObject::invokeMethod(
            this, [this, canCheck] { setCanCheck(canCheck); }, Qt::QueuedConnection);
    };
    connect(engine_.get(), &UpdateEngine::canCheckForUpdatesChanged, this, report);
    // The signal tells only of later changes, so the first value is fetched here.
    report();

    QString error;
    if (!engine_->start(&error) && log_)
        log_(QStringLiteral("tallyo: updater failed to start: ") + error);
}

void Updater::checkForUpdates() {
    if (!engine_)
        return;
    activate();
    engine_->checkForUpdates();
}

bool Updater::automaticallyChecksForUpdates() const {
    return engine_ && engine_->automaticallyChecksForUpdates();
}

void Updater::setAutomaticallyChecksForUpdates(bool on) {
    Q_EMIT automaticallyChecksForUpdatesChanged();
    if (engine_)
        engine_->setAutomaticallyChecksForUpdates(on);
}

bool Updater::automaticallyDownloadsUpdates() const {
    return engine_ && engine_->automaticallyDownloadsUpdates();
}

void Updater::setAutomaticallyDownloadsUpdates(bool on) {
    Q_EMIT automaticallyDownloadsUpdatesChanged();
    if (engine_)
        engine_->setAutomaticallyDownloadsUpdates(on);
}

void Updater::willHandleShowingUpdate(bool handleShowingUpdate, const QString& displayVersion) {
    if (handleShowingUpdate) {
        activate();
        return;
    }
    setAvailable(displayVersion);
    // Called even when the same version was already held and availableChanged stayed silent.
    if (onAvailable)
        onAvailable(displayVersion);
}

void Updater::didReceiveUserAttentionForUpdate() {
    setAvailable(std::nullopt);
}

void Updater::willFinishUpdateSession() {
    setAvailable(std::nullopt);
}

void Updater::reportCheck(const QString& text) {
    if (onReport)
        onReport(text);
}

void Updater::setAvailable(std::optional<QString> version) {
    // Clearing twice, on the user's attention and again at the session's end, emits only once.
    if (version == available_)
        return;
    available_ = std::move(version);
    Q_EMIT availableChanged();
}

void Updater::setCanCheck(bool canCheck) {
    if (canCheck == canCheck_)
        return;
    canCheck_ = canCheck;
    Q_EMIT canCheckChanged();
}

void Updater::activate() {
    if (activateApplication)
        activateApplication();
}
