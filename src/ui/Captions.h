/*
 * Declares two text labels that paint themselves and report their text's size as both hint and
 * minimum, so a layout does not squeeze them below it.
 */
#pragma once

#include "ui/Theme.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QPainter;
class QLabel;
class QScrollArea;
class QVariantAnimation;

// A small upper-case caption.
class SectionLabel : public QWidget {
    Q_OBJECT
public:
    explicit SectionLabel(const QString& text, QWidget* parent = nullptr);
    QString text() const { return text_; }
    // Upper-cased on demand, so text() still returns what the caller gave.
    QString shownText() const { return text_.toUpper(); }
    void setText(const QString& text);
    // Static, and hides QWidget::font(): a font set on the widget has no effect on the caption.
    static QFont font();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// A keyboard-key label.
class KeyCap : public QWidget {
    Q_OBJECT
public:
    explicit KeyCap(const QString& keys, QWidget* parent = nullptr);
    QString keys() const { return keys_; }
    void setKeys(const QString& keys);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString keys_;
};
