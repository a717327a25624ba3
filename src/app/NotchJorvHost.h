#pragma once

#include "tool/NotchModel.h"
#include "app/Power.h"
#include "backdrop/Backdrop.h"
#include "mascot/JorvDirector.h"
#include "platform/Workspace.h"
#include "tool/NotchTool.h"

#include <QObject>

#include <optional>

// The mascot director's view of the notch model, the pointer and the power
// monitor.
class NotchJorvHost final : public JorvDirector::Host {
public:
    // Works the strip's width out on every call.
    NotchJorvHost(NotchModel& model, Workspace& workspace, const Power& power)
        : model_(model), workspace_(workspace), power_(power) {}
    // Keeps the strip's width from one change of the notch, the settings or
    // a tool's wings and banners (as the strip itself follows them) to the
    // next: the director asks for it several times a second.
    NotchJorvHost(NotchModel& model, Workspace& workspace, const Power& power, const NotchToolContext& tools);

    bool expanded() const override { return model_.expanded(); }
    bool hiddenForFullscreen() const override { return model_.hiddenForFullscreen(); }
    JorvDirector::Side jorvSide() const override {
        return model_.jorvSide() == NotchModel::Side::left ? JorvDirector::Side::left
                                                           : JorvDirector::Side::right;
    }
    bool jorvNear() const override { return model_.jorvNear(); }
    void setJorvRoaming(bool roaming) override { model_.setJorvRoaming(roaming); }
    QRectF screenFrame() const override { return model_.screenFrame(); }
    double notchHeight() const override { return model_.metrics().height; }
    double collapsedWidth() const override;
    // The notch controller's last reading, taken at least five times a second.
    QPointF pointer() const override {
        const std::optional<PointerState> latest = workspace_.latestPointer();
        return latest ? latest->position : workspace_.pointerPosition();
    }
    bool paused() const override { return power_.paused(); }
    bool lowPowerMode() const override { return power_.lowPowerMode(); }
    // The scene of the ambient mix, for the mascot's prop.
    void setBackdrop(const Backdrop* backdrop) { backdrop_ = backdrop; }
    BackdropScene backdropScene() const override { return backdrop_ ? backdrop_->scene() : BackdropScene::none; }
    // False on a Wayland session, whose compositor stacks the cat over the strip.
    void setStripHidesCat(bool hides) { stripHidesCat_ = hides; }
    bool stripHidesCat() const override { return stripHidesCat_; }

private:
    NotchModel& model_;
    Workspace& workspace_;
    const Power& power_;
    const Backdrop* backdrop_ = nullptr;
    bool stripHidesCat_ = true;
    // Hears the changes that may move the strip's width; none: nothing kept.
    std::optional<QObject> watch_;
    mutable std::optional<double> collapsedWidth_;
};
