/*
 * Describes the Settings tab as a tool value whose page function builds a SettingsView from the
 * models found in the context.
 */
#include "settings/SettingsTool.h"

#include "platform/PermissionCenter.h"
#include "settings/SettingsPageLinks.h"
#include "settings/SettingsView.h"

NotchTool settingsTool() {
    NotchTool settings;
    settings.tab = NotchModel::Tab::settings;
    settings.row = {.title = "Settings", .symbol = "gearshape.fill"};
    settings.keepsItsTab = true;
    settings.page = [](const NotchToolContext& c, NotchModel& model, QWidget* parent) -> QWidget* {
        PermissionCenter* permissions = c.models.find<PermissionCenter>();
        // SettingsView takes the center by reference, so without one there is no page and the
        // caller gets null.
        if (!permissions)
            return nullptr;
        // The links are optional: without them the view gets an empty SettingsLinks and keeps its
        // pane itself.
        SettingsPageLinks* links = c.models.find<SettingsPageLinks>();
        return new SettingsView(c.store, *permissions,
                                links && links->links ? links->links(c, &model) : SettingsLinks{}, parent);
    };
    return settings;
}
