/*
 * Gives the sprite its fixed pose and its gaze once, then draws mood, coat and mask from the store
 * at each sync().
 */
#include "app/HeaderMascot.h"

#include "tool/NotchModel.h"
#include "model/Store.h"

#include <QPointer>

HeaderMascot::HeaderMascot(Store& store, NotchModel& model, const Clock& clock, QWidget* parent)
    : JorvSprite(clock, parent), store_(store), clock_(clock) {
    setFacingRight(true);
    setProp(BackdropScene::none);
    // The gaze callback holds a guarded pointer: once the model is gone it returns a zero point.
    QPointer<NotchModel> notch(&model);
    setLook([notch] { return notch ? notch->look() : QPointF(); });
    sync();
}

void HeaderMascot::sync() {
    setMood(store_.runningTask() ? JorvMood::typing : JorvMood::peeking);
    setCoatName(store_.settings().jorvCoat);
    setMasked(store_.isLateNightTracking(clock_.now()));
}
