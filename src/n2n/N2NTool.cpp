/*
 * Fills in the NotchTool that puts messaging into the notch. Its start callback makes the N2N
 * service and keeps it in the models, where the page looks it up. Start also connects the service
 * to what lies outside it: the relay default, toasts, KDE Connect and opened invite files.
 */
#include "n2n/N2NTool.h"

#include "n2n/N2N.h"
#include "n2n/N2NSettings.h"
#include "n2n/N2NView.h"
#include "platform/DeviceShare.h"
#include "platform/Dialogs.h"
#include "platform/UserDefaults.h"
#include "model/Store.h"

#include <QUrl>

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
        // Without a service in the models there is nothing to show, so no page is made.
        if (!service)
            return nullptr;
        // The view's callback holds this address, so the model must outlive the view.
        NotchModel* shared = &model;
        return new N2NView(
            c.store, *service, [shared](bool wide) { shared->setN2nWide(wide); }, parent);
    };
    n2n.paneSize = [](const NotchModel& model) -> std::optional<QSizeF> {
        if (!model.n2nWide())
            return std::nullopt;
        return model.clampPaneSize(QSizeF(1000, 580));
    };
    // Cheap to make: it reads its file and touches neither the keyring nor
    // the network until it is used.
    n2n.start = [](ToolServices& s) {
        // A relay set by the user counts only if it is a valid, non-empty URL; otherwise the
        // default relay is used.
        const std::optional<QVariant> relay = s.defaults.object(QStringLiteral("n2nRelay"));
        // The hook may be unset; the toast of an empty ToolNotch is tested before each call below.
        const ToolNotch notch = s.notch ? s.notch(NotchModel::Tab::n2n) : ToolNotch{};
        // The models own the service. The callbacks below keep only its address.
        N2N* service = &s.models.keep(std::make_unique<N2N>(
            N2N::Services{.store = s.store,
                          .clock = s.clock,
                          .dialogs = s.models.get<Dialogs>(),
                          .folder = s.store.dataFolder(),
                          .relay = relay && relay->toUrl().isValid() && !relay->toString().isEmpty()
                                       ? relay->toUrl()
                                       : N2N::defaultRelay()},
            notch));
        // Invites go to a device the way the shelf's files do: KDE Connect,
        // where it is installed.
        if (DeviceShare& share = DeviceShare::system(); share.installed()) {
            const auto toast = [notch](const QString& text) {
                if (notch.toast)
                    notch.toast(text);
            };
            // Returns true before the devices are known or the file is sent; the outcome arrives
            // later as a toast. Where KDE Connect is not installed this callback stays unset.
            service->shareToDevice = [toast, &share](const QString& path) {
                share.devices([toast, &share, path](const QList<DeviceShare::Device>& devices) {
                    if (devices.isEmpty()) {
                        toast(QStringLiteral("No device is reachable over KDE Connect"));
                        return;
                    }
                    // There is no choice of device: with two reachable, the first one listed gets
                    // the file.
                    const DeviceShare::Device device = devices.first();
                    share.send(path, device.id, [toast, device](bool sent) {
                        toast((sent ? QStringLiteral("Sending to ") : QStringLiteral("Couldn't send to ")) +
                              device.name);
                    });
                });
                return true;
            };
        }
        if (s.filesOpened)
            s.filesOpened(service, [service](const QUrl& url) {
                // The import takes a file path, so URLs that are not local files are ignored.
                if (url.isLocalFile())
                    service->importInvite(url.toLocalFile());
            });
    };
    // After the General and Notch cards.
    n2n.settings = {{SettingsPane::general, 2, n2nSettingsCard}};
    return n2n;
}
