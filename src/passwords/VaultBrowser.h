#pragma once

#include "passwords/Credential.h"
#include "passwords/PasswordsParts.h"
#include "ui/Transition.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>

class CredentialDetail;
class CredentialEditor;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

// The open vault: search, the logins (those for the site in front first),
// and the detail or the editor of one.
class VaultBrowser : public QWidget {
    Q_OBJECT
public:
    explicit VaultBrowser(const PasswordsLinks& links, QWidget* parent = nullptr);
    ~VaultBrowser() override;

    // Ordered by title, case-insensitively in the user's locale; equal titles
    // keep their stored order.
    static QList<Credential> sorted(const QList<Credential>& items);
    // The login's site is the open one, one of its subdomains or its parent.
    static bool belongsTo(const Credential& credential, const QString& host);
    static bool passesSearch(const Credential& credential, const QString& query);
    // "Github" of "github.com".
    static QString titleFromHost(const QString& host);
    static Credential newLogin(const std::optional<QString>& host, const QDateTime& now);

    QList<Credential> suggested() const;
    QList<Credential> others() const;
    std::optional<QUuid> selection() const { return selection_; }
    const std::optional<Credential>& editing() const { return editing_; }
    std::optional<QString> host() const { return host_; }
    std::optional<FillTarget> target() const { return target_; }
    QLineEdit* searchField() const { return search_; }
    QWidget* listColumn() const { return list_; }
    CredentialDetail* detail() const;
    CredentialEditor* editor() const;
    // The texts of the list, top to bottom (headers and row titles).
    QStringList listTexts() const;

    void setQuery(const QString& query);
    void select(const QUuid& id);
    void startNew();
    void returnInSearch();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<Credential> selected() const;
    void comeOnScreen();
    // Brings the list up to date, keeping the row of every login whose look did not change.
    void rebuildList();
    void rebuildPane(ViewTransition::Timing timing = ViewTransition::Timing::snappy);
    void itemTouched(const QUuid& id);
    void edit(const Credential& draft);
    void editorDone(const std::optional<Credential>& saved);
    void fillRow(const Credential& c, AutoFill::Mode mode);
    QString fillHelp() const;

    PasswordsLinks links_;
    QString query_;
    std::optional<QUuid> selection_;
    std::optional<Credential> editing_;
    std::optional<FillTarget> target_;
    std::optional<QString> host_;
    bool shown_ = false;

    QLineEdit* search_ = nullptr;
    QWidget* searchGround_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* pane_ = nullptr;
    QVBoxLayout* paneLayout_ = nullptr;
    QPointer<QWidget> paneContent_;
    QString paneKey_;
    QWidget* saveWarning_ = nullptr;
    // What each row shows, so an unchanged one is kept.
    struct Row {
        QPointer<QWidget> widget;
        Credential shown;
        bool highlighted = false;
        bool withFill = false;
        QString fillHelp;
    };
    QHash<QUuid, Row> rows_;
};
