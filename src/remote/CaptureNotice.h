#pragma once

#include <QTimer>
#include <QWidget>

#include <memory>

class QPainterPath;
class QVariantAnimation;

// The notice's content: a camera symbol that fades between 0.4 and 1.0 while
// shown, and what is happening, in words.
class CaptureNoticeCard : public QWidget {
    Q_OBJECT
public:
    explicit CaptureNoticeCard(QWidget* parent = nullptr);
    ~CaptureNoticeCard() override;
    QSize sizeHint() const override { return {width, height}; }
    // The symbol's opacity now.
    double symbolOpacity() const { return opacity_; }
    bool pulsing() const;

    static constexpr int width = 420;
    static constexpr int height = 110;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPainterPath shape() const;

    double opacity_ = 0.4;
    QVariantAnimation* pulse_;
};

// The visible notice of a snapshot: a window above every other, on the main
// screen, that takes no input and never activates the program; it stays up
// for nine seconds after it was last shown. Main thread only.
class CaptureNotice {
public:
    CaptureNotice();
    ~CaptureNotice();

    // Shows the notice (a new card) and restarts its nine seconds; nothing
    // without a screen.
    void show();
    bool isShown() const;
    // The window, once made.
    QWidget* window() const { return window_.get(); }
    CaptureNoticeCard* card() const { return card_; }

    static constexpr int shownMs = 9000;

private:
    std::unique_ptr<QWidget> window_;
    CaptureNoticeCard* card_ = nullptr;
    QTimer hide_;
};
