#include "ai_usage/ProviderCard.h"

#include "ai_usage/LimitGauge.h"
#include "platform/Clock.h"
#include "ui/Controls.h"
#include "ui/LiteralText.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using Kind = ProviderState::Kind;

// A symbol centred on a rounded tile of its colour.
class IconTile : public QWidget {
public:
    IconTile(const QString& symbol, const QColor& color, QWidget* parent)
        : QWidget(parent), symbol_(symbol), color_(color) {
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintRoundedPanel(p, rect(), 8, withOpacity(color_, 0.15), Qt::transparent);
        Symbols::draw(p, rect(), symbol_, 12, QFont::Bold, color_);
    }

private:
    QString symbol_;
    QColor color_;
};

// One line of text cut in the middle when it does not fit.
class MiddleElided : public QWidget {
public:
    MiddleElided(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
        : QWidget(parent), text_(text), font_(font), color_(color) {
        setFixedHeight(int(std::ceil(QFontMetricsF(font).height())));
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font_);
        p.setPen(color_);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(font_).elidedText(text_, Qt::ElideMiddle, width()));
    }

private:
    QString text_;
    QFont font_;
    QColor color_;
};

// The gauges laid out in a row as wide and high as the state area.
class GaugeRow : public QWidget {
public:
    GaugeRow(const QList<LimitWindow>& windows, const QColor& tint, const Clock& clock, QWidget* parent)
        : QWidget(parent) {
        for (const LimitWindow& w : windows)
            gauges_.append(new LimitGauge(w, tint, 58, clock, this));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override { return QSize(200, 170); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent*) override {
        const int n = std::max<int>(1, int(gauges_.size()));
        const double size = ProviderCard::gaugeSize(width(), height(), n);
        const double share = (width() - 12.0 * (n - 1)) / n;
        for (int i = 0; i < gauges_.size(); ++i) {
            gauges_[i]->setRingSize(size);
            gauges_[i]->setGeometry(QRect(int(std::round(i * (share + 12))), 0, int(std::floor(share)),
                                          gauges_[i]->sizeHint().height()));
        }
    }

private:
    QList<LimitGauge*> gauges_;
};

QLabel* wrapped(const QString& text, double size, double opacity, int maxWidth, QWidget* parent) {
    QLabel* label =
        styledLabel(new QLabel(text, parent), Symbols::systemFont(size, QFont::Normal), whiteAt(opacity));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setFixedWidth(maxWidth);
    label->setFixedHeight(label->heightForWidth(maxWidth));
    return label;
}

QLabel* symbolLabel(const QString& symbol, double size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::pixmap(symbol, size, QFont::Normal, color, parent->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

ProviderCard::ProviderCard(Inputs inputs, const Clock& clock, QWidget* parent)
    : Card(Theme::providerCard, parent), in_(std::move(inputs)), clock_(clock) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    if (in_.account && !in_.others.isEmpty()) {
        column->addSpacing(6);
        column->addWidget(
            new MiddleElided(*in_.account, Symbols::systemFont(10.5, QFont::Normal), whiteAt(0.40), this));
    }
    column->addWidget(buildState(), 1);
    if (!in_.others.isEmpty()) {
        column->addSpacing(10);
        auto* rows = new QVBoxLayout;
        rows->setSpacing(4);
        for (int i = 0; i < std::min<int>(3, int(in_.others.size())); ++i)
            rows->addWidget(
                new OtherAccountRow(in_.others[i], color(in_.provider), clock_, in_.forget, this));
        column->addLayout(rows);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QColor ProviderCard::color(Provider p) {
    return p == Provider::claude ? Theme::clay : Theme::blue;
}

QString ProviderCard::symbol(Provider p) {
    return p == Provider::claude ? QStringLiteral("asterisk") : QStringLiteral("terminal");
}

double ProviderCard::gaugeSize(double width, double height, int n) {
    n = std::max(1, n);
    const double w = (width - 12.0 * (n - 1)) / n - 8;
    return std::min({112.0, std::max(w, 58.0), height - 58});
}

bool ProviderCard::hasSourceMenu() const {
    return in_.provider == Provider::claude && (in_.bridged || in_.linked);
}

QList<ProviderCard::MenuItem> ProviderCard::sourceMenu() const {
    if (!hasSourceMenu())
        return {};
    auto act = in_.act;
    auto send = [act](UsageAction a) {
        return [act, a] {
            if (act)
                act(a);
        };
    };
    QList<MenuItem> items;
    if (!in_.bridged) {
        items.append(
            {QStringLiteral("Read from Claude Code's status line"), send(UsageAction::useStatusLine)});
    } else {
        items.append(
            {QStringLiteral("Stop reading Claude Code's status line"), send(UsageAction::stopStatusLine)});
        auto reveal = in_.revealScript;
        items.append({QStringLiteral("Show status line script"), [reveal] {
                          if (reveal)
                              reveal();
                      }});
    }
    items.append({QString(), {}});
    if (in_.linked)
        items.append({QStringLiteral("Stop asking Anthropic (keyring)"), send(UsageAction::stopKeychain)});
    else
        items.append({QStringLiteral("Also ask Anthropic for live numbers (keyring)"),
                      send(UsageAction::useKeychain)});
    return items;
}

QWidget* ProviderCard::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QColor tint = color(in_.provider);
    row->addWidget(new IconTile(symbol(in_.provider), tint, header));
    row->addWidget(styledLabel(new QLabel(providerTitle(in_.provider), header),
                               Symbols::systemFont(14, QFont::Bold), Qt::white));
    const bool ok = in_.state.is(Kind::ok);
    if (ok && in_.state.usage.plan)
        row->addWidget(capsuleBadge(*in_.state.usage.plan,
                                    {.text = Theme::type::footnoteSemibold,
                                     .ink = whiteAt(0.60),
                                     .fill = whiteAt(0.08),
                                     .height = 19,
                                     .padding = 7},
                                    header));
    row->addStretch(1);
    row->addSpacing(4);
    if (ok)
        row->addWidget(new SourceBadge(in_.state.usage, clock_, header));
    if (hasSourceMenu()) {
        auto* menu = new IconButton(QStringLiteral("ellipsis"), false, Qt::white, 11,
                                    QStringLiteral("Where tallyo gets Claude's limits"), 22, {}, header);
        menu->setObjectName(QStringLiteral("sourceMenu"));
        QPointer<IconButton> button(menu);
        menu->setAction([this, button] {
            QMenu* popup = new QMenu(this);
            popup->setAttribute(Qt::WA_DeleteOnClose);
            for (const MenuItem& item : sourceMenu()) {
                if (item.label.isEmpty())
                    popup->addSeparator();
                else
                    popup->addAction(literalText(item.label), this, item.run);
            }
            popup->popup(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
        });
        row->addWidget(menu);
    }
    return header;
}

QWidget* ProviderCard::connectOption(const QString& title, const std::optional<QString>& badge,
                                     const QString& detail, const QString& button, const QColor& tint,
                                     UsageAction action) {
    auto* option = new Card(Theme::connectOption, this);
    auto* column = new QVBoxLayout(option);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(
        styledLabel(new QLabel(title, option), Symbols::systemFont(12.5, QFont::DemiBold), Qt::white));
    if (badge)
        titleRow->addWidget(capsuleBadge(*badge,
                                         {.text = {9.5, QFont::Bold},
                                          .ink = tint,
                                          .fill = withOpacity(tint, 0.15),
                                          .height = 16,
                                          .padding = 6},
                                         option));
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    QLabel* text =
        styledLabel(new QLabel(detail, option), Symbols::systemFont(11, QFont::Normal), whiteAt(0.45));
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(2);
    auto act = in_.act;
    auto* chip = new Chip(
        button, std::nullopt, badge.has_value(), tint,
        [act, action] {
            if (act)
                act(action);
        },
        option);
    column->addWidget(chip, 0, Qt::AlignLeft);
    return option;
}

QWidget* ProviderCard::buildState() {
    const QColor tint = color(in_.provider);
    auto act = in_.act;
    auto send = [act](UsageAction a) {
        return [act, a] {
            if (act)
                act(a);
        };
    };
    auto* area = new QWidget(this);
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* box = new QVBoxLayout(area);
    box->setContentsMargins(0, 0, 0, 0);
    switch (in_.state.kind) {
    case Kind::ok:
        box->setContentsMargins(0, 12, 0, 0);
        box->addWidget(new GaugeRow(in_.state.usage.windows, tint, clock_, area), 1);
        break;
    case Kind::loading:
        box->addWidget(new Spinner(18, whiteAt(0.6), area), 0, Qt::AlignCenter);
        break;
    case Kind::needsConnect:
        box->setContentsMargins(0, 12, 0, 0);
        box->setSpacing(10);
        box->addWidget(connectOption(
            QStringLiteral("Read from Claude Code"), QStringLiteral("Best"),
            QStringLiteral(
                "tallyo saves the limits Claude Code shows its status line. No network, no keyring prompt, "
                "and your own status line keeps working."),
            QStringLiteral("Use status line"), tint, UsageAction::useStatusLine));
        box->addWidget(connectOption(
            QStringLiteral("Ask Anthropic directly"), std::nullopt,
            QStringLiteral(
                "Live numbers using the `claude` command line's sign-in. No extra login, no keyring "
                "prompt."),
            QStringLiteral("Use keyring"), Qt::white, UsageAction::useKeychain));
        box->addStretch(1);
        break;
    case Kind::signedOut: {
        box->setSpacing(10);
        box->addStretch(1);
        box->addWidget(symbolLabel(QStringLiteral("person.crop.circle.badge.exclamationmark"), 20,
                                   withOpacity(tint, 0.8), area));
        QLabel* title = styledLabel(new QLabel(QStringLiteral("Sign in needed"), area),
                                    Symbols::systemFont(13, QFont::DemiBold), Qt::white);
        title->setAlignment(Qt::AlignCenter);
        box->addWidget(title);
        box->addWidget(
            wrapped(QStringLiteral("tallyo uses the `claude` command line's sign-in, which is signed out. "
                                   "Sign in once. There's no separate tallyo login."),
                    11.5, 0.55, 270, area),
            0, Qt::AlignHCenter);
        auto* chips = new QHBoxLayout;
        chips->setSpacing(6);
        chips->addStretch(1);
        chips->addWidget(new Chip(QStringLiteral("Sign in"), QStringLiteral("arrow.up.forward.app"), true,
                                  tint, send(UsageAction::signIn), area));
        chips->addWidget(new Chip(QStringLiteral("Try again"), QStringLiteral("arrow.clockwise"), false,
                                  Qt::white, send(UsageAction::retry), area));
        chips->addStretch(1);
        box->addLayout(chips);
        if (!in_.bridged) {
            // A text that acts as a button, drawn as plain text.
            box->addWidget(new TextButton(QStringLiteral("Or read from Claude Code's status line instead"),
                                          {.text = Theme::type::footnote,
                                           .color = whiteAt(0.40),
                                           .padY = 0,
                                           .hoverGain = 0.2,
                                           .disabledShare = 1,
                                           .scalesWhenDown = false},
                                          send(UsageAction::useStatusLine), area),
                           0, Qt::AlignHCenter);
        }
        box->addStretch(1);
        break;
    }
    case Kind::failed: {
        box->setSpacing(10);
        box->addStretch(1);
        box->addWidget(symbolLabel(in_.state.message.startsWith(QStringLiteral("Waiting"))
                                       ? QStringLiteral("hourglass")
                                       : QStringLiteral("exclamationmark.triangle.fill"),
                                   18, whiteAt(0.35), area));
        box->addWidget(wrapped(in_.state.message, 11.5, 0.55, 260, area), 0, Qt::AlignHCenter);
        auto* chips = new QHBoxLayout;
        chips->setSpacing(6);
        chips->addStretch(1);
        chips->addWidget(new Chip(QStringLiteral("Try again"), QStringLiteral("arrow.clockwise"), false,
                                  Qt::white, send(UsageAction::retry), area));
        if (in_.provider == Provider::claude && !in_.bridged)
            chips->addWidget(new Chip(QStringLiteral("Use status line"),
                                      QStringLiteral("text.line.last.and.arrowtriangle.forward"), true,
                                      color(Provider::claude), send(UsageAction::useStatusLine), area));
        chips->addStretch(1);
        box->addLayout(chips);
        box->addStretch(1);
        break;
    }
    case Kind::absent:
        break;
    }
    return area;
}
