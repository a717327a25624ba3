#pragma once

#include "ui/Controls.h"

#include <QList>
#include <QUuid>

#include <optional>

class QMenu;
class Sounds;
class Store;

// The red pill of the header that starts a focus session with one click; its
// small menu starts one on a chosen open task or changes the length.
class FocusControl : public AccentPill {
    Q_OBJECT
public:
    FocusControl(Store& store, Sounds& sounds, QWidget* parent = nullptr);

    static QColor red() { return Theme::red; }
    static const QList<qint64>& lengths(); // 15, 25, 45, 50, 90

    qint64 minutes() const;
    QString mainText() const;    // "Focus 25m"
    QString mainToolTip() const; // differs with and without an open task
    static QString menuToolTip() { return QStringLiteral("Pick a task or focus length"); }
    // The menu: the task section (only with open tasks, at most eight) then
    // the length section.
    QMenu* buildMenu(QWidget* parent);

    // Starts a focus session on `task`, or on the one the store picks.
    void start(std::optional<QUuid> task = std::nullopt);
    void setLength(qint64 minutes);

    // The clickable parts, in the control's coordinates.
    QRectF mainRect() const { return partRect(0); }
    QRectF menuRect() const { return partRect(1); }

private:
    void refresh();

    Store& store_;
    Sounds& sounds_;
};
