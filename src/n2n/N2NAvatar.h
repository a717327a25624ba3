#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>

class QHBoxLayout;
class QLineEdit;

#include <functional>

// The round letter avatar of a topic or member, and the small painted pieces
// the messaging pages share.
class N2NAvatar : public QWidget {
    Q_OBJECT
public:
    N2NAvatar(const QString& letter, const QColor& tint, double size, QWidget* parent = nullptr);
    // The stable colour of an id: the same on every computer.
    static QColor tint(const QString& text);
    void setBadge(const QString& symbol) { badge_ = symbol; update(); }
    void setDimmed(bool dimmed) { dimmed_ = dimmed; update(); }
    QString shownLetter() const { return letter_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString letter_;
    QColor tint_;
    double size_;
    QString badge_;
    bool dimmed_ = false;
};

// A capsule or rounded rectangle painted behind its children.
class N2NGround : public QWidget {
public:
    N2NGround(const QColor& fill, double radius, QWidget* parent = nullptr, const QColor& edge = {});
    void setFill(const QColor& fill) { fill_ = fill; update(); }
    void setEdge(const QColor& edge) { edge_ = edge; update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    double radius_; // negative: a capsule
    QColor edge_;
};

// A flat clickable row or label of text and symbol (the pages' plain buttons).
class N2NPlainButton : public QWidget {
    Q_OBJECT
public:
    N2NPlainButton(std::function<void()> action, QWidget* parent = nullptr);
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    void setEnabledLook(bool enabled) { setEnabled(enabled); }
    void click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> action_;
    bool pressed_ = false;
};

namespace n2nlook {
QLabel* text(const QString& text, double size, QFont::Weight weight, const QColor& color, QWidget* parent = nullptr);
QLabel* symbol(const QString& name, double size, const QColor& color, QWidget* parent = nullptr);
// The "EXPERIMENTAL" badge beside the page title.
QWidget* experimentalBadge(QWidget* parent = nullptr);
// A ground filling `owner` (a plain button's look), with a row laid out on it.
N2NGround* groundIn(QWidget* owner, const QColor& fill, double radius, QHBoxLayout** row,
                    const QColor& edge = {});
// A frameless text field on its own rounded ground.
QLineEdit* field(QWidget* ground, double size, const QColor& placeholder);
// Hides the widgets at once (they leave the layout's drawing) and deletes them later.
void discard(QList<QWidget*>& widgets);
} // namespace n2nlook
