#pragma once

#include "tool/ToolNotch.h"
#include "model/ClipItem.h"
#include "ui/Controls.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class Chip;
class ClipboardMonitor;
class Clock;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVariantAnimation;
class Store;

// How long ago `date` was, in numeric narrow units: "0s ago", "5m ago",
// "3h ago", "2d ago", "1w ago", "4mo ago", "1y ago".
QString clipAgeText(const QDateTime& date, const QDateTime& now);

// The range of the first occurrence of `query`, trimmed of spaces and tabs,
// in `text`, compared without case; none for an empty query or no match.
std::optional<std::pair<qsizetype, qsizetype>> clipHighlight(const QString& text, const QString& query);

// One clipping of the history: a preview of what it holds over a row with its
// kind and age. A click runs `action`; the pin button and the context menu
// pin, unpin and remove it.
class ClipCard : public PressButton {
    Q_OBJECT
public:
    ClipCard(ClipboardMonitor& clipboard, const Clock& clock, ClipItem item, QString query,
             std::function<void()> action, QWidget* parent = nullptr);

    const ClipItem& item() const { return item_; }
    void setItem(ClipItem item);
    void setQuery(const QString& query);
    QString query() const { return query_; }

    // What the card shows.
    QString previewText() const; // text: trimmed; files: the first name and " +n"
    // The age as drawn now: set when the card is made and on each tick of
    // the page, so every card reads the same moment.
    QString ageText() const { return age_; }
    void refreshAge(const QDateTime& now);
    QString kindSymbol() const;
    bool showsPinButton() const;
    bool showsCopyWord() const { return hovered(); }
    double trailingPadding() const;
    QAbstractButton* pinButton() const { return pin_; }
    QString pinHelp() const;
    // The context menu's items, and the menu itself (the caller owns it).
    QMenu* buildMenu(QWidget* parent);

    // The card's outline inside the widget (the widget leaves room for the
    // hover growth).
    QRectF cardRect() const;
    static constexpr double height = 118;
    static constexpr double margin = 3; // room for the hover scale

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void togglePin();
    void placePin();
    void paintPreview(QPainter& p, const QRectF& area);
    void paintBottomRow(QPainter& p, const QRectF& row);

    ClipboardMonitor& clipboard_;
    const Clock& clock_;
    ClipItem item_;
    QString query_;
    PressButton* pin_ = nullptr;
    QPixmap imageCache_;
    QSize imageCacheSize_;
    QString age_;
};

// The Clipboard page: the history as a grid of cards with a search field,
// the history size and a Clear chip. A click on a card puts the clipping
// back on the clipboard and closes the notch.
class ClipboardView : public QWidget {
    Q_OBJECT
public:
    // What the page asks of the notch.
    using Notch = ToolNotch;

    ClipboardView(ClipboardMonitor& clipboard, Store& store, const Clock& clock, Notch notch,
                  QWidget* parent = nullptr);

    enum class State { empty, noMatch, grid };
    State state() const;

    QString query() const;
    void setQuery(const QString& query);
    QLineEdit* searchField() const { return search_; }
    QAbstractButton* clearQueryButton() const { return clearQuery_; }

    // The cards in grid order.
    QList<ClipCard*> cards() const { return cards_; }
    ClipCard* card(const QUuid& id) const;
    QString noMatchText() const;

    // The history-size label ("12/25") and the menu's items with their values.
    QString historyLabel() const;
    QList<std::pair<QString, qint64>> historySizeItems() const;
    void chooseHistorySize(qint64 limit);
    QAbstractButton* historySizeButton() const { return size_; }
    Chip* clearChip() const { return clear_; }

    // A card's click: puts the clipping back, tells "Copied" and closes the
    // notch; when the clipboard did not take it, says so and stays open.
    void copy(const ClipItem& item);
    static QString copiedText() { return QStringLiteral("Copied"); }
    static QString notCopiedText() {
        return QStringLiteral("Couldn't copy — another app holds the clipboard");
    }

    // The one tick that refreshes every card's age while the page shows.
    void tickAges(const QDateTime& now);
    const QTimer& ageTimer() const { return ageTimer_; }

    static constexpr int columns = 5;
    static constexpr double gridSpacing = 10;
    static constexpr double gridPadding = 6;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh(bool animate);
    void refreshHeader();
    void layoutGrid();
    void placeGrid();

    ClipboardMonitor& clipboard_;
    Store& store_;
    const Clock& clock_;
    Notch notch_;

    QWidget* header_ = nullptr;
    QLineEdit* search_ = nullptr;
    QWidget* searchBox_ = nullptr;
    QAbstractButton* clearQuery_ = nullptr;
    QAbstractButton* size_ = nullptr;
    Chip* clear_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* noMatch_ = nullptr;
    QWidget* gridPlace_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* grid_ = nullptr;
    QList<ClipCard*> cards_;
    QHash<ClipCard*, QRect> from_;
    QVariantAnimation* move_ = nullptr;
    QTimer ageTimer_;
};
