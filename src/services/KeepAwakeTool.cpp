/*
 * Plugs keep-awake into the notch as a tool: a hot key that toggles it and a wing that is shown
 * while it is on. The functions look the KeepAwake model up on each call and hold no state of
 * their own. Where the model is absent, the tool counts as off and the key does nothing.
 */
#include "services/KeepAwakeTool.h"

#include "services/KeepAwake.h"
#include "services/KeepAwakeControl.h"

namespace {

bool keepAwakeOn(ToolModels& models) {
    const KeepAwake* keepAwake = models.find<KeepAwake>();
    return keepAwake && !keepAwake->mode().isOff();
}

void toggleKeepAwake(const NotchToolContext& c, NotchModel& model) {
    KeepAwake* keepAwake = c.models.find<KeepAwake>();
    if (!keepAwake)
        return;
    // Remembered before toggling, because being off afterwards has two meanings: switched off on
    // request, or never started.
    const bool wasOff = keepAwake->mode().isOff();
    keepAwake->toggle();
    // A start the system refused has told the user already.
    if (wasOff && keepAwake->mode().isOff())
        return;
    model.toast(keepAwake->mode().isOff() ? QStringLiteral("Keep Awake off")
                                          : QStringLiteral("Keep Awake on"));
}

void keepAwakeWingInput(const NotchToolContext& c, WingInput& in) {
    in.keepAwakeOn = keepAwakeOn(c.models);
    if (in.keepAwakeOn) {
        // keepAwakeOn() has already found the model, so get() is reached with one present.
        const KeepAwake& k = c.models.get<KeepAwake>();
        in.keepAwakeShort = keepAwakeRemainingText(k.mode(), k.until(), in.now, true);
    }
}

} // namespace

NotchTool keepAwakeTool() {
    NotchTool keepAwake;
    keepAwake.hotKeys = {
        {ShortcutAction::keepAwake, {40, HotKeyCombo::control | HotKeyCombo::option}, 8, toggleKeepAwake}};
    keepAwake.wingRank = 8;
    // A width of 0 keeps the wing from taking room while off.
    keepAwake.wingWidth = [](const NotchToolContext& c) { return keepAwakeOn(c.models) ? 50.0 : 0.0; };
    keepAwake.wingInput = keepAwakeWingInput;
    keepAwake.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        if (KeepAwake* model = c.models.find<KeepAwake>())
            QObject::connect(model, &KeepAwake::changed, receiver, changed);
    };
    return keepAwake;
}
