#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class Affirmations;
class CapsuleButton;
class Chip;
class Clock;
class MenuButton;
class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QSpacerItem;
class QPlainTextEdit;
class QVBoxLayout;
class RollingLabel;
class SegmentedChoice;
class Store;
class TextButton;
class SpringValue;
class SymbolLabel;
class ToggleSwitch;

// The packs menu's row of a pack: "Calm · 7", or "Calm ✓" when every line is in.
QString packMenuTitle(const QString& name, const QStringList& packLines, const QStringList& lines);
// The composer's footer for a count of lines.
QString composerCountText(int count);
// The toast after adding `total` lines of which `added` were new; none for no toast.
std::optional<QString> composerResult(int added, int total);
// The status under the timing controls.
QString affirmationStatus(const std::optional<double>& secondsUntilNext, bool on);

// One line of the list: shown, edited, copied or removed from here.
class AffirmationRow : public QWidget {
    Q_OBJECT
public:
    AffirmationRow(Affirmations& affirmations, const QString& line, bool showing, std::function<void()> edit,
                   QWidget* parent = nullptr);
    QString line() const { return line_; }
    bool showing() const { return showing_; }
    // The line came or left the notch: the mark follows.
    void setShowing(bool showing);
    bool showsWarning() const;
    bool hovered() const { return hover_; }
    // The hover's motion, 0 to 1 (the ground brightens on springQuick).
    SpringValue* hoverMotion() const { return hoverLevel_; }
    QWidget* buttons() const { return buttons_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refreshHover();
    Affirmations& affirmations_;
    QString line_;
    bool showing_;
    std::function<void()> edit_;
    bool hover_ = false;
    SpringValue* hoverLevel_;
    SymbolLabel* mark_;
    QWidget* warning_;
    QWidget* buttons_;
};

// The column beside the list: a live preview, the switch, the timing
// choices and the status with "Show one".
class AffirmationControls : public QWidget {
    Q_OBJECT
public:
    AffirmationControls(Store& store, Affirmations& affirmations, const Clock& clock,
                        QWidget* parent = nullptr);
    QString previewText() const;
    QString status() const;
    MenuButton* everyMenu() const { return every_; }
    MenuButton* staysMenu() const { return stays_; }
    SegmentedChoice* styleChoice() const { return style_; }
    SegmentedChoice* orderChoice() const { return order_; }
    ToggleSwitch* onSwitch() const { return switch_; }
    Chip* showOne() const { return showOne_; }
    // The timing rows' opacity now (0.45 while the rotation is off, on springQuick).
    double timingOpacity() const;
    // The soft preview's line: a new one blur-replaces the old.
    QWidget* previewLine() const;
    void setOn(bool on);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    Store& store_;
    Affirmations& affirmations_;
    const Clock& clock_;
    QWidget* preview_;
    ToggleSwitch* switch_;
    QWidget* timing_;
    SpringValue* timingLevel_;
    MenuButton* every_;
    MenuButton* stays_;
    SegmentedChoice* style_;
    SegmentedChoice* order_;
    QLabel* status_;
    Chip* showOne_;
    QTimer previewTimer_;
    QTimer statusTimer_;
};

// The Affirmations page: the header with the packs menu, the composer, the
// list of lines and the timing controls.
class AffirmationsView : public QWidget {
    Q_OBJECT
public:
    AffirmationsView(Store& store, Affirmations& affirmations, const Clock& clock,
                     std::function<void(const QString&)> toast, QWidget* parent = nullptr);
    ~AffirmationsView() override;

    void addFromComposer();
    void addPack(int index);
    void restoreStarters();
    void removeAll();
    void beginEdit(const QString& line);
    void saveEdit();
    void cancelEdit();

    QPlainTextEdit* composerField() const { return composer_; }
    // The footer's count; empty while the composer is collapsed.
    QString composerCount() const;
    QWidget* composerFooter() const { return footer_; }
    // The composer's expansion now: 0 one line, 1 open with its footer.
    double composerExpansion() const;
    double footerOpacity() const;
    static constexpr int collapsedHeight = 22;
    static constexpr int expandedHeight = 64;
    CapsuleButton* addButton() const { return add_; }
    MenuButton* packsMenu() const { return packs_; }
    QLineEdit* editField() const { return editField_; }
    QString headerCount() const;
    bool showsEmptyState() const;
    QList<AffirmationRow*> rows() const { return rows_; }
    AffirmationControls* controls() const { return controls_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildList();
    void refreshComposer();
    void showExpansion();
    void placeFooter();

    Store& store_;
    Affirmations& affirmations_;
    std::function<void(const QString&)> toast_;
    std::optional<QString> editing_;
    QStringList shownLines_;
    std::optional<QString> shownCurrent_;
    RollingLabel* count_;
    MenuButton* packs_;
    QWidget* card_;
    QPlainTextEdit* composer_;
    QWidget* footer_;
    QSpacerItem* footerRoom_;
    QGraphicsOpacityEffect* footerFade_;
    SpringValue* expansion_;
    bool expanded_ = false;
    RollingLabel* composerCount_;
    TextButton* clear_;
    CapsuleButton* add_;
    QWidget* list_;
    QVBoxLayout* listColumn_;
    QWidget* empty_;
    QLineEdit* editField_ = nullptr;
    QList<AffirmationRow*> rows_;
    bool listBuilt_ = false;
    AffirmationControls* controls_;
};
