#pragma once

#include "disk/DiskTypes.h"

#include <QSet>
#include <QWidget>

class CapsuleButton;
class DiskScanner;
class SpringValue;
class QScrollArea;
class QStackedLayout;
class QLabel;
class Chip;

// One set of identical files: the kept copy, the staged ones, the clones.
class DupGroupRow : public QWidget {
    Q_OBJECT
public:
    DupGroupRow(DiskScanner& disk, const DupGroup& group, QSet<QString>& open, QWidget* parent = nullptr);
    // The tri-state of the set's removable copies.
    std::optional<bool> stageState() const;
    QRectF pillRect() const;
    QString pillText() const;
    QRectF tickRect(int line) const;
    bool isOpen() const { return open_.contains(group_.id()); }
    QSize sizeHint() const override;
    // 0 closed ... 1 open, as the chevron is turned now.
    double openAmount() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    DiskScanner& disk_;
    DupGroup group_;
    QSet<QString>& open_;
    SpringValue* opening_;
    int fromHeight_ = 0;
    int toHeight_ = 0;
};

// The duplicates page: the search's start, its progress and its sets.
class DiskDuplicates : public QWidget {
    Q_OBJECT
public:
    explicit DiskDuplicates(DiskScanner& disk, QWidget* parent = nullptr);
    // The size options of the search: label and bytes.
    static const QList<std::pair<QString, qint64>>& sizeOptions();
    // The results' heading: "No duplicates", "1 set of duplicates", ...
    static QString titleText(qsizetype sets);
    CapsuleButton* moveButton() const { return move_; }
    int screen() const;

private:
    QWidget* makeStart();
    QWidget* makeProgress();
    QWidget* makeResults();
    void rebuildList();
    void refresh();

    DiskScanner& disk_;
    QStackedLayout* stack_;
    QList<Chip*> chips_;
    QWidget* progress_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLabel* none_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* footer_ = nullptr;
    CapsuleButton* move_ = nullptr;
    QSet<QString> open_;
    int version_ = -1;
};
