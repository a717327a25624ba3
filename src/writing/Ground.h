#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

// A rounded ground painted behind its children: a fill and an optional inner
// border of one point; behind a field, lighter while the field has the focus.
class QLineEdit;

class Ground : public QWidget {
public:
    Ground(double radius, const QColor& fill, const QColor& border, QWidget* parent);
    void setFocusedFill(QWidget* field, const QColor& fill);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double radius_;
    QColor fill_;
    QColor border_;
    QPointer<QWidget> field_;
    QColor focusedFill_;
};

// A thin vertical rule between groups of controls, with room on either side.
class Rule : public QWidget {
public:
    Rule(double height, double sidePadding, const QColor& color, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double padding_;
    QColor color_;
};

// A single-line field drawn on a ground of its own: no frame, white text, the
// prompt at 30 %.
QLineEdit* plainField(double size, QFont::Weight weight, const QString& prompt, QWidget* parent);
