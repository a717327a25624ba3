/*
 * Builds the settings card for the local model server: an address field, two fixed explanations
 * and one status line. Finishing an edit hands the text to the server model. One refresh closure
 * then chooses what the status line says, and it also runs whenever the transcriber reports a
 * change. The closures share the last address error, so a rejected address stays on show until one
 * is accepted.
 */
#include "meetings/MeetingsSettings.h"

#include "meetings/MeetingModelServer.h"
#include "meetings/MeetingTranscriber.h"
#include "tool/NotchTool.h"
#include "ui/Paint.h"
#include "ui/SettingsRows.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QPointer>

QWidget* meetingsSettingsCard(const SettingsSectionContext& c) {
    MeetingModelServer* server = c.tool.models.find<MeetingModelServer>();
    // Without the server model there is nothing to set, so the caller gets null. The transcriber
    // is optional: each use below checks it first.
    if (!server)
        return nullptr;
    MeetingTranscriber* transcriber = c.tool.models.find<MeetingTranscriber>();

    auto* field = new PlainField(MeetingModelServer::defaultAddress(), 12);
    field->setObjectName(QStringLiteral("modelServer"));
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFixedWidth(200);
    field->setText(server->address().toString());
    QWidget* row = settingsLook::row({settingsLook::label(QStringLiteral("Model server")), field});
    row->setToolTip(QStringLiteral("Where summaries, titles, action items and proofreading come from"));

    QLabel* hint = settingsLook::explanation(
        QStringLiteral("Run a local model server there: any server that speaks the chat-completions API "
                       "of llama.cpp's server, such as llama-server -m model.gguf --port 8080."));
    hint->setWordWrap(true);
    QLabel* without = settingsLook::explanation(
        QStringLiteral("Without it, meetings are still transcribed and saved, but get no summary, title, "
                       "action items or proofreading."));
    without->setWordWrap(true);
    QLabel* status = settingsLook::explanation(QString());
    status->setObjectName(QStringLiteral("modelServerStatus"));
    status->setWordWrap(true);

    // What the server says now, a wrong address, or an address off this computer.
    auto error = std::make_shared<QString>();
    const auto refresh = [server, transcriber, status, error] {
        // The first that applies wins: a rejected address, then a remote server, both in orange,
        // then the transcriber's word on summaries in faint white. With none of them the text
        // stays empty and the label is hidden.
        QString text = *error;
        QColor color = Theme::orange;
        if (text.isEmpty() && server->remote())
            text = QStringLiteral("Not on this computer: meeting transcripts are sent there.");
        if (text.isEmpty() && transcriber) {
            color = whiteAt(0.4);
            if (transcriber->summariesAvailable())
                text = QStringLiteral("The server answers.");
            else if (const auto reason = transcriber->summariesUnavailableReason())
                text = *reason;
        }
        QPalette palette = status->palette();
        palette.setColor(QPalette::WindowText, color);
        status->setPalette(palette);
        status->setText(text);
        status->setVisible(!text.isEmpty());
    };
    QObject::connect(field, &QLineEdit::editingFinished, field, [server, transcriber, field, error, refresh] {
        if (server->setAddress(field->text())) {
            error->clear();
            // Shows the address as the server model now holds it, which need not be spelled as
            // typed. After a rejection the typed text stays in the field to be corrected.
            field->setText(server->address().toString());
            if (transcriber)
                transcriber->refreshModelAvailability();
        } else {
            *error = QStringLiteral("Not an address: write it as http://host:port.");
        }
        refresh();
    });
    if (transcriber) {
        // With the label as context, the connection ends when the label is destroyed, so refresh
        // can't run on a dead label.
        QObject::connect(transcriber, &MeetingTranscriber::changed, status, refresh);
        transcriber->refreshModelAvailability();
    }
    refresh();
    return settingsLook::card(QStringLiteral("Meetings"), {row, hint, without, status});
}
