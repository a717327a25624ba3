#include "app/CapturePrivacy.h"

#include "platform/WindowSharing.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QObject>
#include <QWindow>

// The connections of one CapturePrivacy, cut when it goes.
class CapturePrivacy::Observer final : public QObject {};

CapturePrivacy::CapturePrivacy(WindowSharing& sharing) : sharing_(sharing), observer_(new Observer) {}

CapturePrivacy::~CapturePrivacy() {
    delete observer_;
}

CapturePrivacy& CapturePrivacy::shared() {
    static auto* privacy = new CapturePrivacy(WindowSharing::system());
    return *privacy;
}

void CapturePrivacy::apply(bool hidden) {
    hidden_ = hidden;
    refresh();
    if (observing_)
        return;
    observing_ = true;
    // After every pass of the event loop, before it waits again.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, observer_,
                         [this] { refresh(); });
}

void CapturePrivacy::refresh() {
    if (!qGuiApp)
        return;
    const WindowSharing::Type target = hidden_ ? WindowSharing::Type::none : WindowSharing::Type::readOnly;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (sharing_.sharingType(*window) != target && !exempt_.contains(window))
            sharing_.setSharingType(*window, target);
    }
}

void CapturePrivacy::exempt(QWindow* window) {
    if (!window || exempt_.contains(window))
        return;
    exempt_.insert(window);
    // A later window at the same address is another window.
    QObject::connect(window, &QObject::destroyed, observer_, [this, window] { exempt_.remove(window); });
}
