#pragma once

#include "ui/Controls.h"
#include "ui/Transition.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// One clickable example phrase of the guide.
class GuideExample : public PressButton {
    Q_OBJECT
public:
    GuideExample(const QString& text, bool prominent, std::function<void()> action,
                 QWidget* parent = nullptr);
    QString text() const { return text_; }
    bool prominent() const { return prominent_; }
    QColor labelColor() const;
    QColor fillColor() const;
    // 0 ... 1: how far the arrow after the phrase has faded in.
    double arrowOpacity() const { return hoverAmount(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString text_;
    bool prominent_;
};

// The help panel of the file search: example phrases that, clicked, become
// the bar's text.
class FileSearchGuide : public QWidget {
    Q_OBJECT
public:
    struct Topic {
        QString title;
        QString symbol;
        QString color; // "#RRGGBB"
        QStringList examples;
        QString syntax;
    };

    explicit FileSearchGuide(std::function<void(const QString&)> pick, QWidget* parent = nullptr);

    static const QList<Topic>& topics();
    // The whole example queries.
    static const QStringList& full();

    // How the whole guide comes and goes: a fade with a move from the top
    // edge, on springQuick.
    static ViewTransition transition();

    // Every example, topic cards first, in order.
    QList<GuideExample*> examples() const { return examples_; }

private:
    QWidget* card(const Topic& topic);

    std::function<void(const QString&)> pick_;
    QList<GuideExample*> examples_;
};
