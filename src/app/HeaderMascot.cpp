#include "app/HeaderMascot.h"

#include "app/NotchModel.h"
#include "model/Store.h"

#include <QPointer>

HeaderMascot::HeaderMascot(Store& store, NotchModel& model, const Clock& clock, QWidget* parent)
    : JorvSprite(clock, parent), store_(store), clock_(clock) {
    setFacingRight(true);
    setProp(BackdropScene::none);
    QPointer<NotchModel> notch(&model);
    setLook([notch] { return notch ? notch->look() : QPointF(); });
    minuteTimer_.setInterval(60 * 1000);
    minuteTimer_.setTimerType(Qt::CoarseTimer);
    connect(&minuteTimer_, &QTimer::timeout, this, &HeaderMascot::sync);
    connect(&store_, &Store::tasksChanged, this, &HeaderMascot::sync);
    connect(&store_, &Store::settingsChanged, this, &HeaderMascot::sync);
    sync();
}

void HeaderMascot::sync() {
    setMood(store_.runningTask() ? JorvMood::typing : JorvMood::peeking);
    setCoatName(store_.settings().jorvCoat);
    setMasked(store_.isLateNightTracking(clock_.now()));
}

void HeaderMascot::showEvent(QShowEvent* event) {
    JorvSprite::showEvent(event);
    sync();
    minuteTimer_.start();
}

void HeaderMascot::hideEvent(QHideEvent* event) {
    JorvSprite::hideEvent(event);
    minuteTimer_.stop();
}
