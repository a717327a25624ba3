#include "n2n/N2NTool.h"

#include "n2n/N2N.h"
#include "n2n/N2NSettings.h"
#include "n2n/N2NView.h"

NotchTool n2nTool() {
    NotchTool n2n;
    n2n.tab = NotchModel::Tab::n2n;
    n2n.row = {.title = "n2n",
               .symbol = "antenna.radiowaves.left.and.right",
               .blurb = "Notch-to-notch messages (experimental)",
               .group = 2,
               .place = 5};
    n2n.keepsItsTab = true;
    n2n.page = [](const NotchToolContext& c, NotchModel& model, QWidget* parent) -> QWidget* {
        N2N* service = c.models.find<N2N>();
        if (!service)
            return nullptr;
        NotchModel* shared = &model;
        return new N2NView(
            c.store, *service, [shared](bool wide) { shared->setN2nWide(wide); }, parent);
    };
    n2n.paneSize = [](const NotchModel& model) -> std::optional<QSizeF> {
        if (!model.n2nWide())
            return std::nullopt;
        return model.clampPaneSize(QSizeF(1000, 580));
    };
    // After the General and Notch cards.
    n2n.settings = {{SettingsPane::general, 2, n2nSettingsCard}};
    return n2n;
}
