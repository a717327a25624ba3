#include "capture_bar/FileSearchGuide.h"
#include "ui/SymbolView.h"

#include "ui/Colors.h"
#include "ui/Symbols.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

constexpr double exampleFontSize = 11;
constexpr double examplePadding = 7;
constexpr double exampleGap = 4;
constexpr double arrowSize = 8.5;
constexpr double exampleRadius = 6;

QFont exampleFont() {
    return Symbols::systemFont(exampleFontSize, QFont::Medium);
}

// A symbol at its natural size.
SymbolView* symbolView(const QString& name, double size, QFont::Weight weight, const QColor& color,
                       QWidget* parent) {
    return new SymbolView(name, size, weight, color,
                          Symbols::sizeOf(name, size).toSize().expandedTo(QSize(1, 1)), parent);
}

// One line of text cut at its end when it does not fit.
class ElidedLine : public QWidget {
public:
    ElidedLine(QString text, QFont font, QColor color, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), font_(std::move(font)), color_(color) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(int(std::ceil(QFontMetricsF(font_).height())));
        setAccessibleName(text_);
    }
    QString shownText() const { return QFontMetricsF(font_).elidedText(text_, Qt::ElideRight, width()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font_);
        p.setPen(color_);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
    }

private:
    QString text_;
    QFont font_;
    QColor color_;
};

// The ground of a topic card.
constexpr Theme::CardStyle topicCard{12, 0.05, 0.06};

QFont monospaced(double size) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(int(std::lround(size)));
    return font;
}

} // namespace

GuideExample::GuideExample(const QString& text, bool prominent, std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent), text_(text), prominent_(prominent) {
    setText(text);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

QColor GuideExample::labelColor() const {
    return whiteAt(0.72 + (0.95 - 0.72) * hoverAmount());
}

QColor GuideExample::fillColor() const {
    const double rest = prominent_ ? 0.08 : 0.06;
    return whiteAt(rest + (0.14 - rest) * hoverAmount());
}

QSize GuideExample::sizeHint() const {
    // The arrow takes room after the phrase while hovered.
    const double text = QFontMetricsF(exampleFont()).horizontalAdvance(text_);
    const double arrow = hovered() ? exampleGap + Symbols::sizeOf("arrow.right", arrowSize).width() : 0;
    return {int(std::ceil(examplePadding + text + arrow + examplePadding)), prominent_ ? 24 : 20};
}

void GuideExample::enterEvent(QEnterEvent* event) {
    PressButton::enterEvent(event);
    setFixedSize(sizeHint());
}

void GuideExample::leaveEvent(QEvent* event) {
    PressButton::leaveEvent(event);
    setFixedSize(sizeHint());
}

void GuideExample::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    pressStyle().apply(p, box);
    QPainterPath shape;
    shape.addRoundedRect(box, exampleRadius, exampleRadius);
    p.fillPath(shape, fillColor());
    const QColor color = labelColor();
    p.setFont(exampleFont());
    p.setPen(color);
    const double textWidth = QFontMetricsF(exampleFont()).horizontalAdvance(text_);
    p.drawText(QRectF(examplePadding, 0, textWidth + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
               text_);
    if (arrowOpacity() > 0.01) {
        const QSizeF arrow = Symbols::sizeOf("arrow.right", arrowSize);
        QColor faded = color;
        faded.setAlphaF(float(color.alphaF() * arrowOpacity()));
        Symbols::draw(p,
                      QRectF(examplePadding + textWidth + exampleGap, (box.height() - arrow.height()) / 2,
                             arrow.width(), arrow.height()),
                      "arrow.right", arrowSize, QFont::Bold, faded);
    }
}

ViewTransition FileSearchGuide::transition() {
    ViewTransition t = ViewTransition::slide(Qt::TopEdge);
    t.timing = ViewTransition::Timing::quick;
    return t;
}

const QList<FileSearchGuide::Topic>& FileSearchGuide::topics() {
    static const QList<Topic> list{
        {"Where", "folder.fill", "#74C0FC", {"on desktop", "in downloads"}, "in:~/Code/jorv"},
        {"What", "square.grid.2x2.fill", "#B197FC", {"screenshots", "pngs"}, "kind:video  .mov"},
        {"When", "clock.fill", "#FFC078", {"yesterday", "last 3 days"}, "modified:2w"},
        {"Size", "externaldrive.fill", "#FF8787", {"over 100mb", "under 1mb"}, ">100mb  <1mb"},
        {"Inside", "text.quote", "#63E6BE", {"containing invoice"}, "\"exact words\""},
        {"Name", "textformat", "#8CE99A", {"called budget"}, "name:budget"},
    };
    return list;
}

const QStringList& FileSearchGuide::full() {
    static const QStringList list{"pdfs from last week", "screenshots on desktop today", "videos over 500mb"};
    return list;
}

FileSearchGuide::FileSearchGuide(std::function<void(const QString&)> pick, QWidget* parent)
    : QWidget(parent), pick_(std::move(pick)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(12);

    column->addWidget(textLabel(QStringLiteral("Describe it the way you'd say it. Mix any of these:"),
                                {Theme::type::bodyMedium, whiteAt(0.60)}, this));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QList<Topic>& list = topics();
    for (qsizetype i = 0; i < list.size(); ++i)
        grid->addWidget(card(list[i]), int(i / 3), int(i % 3));
    for (int c = 0; c < 3; ++c) {
        grid->setColumnStretch(c, 1);
        grid->setColumnMinimumWidth(c, 10);
    }
    column->addLayout(grid);

    auto* whole = new QVBoxLayout;
    whole->setSpacing(6);
    QFont caption = Symbols::systemFont(10, QFont::Bold);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    whole->addWidget(
        styledLabel(new QLabel(QStringLiteral("Try a whole one"), this), caption, whiteAt(0.35)));
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    for (const QString& phrase : full()) {
        auto* example = new GuideExample(
            phrase, true, [this, phrase] { pick_(phrase); }, this);
        examples_.append(example);
        row->addWidget(example, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    whole->addLayout(row);
    column->addLayout(whole);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(5);
    const QColor dim = whiteAt(0.35);
    const Theme::LabelStyle small{Theme::type::footnote, dim};
    footer->addWidget(symbolView("sparkles", 9.5, QFont::Normal, dim, this), 0, Qt::AlignVCenter);
    footer->addWidget(
        textLabel(u"Works without the f too: just type \u201Cimages on desktop\u201D."_qs, small, this), 0,
        Qt::AlignVCenter);
    footer->addStretch(1);
    footer->addWidget(new KeyCap(u"\u21A9"_qs, this), 0, Qt::AlignVCenter);
    footer->addWidget(textLabel(QStringLiteral("open"), small, this), 0, Qt::AlignVCenter);
    footer->addWidget(new KeyCap(u"Ctrl+\u21A9"_qs, this), 0, Qt::AlignVCenter);
    footer->addWidget(textLabel(QStringLiteral("show in file manager"), small, this), 0, Qt::AlignVCenter);
    column->addLayout(footer);
}

QWidget* FileSearchGuide::card(const Topic& topic) {
    auto* card = new Card(topicCard, this);
    card->setMinimumHeight(104);
    card->setMinimumWidth(10);
    card->setAccessibleName(topic.title);
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(7);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(symbolView(topic.symbol, 10, QFont::DemiBold, colorFromHex(topic.color), card), 0,
                       Qt::AlignVCenter);
    heading->addWidget(textLabel(topic.title, {{11.5, QFont::DemiBold}, Theme::text}, card), 0,
                       Qt::AlignVCenter);
    heading->addStretch(1);
    stack->addLayout(heading);

    auto* list = new QVBoxLayout;
    list->setSpacing(4);
    for (const QString& phrase : topic.examples) {
        auto* example = new GuideExample(
            phrase, false, [this, phrase] { pick_(phrase); }, card);
        examples_.append(example);
        list->addWidget(example, 0, Qt::AlignLeft);
    }
    stack->addLayout(list);
    stack->addStretch(1);
    stack->addWidget(new ElidedLine(topic.syntax, monospaced(10), whiteAt(0.30), card));
    return card;
}
