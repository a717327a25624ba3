#include "writing/MessageView.h"
#include "model/SettingsWatch.h"

#include "model/Store.h"
#include "ui/Controls.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/DotMatrix.h"
#include "writing/Ground.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

bool blankOfSpaces(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; });
}

// "Show on notch" on the LED colour, or "Stop" on white.
class ShowButton : public PressButton {
public:
    explicit ShowButton(std::function<void()> action, QWidget* parent = nullptr)
        : PressButton(std::move(action), parent) {
        look_->animation()->setObjectName(QStringLiteral("showButtonLook"));
    }
    bool on = false;
    QColor led;
    // A change made elsewhere (a quick pick, the scheduler) cross-fades on
    // springSnappy; the button's own press switches at once.
    void setOn(bool value, bool animate) {
        on = value;
        look_->setTarget(value ? 1 : 0);
        if (!animate)
            look_->finish();
    }
    QString title() const { return on ? QStringLiteral("Stop") : QStringLiteral("Show on notch"); }
    QSize sizeHint() const override {
        const QFontMetricsF m(Symbols::systemFont(12, QFont::Bold));
        return QSize(int(std::ceil(28 + 12 + 5 + m.horizontalAdvance(title()))), 34);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            p.setOpacity(0.5);
        pressStyle().apply(p, rect());
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        const double t = std::clamp(look_->value(), 0.0, 1.0); // 0 "Show on notch" ... 1 "Stop"
        const double base = p.opacity();
        p.setOpacity(base * (1 - t));
        p.fillPath(capsule, led);
        p.setOpacity(base * t);
        p.fillPath(capsule, whiteAt(0.15));
        const QFont font = Symbols::systemFont(12, QFont::Bold);
        p.setFont(font);
        for (const bool stop : {false, true}) {
            const double share = stop ? t : 1 - t;
            if (share <= 0)
                continue;
            p.setOpacity(base * share);
            const QString text = stop ? QStringLiteral("Stop") : QStringLiteral("Show on notch");
            const QColor content = stop ? QColor(Qt::white) : QColor(Qt::black);
            const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
            const double x = (width() - (12 + 5 + textWidth)) / 2;
            Symbols::draw(p, QRectF(x, 0, 12, height()),
                          stop ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"), 12, QFont::Bold,
                          content);
            p.setPen(content);
            p.drawText(QRectF(x + 17, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        }
    }

private:
    SpringValue* look_ = new SpringValue(this, springSnappy());
};

// A colour swatch: a 15-point circle, marked with a glow and a white ring.
class Swatch : public PressButton {
public:
    Swatch(const QColor& color, std::function<void()> action, QWidget* parent)
        : PressButton(std::move(action), parent), color_(color) {
        setFixedSize(23, 23);
    }
    bool marked = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        pressStyle().apply(p, rect());
        const QRectF circle(4, 4, 15, 15);
        if (marked) {
            QRadialGradient glow(circle.center(), 11.5);
            QColor c = color_;
            c.setAlphaF(0.7f);
            glow.setColorAt(0.6, c);
            c.setAlphaF(0);
            glow.setColorAt(1.0, c);
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(rect());
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(circle);
        if (marked) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(whiteAt(0.9), 1.5));
            p.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
        }
    }

private:
    QColor color_;
};

} // namespace

const QStringList& MessageView::presets() {
    static const QStringList list = {
        QStringLiteral("ON AIR"),
        QStringLiteral("In a meeting"),
        QStringLiteral("Deep work — back soon"),
        QStringLiteral("Recording"),
        QStringLiteral("Do not disturb"),
        QStringLiteral("Hello there!"),
    };
    return list;
}

const QStringList& MessageView::colorNames() {
    static const QStringList list = {QStringLiteral("amber"), QStringLiteral("red"),
                                     QStringLiteral("green"), QStringLiteral("cyan"),
                                     QStringLiteral("pink"),  QStringLiteral("white")};
    return list;
}

MessageView::MessageView(Store& store, Calendar calendar, QWidget* parent)
    : QWidget(parent), store_(store), calendar_(std::move(calendar)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->addWidget(new SectionLabel(QStringLiteral("Notch message"), this));
    header->addWidget(
        textLabel(QStringLiteral("runs a dot-matrix sign under your notch"), {{11}, whiteAt(0.3)}, this));
    header->addStretch(1);
    column->addLayout(header);

    auto* frame = new Ground(14, Qt::black, whiteAt(0.08), this);
    frame->setFixedHeight(56);
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(14, 13, 14, 13);
    preview_ = new DotMatrixView(frame);
    preview_->setFixedHeight(30);
    frameLayout->addWidget(preview_);
    column->addWidget(frame);

    auto* messageRow = new QHBoxLayout;
    messageRow->setSpacing(10);
    auto* fieldGround = new Ground(11, whiteAt(0.06), Qt::transparent, this);
    fieldGround->setFixedHeight(34);
    auto* fieldLayout = new QHBoxLayout(fieldGround);
    fieldLayout->setContentsMargins(12, 0, 12, 0);
    field_ = plainField(14, QFont::Medium, QStringLiteral("What should the notch say?"), fieldGround);
    fieldGround->setFocusedFill(field_, whiteAt(0.10));
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        store_.updateSettings([&text](Preferences& p) { p.messageText = text; });
    });
    fieldLayout->addWidget(field_);
    messageRow->addWidget(fieldGround, 1);
    auto* show = new ShowButton([this] { toggleShown(); }, this);
    show->setFixedHeight(34);
    show_ = show;
    messageRow->addWidget(show_);
    column->addLayout(messageRow);

    auto* lookRow = new QHBoxLayout;
    lookRow->setSpacing(18);
    auto* colours = new QHBoxLayout;
    colours->setSpacing(8);
    colours->addWidget(textLabel(QStringLiteral("Colour"), {{11.5}, whiteAt(0.5)}, this));
    for (const QString& name : colorNames()) {
        auto* swatch = new Swatch(
            DotMatrix::ledColor(name),
            [this, name] { store_.updateSettings([&name](Preferences& p) { p.messageColor = name; }); },
            this);
        swatch->setToolTip(name);
        swatches_.append(swatch);
        colours->addWidget(swatch);
    }
    lookRow->addLayout(colours);
    auto* speeds = new QHBoxLayout;
    speeds->setSpacing(4);
    auto* speedLabel = textLabel(QStringLiteral("Speed"), {{11.5}, whiteAt(0.5)}, this);
    speedLabel->setContentsMargins(0, 0, 4, 0);
    speeds->addWidget(speedLabel);
    const QStringList speedTitles = {QStringLiteral("Slow"), QStringLiteral("Normal"),
                                     QStringLiteral("Fast")};
    for (qsizetype i = 0; i < speedTitles.size(); ++i) {
        auto* chip = new Chip(
            speedTitles[i], std::nullopt, false, Qt::white,
            [this, i] { store_.updateSettings([i](Preferences& p) { p.messageSpeed = i; }); }, this);
        speeds_.append(chip);
        speeds->addWidget(chip);
    }
    lookRow->addLayout(speeds);
    lookRow->addStretch(1);
    column->addLayout(lookRow);

    auto* timingRow = new QHBoxLayout;
    timingRow->setSpacing(18);
    auto* showFor = new QHBoxLayout;
    showFor->setSpacing(6);
    showFor->addWidget(textLabel(QStringLiteral("Show for"), {{11.5}, whiteAt(0.5)}, this));
    auto* secondsGround = new Ground(7, whiteAt(0.06), Qt::transparent, this);
    secondsGround->setFixedSize(44, 24);
    auto* secondsLayout = new QHBoxLayout(secondsGround);
    secondsLayout->setContentsMargins(2, 0, 2, 0);
    seconds_ = plainField(12, QFont::DemiBold, QString(), secondsGround);
    seconds_->setAlignment(Qt::AlignCenter);
    connect(seconds_, &QLineEdit::editingFinished, this, &MessageView::commitSeconds);
    secondsLayout->addWidget(seconds_);
    showFor->addWidget(secondsGround);
    suffix_ = textLabel(QString(), {{11}, whiteAt(0.3)}, this);
    showFor->addWidget(suffix_);
    timingRow->addLayout(showFor);
    auto* eventsRow = new QHBoxLayout;
    eventsRow->setSpacing(4);
    eventsRow->addWidget(textLabel(QStringLiteral("Before events"), {{11.5}, whiteAt(0.5)}, this));
    events_ = new ToggleSwitch(this);
    events_->setCheckable(true);
    connect(events_, &QAbstractButton::clicked, this, [this](bool on) { setEventAlerts(on); });
    eventsRow->addWidget(events_);
    eventsRow->addSpacing(4);
    for (const int minutes : {1, 5, 10, 15}) {
        auto* chip = new Chip(
            QString::number(minutes) + QStringLiteral(" min"), std::nullopt, false, Qt::white,
            [this, minutes] {
                store_.updateSettings([minutes](Preferences& p) { p.messageEventLead = minutes; });
            },
            this);
        leads_.append(chip);
        eventsRow->addWidget(chip);
    }
    allow_ = new Chip(
        QStringLiteral("Allow calendar"), QStringLiteral("calendar"), false, Qt::white,
        [this] {
            const Calendar::Access access = calendar_.access ? calendar_.access() : Calendar::Access::unknown;
            if (access == Calendar::Access::denied) {
                if (calendar_.openPrivacySettings)
                    calendar_.openPrivacySettings();
            } else if (calendar_.requestAccess) {
                calendar_.requestAccess();
            }
        },
        this);
    eventsRow->addWidget(allow_);
    timingRow->addLayout(eventsRow);
    timingRow->addStretch(1);
    column->addLayout(timingRow);

    auto* picks = new QVBoxLayout;
    picks->setSpacing(6);
    picks->addWidget(new SectionLabel(QStringLiteral("Quick picks"), this));
    auto* pickRow = new QHBoxLayout;
    pickRow->setSpacing(6);
    for (const QString& preset : presets()) {
        auto* chip = new Chip(
            preset, std::nullopt, false, Qt::white, [this, preset] { pickPreset(preset); }, this);
        picks_.append(chip);
        pickRow->addWidget(chip);
    }
    pickRow->addStretch(1);
    picks->addLayout(pickRow);
    column->addLayout(picks);
    column->addStretch(1);

    watchSettings(store_, this, [](const Preferences& p) { return std::tuple(p.messageText, p.messageColor, p.messageSpeed, p.messageOn, p.messageSeconds, p.messageEventAlerts, p.messageEventLead); }, [this] { refresh(); });
    refresh();
}

void MessageView::toggleShown() {
    ownToggle_ = true;
    store_.updateSettings([](Preferences& p) { p.messageOn = !p.messageOn; });
    ownToggle_ = false;
}

void MessageView::pickPreset(const QString& preset) {
    store_.updateSettings([&preset](Preferences& p) { p.messageText = preset; });
    store_.updateSettings([](Preferences& p) { p.messageOn = true; });
}

void MessageView::commitSeconds() {
    bool ok = false;
    const qint64 value = QLocale().toLongLong(seconds_->text().trimmed(), &ok);
    if (ok)
        store_.updateSettings([value](Preferences& p) { p.messageSeconds = std::max<qint64>(value, 0); });
    refresh();
}

void MessageView::setEventAlerts(bool on) {
    store_.updateSettings([on](Preferences& p) { p.messageEventAlerts = on; });
    if (on && calendar_.access && calendar_.access() != Calendar::Access::granted && calendar_.requestAccess)
        calendar_.requestAccess();
}

void MessageView::calendarChanged() {
    refresh();
}

double MessageView::previewOpacity() const {
    return preview_->opacity();
}

QString MessageView::secondsSuffix() const {
    return suffix_->text();
}

QString MessageView::showButtonTitle() const {
    return static_cast<ShowButton*>(show_)->title();
}

bool MessageView::showButtonEnabled() const {
    return show_->isEnabled();
}

int MessageView::markedSwatch() const {
    for (qsizetype i = 0; i < swatches_.size(); ++i)
        if (static_cast<Swatch*>(swatches_[i])->marked)
            return int(i);
    return -1;
}

void MessageView::refresh() {
    const Preferences s = store_.settings();
    const bool placeholder = s.messageText.isEmpty();
    preview_->display(placeholder ? QStringLiteral("Type a message") : s.messageText, s.messageColor,
                      s.messageSpeed);
    preview_->setOpacity(placeholder ? 0.4 : 1.0);
    if (field_->text() != s.messageText)
        field_->setText(s.messageText);
    auto* show = static_cast<ShowButton*>(show_);
    if (show->on != s.messageOn)
        show->setOn(s.messageOn, !ownToggle_);
    show->led = DotMatrix::ledColor(s.messageColor);
    show->setEnabled(!blankOfSpaces(s.messageText));
    show->updateGeometry();
    show->update();
    for (qsizetype i = 0; i < swatches_.size(); ++i) {
        auto* swatch = static_cast<Swatch*>(swatches_[i]);
        swatch->marked = colorNames()[i] == s.messageColor;
        swatch->update();
    }
    for (qsizetype i = 0; i < speeds_.size(); ++i)
        speeds_[i]->setSelected(s.messageSpeed == i);
    if (!seconds_->hasFocus())
        seconds_->setText(QLocale().toString(s.messageSeconds));
    suffix_->setText(s.messageSeconds == 0 ? QStringLiteral("sec · until stopped")
                                           : QStringLiteral("sec · 0 = until stopped"));
    events_->setChecked(s.messageEventAlerts);
    const bool granted = calendar_.access && calendar_.access() == Calendar::Access::granted;
    const QList<int> minutes = {1, 5, 10, 15};
    for (qsizetype i = 0; i < leads_.size(); ++i) {
        leads_[i]->setVisible(s.messageEventAlerts && granted);
        leads_[i]->setSelected(s.messageEventLead == minutes[i]);
    }
    allow_->setVisible(s.messageEventAlerts && !granted);
}
