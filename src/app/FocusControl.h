#pragma once

#include <QList>
#include <QPair>
#include <QUuid>
#include <QWidget>

#include <optional>

class QMenu;
class QuickValue;
class Sounds;
class Store;

// The red pill of the header that starts a focus session with one click; its
// small menu starts one on a chosen open task or changes the length.
class FocusControl : public QWidget {
    Q_OBJECT
public:
    FocusControl(Store& store, Sounds& sounds, QWidget* parent = nullptr);

    static QColor red();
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
    QRectF mainRect() const;
    QRectF menuRect() const;
    bool hovered() const { return hovered_; }
    QColor fillColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();
    double mainWidth() const;

    Store& store_;
    Sounds& sounds_;
    QuickValue* hover_;
    bool hovered_ = false;
    int pressedPart_ = 0; // 1 main, 2 menu
};
