#include "app/CapturePrivacy.h"

#include "platform/WindowSharing.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QWindow>

// The connections of one CapturePrivacy, cut when it goes; from the first
// apply() on it sees every window of the program about to be shown.
class CapturePrivacy::Observer final : public QObject {
public:
    explicit Observer(CapturePrivacy& privacy) : privacy_(privacy) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Sent before the window reaches the screen.
        if (event->type() == QEvent::Show && watched->isWindowType())
            privacy_.refresh();
        return false;
    }

private:
    CapturePrivacy& privacy_;
};

CapturePrivacy::CapturePrivacy(WindowSharing& sharing) : sharing_(sharing), observer_(new Observer(*this)) {}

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
    // Only a window being shown can differ from the setting; a refresh on
    // every pass of the event loop would cost the idle program for nothing.
    if (qGuiApp)
        qGuiApp->installEventFilter(observer_);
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
