#pragma once

#include "capture_bar/CaptureSources.h"
#include "capture_bar/CaptureState.h"
#include "capture_bar/PowerEngine.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class FileFilterChips;
class QLabel;
class QLineEdit;
class QPainterPath;
class QRectF;
class QScrollArea;
class QVBoxLayout;
class PowerRow;
class SpringValue;
class SymbolReplace;

// The bar's card: a caption, the big field with its status symbol, a hint
// line that follows the text, and below a hairline the example strip, the
// file-search guide or the sectioned rows. Redrawn from the state and the
// engine whenever either or a source changes; keys are the controller's.
class QuickCaptureView : public QWidget {
    Q_OBJECT
public:
    QuickCaptureView(CaptureState& state, PowerEngine& engine, const CaptureSources& sources,
                     std::function<void(const PowerItem&)> perform, std::function<void(const ClipItem&)> pin,
                     QWidget* parent = nullptr);
    ~QuickCaptureView() override;

    static constexpr int cardWidth = 600;

    // The examples of the strip: what a chip shows and the text it sets.
    struct Example {
        QString shown;
        QString text;
    };
    static const QList<Example>& examples();

    void focusField();
    QLineEdit* field() const { return field_; }
    // An input method holds a composition in the field (text not yet committed).
    bool composing() const { return composing_; }
    QString caption() const;
    // The motion: the caption's cross-fade, the status symbol's replace, the
    // card's height on a confirmation, the scroll to the selection and the
    // rows sliding to a new order.
    const SpringValue& captionFade() const;
    const SymbolReplace& statusSymbol() const;
    bool cardMoving() const;
    const SpringValue& scrolling() const;
    int scrollTarget() const;
    const SpringValue& reordering() const;
    // The rows drawn now, in order.
    QList<PowerRow*> rows() const;
    // The examples the strip shows at this width.
    int examplesShown() const;
    // The section headers drawn now.
    QStringList headers() const;
    QString emptyLine() const;
    bool guideShown() const;

public Q_SLOTS:
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The card's background moves the bar's window.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static QPainterPath cardShape(const QRectF& rect);
    void rebuildRows(const QList<PowerItem>& rows);
    void scrollToSelection();
    void fitHeight();
    void placeMovingRows();
    QHash<QWidget*, int> rowPlaces() const;
    // What a widget of the list is across rebuilds: a row's id, a header's section.
    static QString slideKey(const QWidget* w);

    CaptureState& state_;
    PowerEngine& engine_;
    const CaptureSources& sources_;
    std::function<void(const PowerItem&)> perform_;
    std::function<void(const ClipItem&)> pin_;

    QWidget* caption_ = nullptr;
    QWidget* status_ = nullptr;
    QLineEdit* field_ = nullptr;
    QWidget* taskHint_ = nullptr;
    QWidget* helpHint_ = nullptr;
    QWidget* searchHint_ = nullptr;
    FileFilterChips* chips_ = nullptr;
    QWidget* divider_ = nullptr;
    QWidget* strip_ = nullptr;
    QWidget* guide_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QLabel* empty_ = nullptr;
    QList<PowerRow*> rows_;
    QStringList headers_;
    bool refreshing_ = false;
    bool composing_ = false;
    std::optional<QString> shownAdded_;
    SpringValue* scrolling_ = nullptr;
    SpringValue* height_ = nullptr;
    SpringValue* reorder_ = nullptr;
    // A reordered row's or header's start, from its new place, by key.
    QHash<QString, double> moveFrom_;
    // Where a drag of the background holds the window, from its top left.
    std::optional<QPoint> dragOffset_;
};
