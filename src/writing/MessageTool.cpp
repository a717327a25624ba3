#include "writing/MessageTool.h"

#include "model/Store.h"
#include "writing/MessageLinks.h"
#include "writing/MessageScheduler.h"
#include "writing/NotchSign.h"

#include <algorithm>

namespace {

std::optional<NotchModel::Peek> messageBanner(const NotchToolContext& c) {
    const Preferences s = c.store.settings();
    // Only spaces and tabs count as blank; a text of line breaks shows.
    const bool text = std::any_of(s.messageText.begin(), s.messageText.end(),
                                  [](QChar ch) { return ch != u' ' && ch != u'\t'; });
    return shownIf(s.messageOn && text, 30, 460);
}

QWidget* messagePage(const NotchToolContext& c, NotchModel&, QWidget* parent) {
    MessageLinks* links = c.models.find<MessageLinks>();
    const MessageView::Calendar access =
        links && links->calendar ? links->calendar() : MessageView::Calendar{};
    auto* page = new MessageView(c.store, access, parent);
    if (links && links->attach)
        links->attach(*page);
    return page;
}

} // namespace

NotchTool messageTool() {
    NotchTool message;
    message.tab = NotchModel::Tab::message;
    message.row = {.title = "Notch message",
                   .symbol = "text.bubble",
                   .blurb = "Scrolling LED text on the notch",
                   .group = 2,
                   .place = 4};
    message.banners = {{CollapsedBanner::Kind::notchSign, messageBanner,
                        [](const NotchToolContext& c, QWidget* parent) -> QWidget* {
                            return new NotchSign(c.store, parent);
                        }}};
    message.page = messagePage;
    // What the sign shows over time: the message's end and the calendar's alerts.
    message.start = [](ToolServices& s) {
        s.models.keep(std::make_unique<MessageScheduler>(s.store, s.clock, s.calendars));
    };
    return message;
}
