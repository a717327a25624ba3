#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

class Chip;
class Cleared;
class CapsuleButton;
class DiskConfirmCard;
class DiskScanner;
class IconButton;
class QLabel;
class QStackedWidget;

// What the app manager puts into the Disk tab: its page and the controls of
// its top bar. While unset the Apps section is not offered.
struct DiskAppsPages {
    std::function<QWidget*(QWidget* parent)> view;
    std::function<QWidget*(QWidget* parent)> accessory;
    explicit operator bool() const { return bool(view); }
};

// The lifetime total in a small green pill, with the summary as its tooltip.
class DigitRoll;

class ClearedPill : public QWidget {
    Q_OBJECT
public:
    explicit ClearedPill(Cleared& cleared, QWidget* parent = nullptr);
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The total's digits roll to a new total on springSnappy.
    const DigitRoll& rolling() const { return *roll_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    Cleared& cleared_;
    DigitRoll* roll_;
};

// The card above the page once a milestone is reached.
class ClearedMilestoneCard : public QWidget {
    Q_OBJECT
public:
    explicit ClearedMilestoneCard(Cleared& cleared, QWidget* parent = nullptr);
    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    Cleared& cleared_;
    QLabel* title_;
};

// The Disk tab: the top bar, the milestone card, the page of the current
// mode (or the start page before the first scan) and the confirmation card.
class DiskView : public QWidget {
    Q_OBJECT
public:
    DiskView(DiskScanner& disk, DiskAppsPages apps = {}, QWidget* parent = nullptr);

    QWidget* currentPage() const;
    QList<Chip*> modeChips() const { return chips_; }
    DiskConfirmCard* confirmCard() const;
    QLabel* statusText() const { return status_; }
    // The summary of a finished scan: compact file count and whole seconds.
    static QString summaryText(qint64 files, double seconds);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void showConfirm();
    QWidget* makeStart();

    DiskScanner& disk_;
    DiskAppsPages apps_;
    QList<Chip*> chips_;
    ClearedPill* pill_;
    QWidget* spinner_;
    QLabel* status_;
    IconButton* emptyIcon_;
    IconButton* againIcon_;
    QWidget* accessory_ = nullptr;
    QStackedWidget* pages_;
    QWidget* start_;
    QWidget* emblem_ = nullptr;
    CapsuleButton* scanButton_;
    QWidget* overview_ = nullptr;
    QWidget* cleanup_ = nullptr;
    QWidget* duplicates_ = nullptr;
    QWidget* appsView_ = nullptr;
    QPointer<DiskConfirmCard> card_;
    QUuid shownConfirm_;
};
