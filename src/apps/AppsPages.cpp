#include "apps/AppsPages.h"

#include "platform/Clock.h"
#include "platform/DesktopEntries.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString dot = QStringLiteral(" \u00B7 ");

QIcon genericAppIcon();

// An app's icon, or the generic one when it has none.
QLabel* iconLabel(const QIcon& icon, int side, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("appIcon"));
    l->setFixedSize(side, side);
    l->setPixmap((icon.isNull() ? genericAppIcon() : icon).pixmap(side, side));
    return l;
}

// A centred paragraph that wraps at `maxWidth` and is always as tall as its
// lines at the width it is given, so no line is ever cut off.
class Paragraph final : public QLabel {
public:
    Paragraph(const QString& text, int maxWidth, QWidget* parent) : QLabel(text, parent), maxWidth_(maxWidth) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::AlignHCenter);
        setMaximumWidth(maxWidth);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QSize sizeHint() const override {
        // One line when it fits, else the whole width allowed.
        const int natural = fontMetrics().horizontalAdvance(text()) + 2 * margin() + 2;
        const int w = std::min(maxWidth_, natural);
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override {
        const int w = std::min(maxWidth_, std::max(width(), 120));
        return {std::min(maxWidth_, 120), heightForWidth(w)};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // Narrower than asked for: more lines, so the layout must give more height.
        const int needed = heightForWidth(width());
        if (needed > 0 && needed != minimumHeight())
            setMinimumHeight(needed);
    }

private:
    int maxWidth_;
};

// The desktop's icon for any program, drawn when the icon theme has none:
// a window with a title bar.
QIcon genericAppIcon() {
    static const QIcon icon = [] {
        QIcon themed = QIcon::fromTheme(QStringLiteral("application-x-executable"));
        if (!themed.isNull())
            return themed;
        QIcon drawn;
        for (const int side : {16, 22, 26, 36, 48, 64, 128}) {
            QPixmap pixmap(side, side);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF frame = QRectF(0, 0, side, side).adjusted(side * 0.08, side * 0.14, -side * 0.08, -side * 0.14);
            const double radius = side * 0.12;
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::slate);
            p.drawRoundedRect(frame, radius, radius);
            p.setBrush(Theme::darkSlate);
            p.drawRoundedRect(frame.adjusted(side * 0.07, side * 0.2, -side * 0.07, -side * 0.07), radius * 0.6,
                              radius * 0.6);
            drawn.addPixmap(pixmap);
        }
        return drawn;
    }();
    return icon;
}

QString bytes(const AppsPageHooks& hooks, qint64 value) {
    return hooks.formatBytes ? hooks.formatBytes(value) : QString::number(value);
}

QString clockText(const AppsPageHooks& hooks, const QDateTime& at) {
    return hooks.clock ? hooks.clock(at) : formatClock(at);
}

// A scroll area whose content is a column with `spacing`.
std::pair<QScrollArea*, QVBoxLayout*> scrollingColumn(QWidget* parent, int spacing, QMargins margins = {}) {
    QScrollArea* area = quietScrollArea(parent);
    auto* content = new QWidget(area);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    area->setWidget(content);
    area->setWidgetResizable(true);
    return {area, column};
}

// Replaces whatever `layout` holds by one empty page with a column.
QWidget* freshPage(QVBoxLayout* layout, QWidget* owner) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
    auto* page = new QWidget(owner);
    layout->addWidget(page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    return page;
}

// A one-line row on a rounded panel: the panel and the row inside it.
std::pair<AppsPanel*, QHBoxLayout*> rowPanel(double radius, const QColor& fill, int height, int inset,
                                             int spacing, QWidget* parent) {
    auto* panel = new AppsPanel(radius, fill, parent);
    panel->setFixedHeight(height);
    auto* line = new QHBoxLayout(panel);
    line->setContentsMargins(inset, 0, inset, 0);
    line->setSpacing(spacing);
    return {panel, line};
}

// A section pill of the top bar, with an optional count badge.
class SectionPill : public QAbstractButton {
public:
    SectionPill(const QString& title, QWidget* parent) : QAbstractButton(parent) {
        setText(title);
        setCursor(Qt::PointingHandCursor);
    }
    void setCurrent(bool current) {
        current_ = current;
        update();
    }
    void setBadge(std::optional<int> badge) {
        badge_ = badge;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        const QFontMetrics title(Symbols::systemFont(11, QFont::DemiBold));
        int width = 16 + title.horizontalAdvance(text());
        if (badge_)
            width += 4 + badgeWidth();
        return {width, 22};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    int badgeWidth() const {
        return 10 + QFontMetrics(Symbols::systemFont(9.5, QFont::Bold))
                        .horizontalAdvance(QString::number(*badge_));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        if (current_)
            paintCapsule(p, r, whiteAt(0.12), Qt::transparent);
        const QFont font = Symbols::systemFont(11, QFont::DemiBold);
        p.setFont(font);
        p.setPen(current_ ? QColor(Qt::white) : whiteAt(0.5));
        const int titleWidth = QFontMetrics(font).horizontalAdvance(text());
        p.drawText(QRectF(8, 0, titleWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (badge_) {
            const QRectF badge(8 + titleWidth + 4, (height() - 15) / 2.0, badgeWidth(), 15);
            paintCapsule(p, badge, Theme::blue, Qt::transparent);
            p.setFont(Symbols::systemFont(9.5, QFont::Bold));
            p.setPen(Qt::black);
            p.drawText(badge, Qt::AlignCenter, QString::number(*badge_));
        }
    }

private:
    bool current_ = false;
    std::optional<int> badge_;
};

// The hourly bars of the activity block.
class HourChart : public QWidget {
public:
    HourChart(QList<double> hourly, QWidget* parent) : QWidget(parent), hourly_(std::move(hourly)) {
        setFixedHeight(34);
        setMouseTracking(true);
    }

protected:
    double scale() const {
        double m = 0;
        for (double v : hourly_)
            m = std::max(m, v);
        return m > 0.001 ? m : 0.001;
    }
    QRectF bar(int i) const {
        const double gap = 2;
        const double w = (width() - gap * (hourly_.size() - 1)) / std::max<qsizetype>(1, hourly_.size());
        const double h = std::max(2.0, hourly_[i] * 34 / scale());
        return QRectF(i * (w + gap), height() - h, w, h);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const double s = scale();
        for (int i = 0; i < hourly_.size(); ++i) {
            p.setBrush(hourly_[i] == s ? Theme::blue : withOpacity(Theme::blue, 0.35));
            p.drawRoundedRect(bar(i), 2, 2);
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        for (int i = 0; i < hourly_.size(); ++i) {
            const QRectF b = bar(i);
            if (event->position().x() >= b.left() && event->position().x() <= b.right()) {
                setToolTip(ActivityBlock::cpuText(hourly_[i]) + QStringLiteral(" of CPU"));
                return;
            }
        }
    }

private:
    QList<double> hourly_;
};

QString symbolForKind(const QString& kind) {
    static const QHash<QString, QString> symbols{
        {QStringLiteral("App data"), QStringLiteral("shippingbox.fill")},
        {QStringLiteral("Settings"), QStringLiteral("slider.horizontal.3")},
        {QStringLiteral("Caches"), QStringLiteral("archivebox.fill")},
        {QStringLiteral("Data"), QStringLiteral("folder.fill")},
        {QStringLiteral("State"), QStringLiteral("clock.fill")},
        {QStringLiteral("Autostart entry"), QStringLiteral("power")},
        {QStringLiteral("User unit"), QStringLiteral("gearshape.2")},
    };
    return symbols.value(kind, QStringLiteral("doc"));
}

} // namespace

// MARK: small pieces

QIcon appIcon(const QString& path) {
    QString id;
    if (path.endsWith(QLatin1String(".desktop"))) {
        id = QFileInfo(path).completeBaseName();
    } else if (const qsizetype at = path.indexOf(QLatin1String("/flatpak/app/")); at >= 0) {
        id = path.mid(at + 13).section(u'/', 0, 0);
    }
    if (!id.isEmpty()) {
        if (const auto entry = DesktopEntries::system().forId(id)) {
            const QIcon icon = DesktopEntries::icon(*entry);
            if (!icon.isNull())
                return icon;
        }
    }
    return genericAppIcon();
}

AppsSpinner::AppsSpinner(int side, QWidget* parent) : QWidget(parent), side_(side) {
    setFixedSize(side, side);
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % 12;
        update();
    });
}

void AppsSpinner::showEvent(QShowEvent*) {
    timer_.start();
}

void AppsSpinner::hideEvent(QHideEvent*) {
    timer_.stop();
}

void AppsSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const double r = side_ / 2.0;
    for (int i = 0; i < 12; ++i) {
        const int age = (step_ - i + 12) % 12;
        p.setPen(QPen(whiteAt(0.85 - age * 0.06), std::max(1.5, side_ / 9.0), Qt::SolidLine, Qt::RoundCap));
        const double a = i * M_PI / 6;
        p.drawLine(QPointF(std::sin(a) * r * 0.45, -std::cos(a) * r * 0.45),
                   QPointF(std::sin(a) * r * 0.9, -std::cos(a) * r * 0.9));
    }
}

AppsPanel::AppsPanel(double radius, QColor fill, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(std::move(fill)) {}

void AppsPanel::setFill(const QColor& fill) {
    fill_ = fill;
    update();
}

void AppsPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = hover_ && hoverFill_.alpha() > 0 ? hoverFill_ : fill_;
    p.setPen(border_.alpha() > 0 ? QPen(border_, 1) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius_, radius_);
}

void AppsPanel::enterEvent(QEnterEvent*) {
    hover_ = true;
    update();
    Q_EMIT hoverChanged(true);
}

void AppsPanel::leaveEvent(QEvent*) {
    hover_ = false;
    update();
    Q_EMIT hoverChanged(false);
}

void AppsPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

// MARK: activity

QString ActivityBlock::cpuText(double seconds) {
    if (seconds < 60)
        return QString::number(std::llround(seconds)) + u's';
    return formatDuration(seconds);
}

ActivityBlock::ActivityBlock(const std::optional<AppActivity::Summary>& summary, const AppsPageHooks& hooks,
                             QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new SectionLabel(QStringLiteral("Last 24 hours"), this));
    if (!summary) {
        auto* empty = textLabel(
            QStringLiteral(
                "Nothing recorded yet. tallyo checks what running apps are doing once a minute, so this "
                "fills in as you use it."),
            {Theme::type::footnote, whiteAt(0.35)}, this);
        empty->setWordWrap(true);
        column->addWidget(empty);
        return;
    }
    auto* figures = new QHBoxLayout;
    figures->setSpacing(10);
    const auto figure = [&](const QString& title, const QString& value, const QString& detail) {
        auto* box = new QVBoxLayout;
        box->setSpacing(0);
        QLabel* t = textLabel(title.toUpper(), {Theme::TextStyle{8.5, QFont::Bold}, whiteAt(0.35)}, this);
        QFont tf = t->font();
        tf.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        t->setFont(tf);
        box->addWidget(t);
        box->addWidget(textLabel(value, {Theme::TextStyle{13, QFont::Bold}, Qt::white}, this));
        if (!detail.isEmpty())
            box->addWidget(textLabel(detail, {Theme::TextStyle{9, QFont::Normal}, whiteAt(0.35)}, this));
        box->addStretch(1);
        figures->addLayout(box, 1);
    };
    figure(QStringLiteral("CPU time"), cpuText(summary->cpu), QStringLiteral("all its processes"));
    figure(QStringLiteral("Peak memory"), bytes(hooks, summary->peakMemory),
           summary->peakAt ? QStringLiteral("at ") + clockText(hooks, *summary->peakAt) : QString());
    figure(QStringLiteral("Busiest"),
           summary->busiestHour ? clockText(hooks, *summary->busiestHour) + QChar(0x2013) +
                                      clockText(hooks, summary->busiestHour->addSecs(3600))
                                : QString(QChar(0x2014)),
           QStringLiteral("hour of the day"));
    figure(QStringLiteral("Disk I/O"), bytes(hooks, summary->read + summary->written),
           bytes(hooks, summary->read) + QStringLiteral(" read"));
    column->addLayout(figures);
    column->addWidget(new HourChart(summary->hourly, this));
    auto* ends = new QHBoxLayout;
    ends->addWidget(
        textLabel(QStringLiteral("24h ago"), {Theme::TextStyle{9, QFont::Normal}, whiteAt(0.3)}, this));
    ends->addStretch(1);
    ends->addWidget(
        textLabel(QStringLiteral("now"), {Theme::TextStyle{9, QFont::Normal}, whiteAt(0.3)}, this));
    column->addLayout(ends);
}

// MARK: detail

QString AppDetail::confirmDetail(const InstalledApp& app, const std::function<QString(qint64)>& formatBytes) {
    const qsizetype n = app.leftovers.size();
    const QString size = formatBytes ? formatBytes(app.footprint()) : QString::number(app.footprint());
    return app.name + QStringLiteral(" will be quit, then the app and ") +
           formatCount(n, QStringLiteral("leftover"), QStringLiteral("leftovers")) + QStringLiteral(" (") +
           size + QStringLiteral(") move to the Trash. You can put them back until it's emptied.");
}

AppDetail::AppDetail(AppsModel& model, const InstalledApp& app, const AppsPageHooks& hooks, QWidget* parent)
    : QWidget(parent), model_(model), app_(app), hooks_(hooks) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto [area, column] = scrollingColumn(this, 12, QMargins(12, 12, 12, 12));
    outer->addWidget(area);
    QWidget* content = area->widget();

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(iconLabel(hooks.iconOf ? hooks.iconOf(app.path) : QIcon(), 36, content));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(textLabel(app.name, {Theme::TextStyle{14, QFont::Bold}, Qt::white}, content));
    QStringList facts;
    if (!app.version.isEmpty())
        facts << QStringLiteral("Version ") + app.version;
    if (app.appStore)
        facts << QStringLiteral("Flathub");
    titles->addWidget(textLabel(facts.join(dot), {Theme::type::footnote, whiteAt(0.4)}, content));
    header->addLayout(titles);
    header->addStretch(1);
    if (app.locked) {
        auto* lock = new QHBoxLayout;
        lock->setSpacing(4);
        lock->addWidget(
            new SymbolView(QStringLiteral("lock.fill"), 10.5, QFont::Medium, whiteAt(0.4), content));
        lock->addWidget(textLabel(QStringLiteral("Part of the system"),
                                  {Theme::type::footnoteMedium, whiteAt(0.4)}, content));
        header->addLayout(lock);
    } else if (model.uninstalling() == app.path) {
        header->addWidget(new AppsSpinner(16, content));
    } else if (hooks.actionButton) {
        uninstall_ = hooks.actionButton(
            QStringLiteral("Uninstall"), QStringLiteral("trash"), Theme::red, true,
            [this] { confirmUninstall(); }, content);
        uninstall_->setEnabled(app.bundleSize.has_value());
        uninstall_->setToolTip(
            app.bundleSize ? QStringLiteral("Uninstall completely: the app and everything it left behind")
                           : QStringLiteral("Measuring…"));
        header->addWidget(uninstall_);
    }
    column->addLayout(header);

    // Footprint.
    auto* footprint = new QVBoxLayout;
    footprint->setSpacing(4);
    auto* title = new QHBoxLayout;
    title->addWidget(new SectionLabel(QStringLiteral("Footprint"), content));
    title->addStretch(1);
    title->addWidget(textLabel(app.bundleSize ? bytes(hooks, app.footprint()) : QStringLiteral("Measuring…"),
                               {Theme::type::smallBold, Theme::blue}, content));
    footprint->addLayout(title);
    const auto row = [&](const QString& symbol, const QString& kind, const QString& path,
                         const std::optional<qint64>& size) {
        auto [panel, line] = rowPanel(6, Qt::transparent, 22, 5, 7, content);
        panel->setHoverFill(whiteAt(0.06));
        panel->setCursor(Qt::PointingHandCursor);
        panel->setToolTip((hooks.abbreviatePath ? hooks.abbreviatePath(path) : path) +
                          QStringLiteral(" · show in file manager"));
        line->addWidget(new SymbolView(symbol, 10, QFont::Normal, withOpacity(Theme::blue, 0.8),
                                       QSize(14, 14), panel));
        line->addWidget(textLabel(kind, {Theme::type::smallMedium, Qt::white}, panel));
        QLabel* name = textLabel(QString(), {Theme::TextStyle{10, QFont::Normal}, whiteAt(0.3)}, panel);
        name->setText(name->fontMetrics().elidedText(QFileInfo(path).fileName(), Qt::ElideMiddle, 220));
        line->addWidget(name, 1);
        line->addWidget(textLabel(size ? bytes(hooks, *size) : QString(QChar(0x2014)),
                                  {Theme::type::footnote, whiteAt(0.55)}, panel));
        const auto reveal = hooks.reveal;
        connect(panel, &AppsPanel::clicked, panel, [reveal, path] {
            if (reveal)
                reveal(path);
        });
        footprint->addWidget(panel);
    };
    row(QStringLiteral("app.fill"), QStringLiteral("App"), app.path, app.bundleSize);
    for (const Leftover& leftover : app.leftovers)
        row(symbolForKind(leftover.kind), leftover.kind, leftover.path, leftover.size);
    if (app.bundleSize && app.leftovers.isEmpty()) {
        QLabel* nothing = textLabel(QStringLiteral("Nothing left behind in your home folder."),
                                    {Theme::type::footnote, whiteAt(0.35)}, content);
        nothing->setContentsMargins(4, 0, 0, 0);
        footprint->addWidget(nothing);
    }
    column->addLayout(footprint);
    column->addWidget(
        new ActivityBlock(model.activity().summary(AppsModel::activityKey(app)), hooks, content));
    column->addStretch(1);
}

void AppDetail::confirmUninstall() {
    if (!hooks_.confirm)
        return;
    const InstalledApp app = app_;
    AppsModel* model = &model_;
    hooks_.confirm(QStringLiteral("Uninstall ") + app.name + u'?', confirmDetail(app, hooks_.formatBytes),
                   QStringLiteral("Uninstall"), Theme::red,
                   [model, app] { model->uninstall(app); });
}

// MARK: installed

InstalledAppsView::InstalledAppsView(AppsModel& model, AppsPageHooks hooks, QWidget* parent)
    : QWidget(parent), model_(model), hooks_(std::move(hooks)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* list = new QWidget(this);
    list->setFixedWidth(236);
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(6);
    auto* searchRow = new AppsPanel(8, whiteAt(0.06), list);
    searchRow->setFixedHeight(26);
    auto* searchLine = new QHBoxLayout(searchRow);
    searchLine->setContentsMargins(9, 0, 9, 0);
    searchLine->setSpacing(6);
    searchLine->addWidget(
        new SymbolView(QStringLiteral("magnifyingglass"), 10.5, QFont::DemiBold, whiteAt(0.4), searchRow));
    search_ = new QLineEdit(searchRow);
    search_->setFrame(false);
    search_->setPlaceholderText(QStringLiteral("Search apps"));
    search_->setFont(Symbols::systemFont(11.5, QFont::Normal));
    search_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette clear = search_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    search_->setPalette(clear);
    search_->setText(model.search());
    searchLine->addWidget(search_, 1);
    spinner_ = new AppsSpinner(12, searchRow);
    searchLine->addWidget(spinner_);
    listColumn->addWidget(searchRow);
    auto [area, rows] = scrollingColumn(list, 1);
    rows_ = rows;
    listColumn->addWidget(area, 1);
    row->addWidget(list);

    card_ = new AppsPanel(16, whiteAt(0.045), this);
    card_->setBorder(whiteAt(0.06));
    cardLayout_ = new QVBoxLayout(card_);
    cardLayout_->setContentsMargins(0, 0, 0, 0);
    row->addWidget(card_, 1);

    connect(search_, &QLineEdit::textChanged, &model_, &AppsModel::setSearch);
    connect(&model_, &AppsModel::searchChanged, this, &InstalledAppsView::rebuildList);
    connect(&model_, &AppsModel::appsChanged, this, [this] {
        rebuildList();
        shownDetail_.clear();
        rebuildDetail();
    });
    connect(&model_, &AppsModel::selectionChanged, this, [this] {
        rebuildList();
        rebuildDetail();
    });
    connect(&model_, &AppsModel::uninstallingChanged, this, [this] {
        shownDetail_.clear();
        rebuildDetail();
    });
    rebuildList();
    rebuildDetail();
}

int InstalledAppsView::rowCount() const {
    return rows_->count() - 1;
}

void InstalledAppsView::rebuildList() {
    spinner_->setVisible(model_.loading());
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget* host = rows_->parentWidget();
    for (const InstalledApp& app : model_.filtered()) {
        auto [panel, line] = rowPanel(
            8, model_.selectedID() == app.path ? whiteAt(0.12) : QColor(Qt::transparent), 34, 7, 8, host);
        if (model_.selectedID() != app.path)
            panel->setHoverFill(whiteAt(0.06));
        line->addWidget(iconLabel(hooks_.iconOf ? hooks_.iconOf(app.path) : QIcon(), 22, panel));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        QLabel* name = textLabel(QString(), {Theme::TextStyle{11.5, QFont::DemiBold}, Qt::white}, panel);
        name->setText(name->fontMetrics().elidedText(app.name, Qt::ElideRight, 130));
        texts->addWidget(name);
        if (app.leftoverBytes() < 1)
            texts->addWidget(textLabel(app.version.isEmpty() ? QStringLiteral(" ") : app.version,
                                       {Theme::TextStyle{9.5, QFont::Normal}, whiteAt(0.35)}, panel));
        else
            texts->addWidget(textLabel(
                u'+' + bytes(hooks_, app.leftoverBytes()) + QStringLiteral(" left behind"),
                {Theme::TextStyle{9.5, QFont::Normal}, withOpacity(Theme::trackedOrange, 0.85)}, panel));
        line->addLayout(texts, 1);
        line->addSpacing(4);
        line->addWidget(textLabel(app.bundleSize ? bytes(hooks_, app.footprint()) : QStringLiteral("…"),
                                  {Theme::type::footnoteMedium, whiteAt(0.55)}, panel));
        const QString path = app.path;
        connect(panel, &AppsPanel::clicked, this, [this, path] { model_.setSelectedID(path); });
        rows_->addWidget(panel);
    }
    rows_->addStretch(1);
}

void InstalledAppsView::rebuildDetail() {
    const std::optional<InstalledApp> app = model_.selected();
    const QString key = app ? app->path + QString::number(app->footprint()) + (app->bundleSize ? u'm' : u'-')
                            : (model_.loading() ? QStringLiteral("#loading") : QStringLiteral("#none"));
    if (detail_ && key == shownDetail_)
        return;
    shownDetail_ = key;
    delete detail_;
    if (app) {
        detail_ = new AppDetail(model_, *app, hooks_, card_);
    } else {
        detail_ = new QWidget(card_);
        auto* column = new QVBoxLayout(detail_);
        column->setSpacing(8);
        column->addStretch(1);
        column->addWidget(new SymbolView(QStringLiteral("square.stack.3d.up"), 24, QFont::Normal,
                                         Theme::blue, detail_),
                          0, Qt::AlignHCenter);
        column->addWidget(textLabel(model_.loading() && model_.apps().isEmpty()
                                        ? QStringLiteral("Finding your apps…")
                                        : QStringLiteral("Pick an app to see its full footprint"),
                                    {Theme::type::bodySemibold, Qt::white}, detail_),
                          0, Qt::AlignHCenter);
        QLabel* line = textLabel(
            QStringLiteral("The app plus every cache, setting, data folder and log it left behind."),
            {Theme::type::footnote, whiteAt(0.4)}, detail_);
        line->setAlignment(Qt::AlignHCenter);
        line->setWordWrap(true);
        column->addWidget(line);
        column->addStretch(1);
    }
    cardLayout_->addWidget(detail_);
}

// MARK: updates

QString AppUpdatesView::summaryText(int count) {
    if (count == 0)
        return QStringLiteral("Everything's up to date");
    return formatCount(count, QStringLiteral("update"), QStringLiteral("updates")) + QStringLiteral(" waiting");
}

AppUpdatesView::AppUpdatesView(AppsModel& model, AppsPageHooks hooks, QWidget* parent)
    : QWidget(parent), model_(model), hooks_(std::move(hooks)) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    connect(&model_, &AppsModel::updatesChanged, this, &AppUpdatesView::rebuild);
    rebuild();
}

void AppUpdatesView::rebuild() {
    QWidget* page = freshPage(layout_, this);
    auto* column = static_cast<QVBoxLayout*>(page->layout());
    if (!model_.updatesChecked()) {
        column->setSpacing(10);
        column->addStretch(1);
        column->addWidget(
            new SymbolView(QStringLiteral("arrow.down.app"), 30, QFont::Light, Theme::blue, page), 0,
            Qt::AlignHCenter);
        // Nothing is known to wait before a check has found it.
        column->addWidget(textLabel(QStringLiteral("Keep your apps up to date"),
                                    {Theme::TextStyle{16, QFont::Bold}, Qt::white}, page),
                          0, Qt::AlignHCenter);
        auto* text = new Paragraph(QStringLiteral("tallyo asks the distribution's packages, Flathub and each "
                                                  "app's own update feed about your apps. Only app names and "
                                                  "versions are sent."),
                                   380, page);
        styledLabel(text, Symbols::systemFont(11.5, QFont::Normal), whiteAt(0.5));
        column->addWidget(text, 0, Qt::AlignHCenter);
        column->addSpacing(4);
        if (hooks_.actionButton) {
            AppsModel* model = &model_;
            QAbstractButton* check = hooks_.actionButton(
                model_.checkingUpdates() ? QStringLiteral("Checking…") : QStringLiteral("Check for updates"),
                QStringLiteral("arrow.clockwise"), Theme::blue, true,
                [model] { model->checkUpdates(); }, page);
            if (hooks_.setBusy)
                hooks_.setBusy(check, model_.checkingUpdates());
            check->setEnabled(!model_.checkingUpdates());
            column->addWidget(check, 0, Qt::AlignHCenter);
        }
        column->addStretch(1);
        return;
    }
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 4, 0);
    header->addWidget(textLabel(summaryText(int(model_.updates().size())),
                                {Theme::TextStyle{12, QFont::Bold}, Qt::white}, page));
    if (model_.checkingUpdates())
        header->addWidget(new AppsSpinner(10, page));
    header->addStretch(1);
    header->addWidget(textLabel(QStringLiteral("Checked ") + clockText(hooks_, *model_.updatesChecked()),
                                {Theme::type::footnote, whiteAt(0.35)}, page));
    column->addLayout(header);
    if (model_.updates().isEmpty()) {
        column->addStretch(1);
        auto* line = new QHBoxLayout;
        line->addStretch(1);
        line->addWidget(
            new SymbolView(QStringLiteral("checkmark.seal.fill"), 12, QFont::Normal, whiteAt(0.5), page));
        line->addWidget(
            textLabel(QStringLiteral("The packages, Flathub and the update feeds have nothing newer"),
                      {Theme::type::body, whiteAt(0.5)}, page));
        line->addStretch(1);
        column->addLayout(line);
        column->addStretch(1);
        return;
    }
    auto [area, rows] = scrollingColumn(page, 4);
    for (const AppUpdate& update : model_.updates()) {
        auto [panel, line] = rowPanel(12, whiteAt(0.045), 44, 10, 10, rows->parentWidget());
        line->addWidget(iconLabel(hooks_.iconOf ? hooks_.iconOf(update.appPath) : QIcon(), 26, panel));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(textLabel(update.name, {Theme::type::bodySemibold, Qt::white}, panel));
        auto* versions = new QHBoxLayout;
        versions->setSpacing(4);
        versions->addWidget(textLabel(update.installed, {Theme::type::footnoteMedium, whiteAt(0.4)}, panel));
        versions->addWidget(
            new SymbolView(QStringLiteral("arrow.right"), 8, QFont::Bold, whiteAt(0.3), panel));
        versions->addWidget(textLabel(update.available, {Theme::type::footnoteMedium, Theme::blue}, panel));
        versions->addStretch(1);
        texts->addLayout(versions);
        line->addLayout(texts, 1);
        const bool feed = std::holds_alternative<AppUpdate::Feed>(update.source);
        const QString source = feed ? QStringLiteral("App's own feed")
                               : std::holds_alternative<AppUpdate::Flatpak>(update.source)
                                   ? QStringLiteral("Flathub")
                                   : QStringLiteral("Packages");
        auto* badge = new AppsPanel(9, whiteAt(0.07), panel);
        badge->setFixedHeight(18);
        auto* badgeLine = new QHBoxLayout(badge);
        badgeLine->setContentsMargins(7, 0, 7, 0);
        badgeLine->addWidget(textLabel(source, {Theme::type::tiny, whiteAt(0.5)}, badge));
        line->addWidget(badge);
        auto* action = new QWidget(panel);
        action->setMinimumWidth(80);
        auto* actionLine = new QHBoxLayout(action);
        actionLine->setContentsMargins(0, 0, 0, 0);
        actionLine->addStretch(1);
        if (model_.upgrading().contains(update.appPath)) {
            actionLine->addWidget(new AppsSpinner(16, action));
        } else {
            // The capsule button of an update row.
            auto* button = new CapsuleButton(feed ? QStringLiteral("Open") : QStringLiteral("Update"),
                                             {.text = Theme::type::smallBold, .ink = Qt::black, .fill = Theme::blue,
                                              .height = 24, .padding = 11, .downDarker = 115,
                                              .scalesWhenDown = false, .roundsToNearest = true},
                                             {}, action);
            button->setToolTip(feed ? QStringLiteral("Opens the app, which offers the update itself")
                                    : QStringLiteral("Updates it here"));
            AppsModel* model = &model_;
            connect(button, &QAbstractButton::clicked, this, [model, update] { model->openUpdate(update); });
            actionLine->addWidget(button);
        }
        line->addWidget(action);
        rows->addWidget(panel);
    }
    rows->addStretch(1);
    column->addWidget(area, 1);
}

// MARK: startup

StartupView::StartupView(AppsModel& model, AppsPageHooks hooks, QWidget* parent)
    : QWidget(parent), model_(model), hooks_(std::move(hooks)) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    connect(&model_, &AppsModel::startupChanged, this, &StartupView::rebuild);
    rebuild();
}

void StartupView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (model_.startup().isEmpty())
        model_.loadStartup();
}

void StartupView::rebuild() {
    QWidget* page = freshPage(layout_, this);
    auto* column = static_cast<QVBoxLayout*>(page->layout());
    column->setSpacing(6);
    if (model_.loadingStartup() && model_.startup().isEmpty()) {
        column->addStretch(1);
        column->addWidget(new AppsSpinner(18, page), 0, Qt::AlignCenter);
        column->addStretch(1);
        return;
    }
    auto [area, rows] = scrollingColumn(page, 4);
    QWidget* host = rows->parentWidget();
    using Kind = StartupItem::Kind;
    const struct {
        QList<Kind> kinds;
        const char* title;
        const char* subtitle;
        bool loginItems;
    } sections[] = {
        {{Kind::loginItem}, "Open at login", "Apps that open when you log in", true},
        {{Kind::agent, Kind::globalAgent}, "Background agents", "Services that run in your session", false},
        {{Kind::daemon},
         "System daemons",
         "Run for every user \u00B7 change these in Terminal with an admin",
         false},
    };
    for (const auto& section : sections) {
        QList<StartupItem> items;
        for (const StartupItem& item : model_.startup())
            if (section.kinds.contains(item.kind))
                items.append(item);
        auto* header = new QHBoxLayout;
        header->setContentsMargins(4, 4, 4, 0);
        header->setSpacing(8);
        header->addWidget(
            textLabel(QString::fromUtf8(section.title), {Theme::TextStyle{12, QFont::Bold}, Qt::white}, host),
            0, Qt::AlignBaseline);
        header->addWidget(textLabel(QString::fromUtf8(section.subtitle),
                                    {Theme::TextStyle{10, QFont::Normal}, whiteAt(0.35)}, host),
                          0, Qt::AlignBaseline);
        header->addStretch(1);
        const auto on =
            std::count_if(items.begin(), items.end(), [](const StartupItem& i) { return i.enabled; });
        header->addWidget(textLabel(QString::number(on) + QStringLiteral(" on"),
                                    {Theme::type::footnote, whiteAt(0.4)}, host),
                          0, Qt::AlignBaseline);
        rows->addLayout(header);
        if (items.isEmpty()) {
            QLabel* none = textLabel(section.loginItems && model_.startupError() ? *model_.startupError()
                                                                                 : QStringLiteral("None"),
                                     {Theme::type::footnote, whiteAt(0.35)}, host);
            none->setContentsMargins(4, 0, 4, 0);
            rows->addWidget(none);
            continue;
        }
        for (const StartupItem& item : items) {
            auto [panel, line] = rowPanel(10, whiteAt(0.04), 36, 9, 9, host);
            panel->setHoverFill(whiteAt(0.07));
            const QIcon icon = item.appPath && hooks_.iconOf ? hooks_.iconOf(*item.appPath) : QIcon();
            if (!icon.isNull())
                line->addWidget(iconLabel(icon, 20, panel));
            else
                line->addWidget(new SymbolView(item.kind == Kind::loginItem ? QStringLiteral("doc")
                                                                            : QStringLiteral("gearshape.2"),
                                               11, QFont::Normal, whiteAt(0.5), QSize(20, 20), panel));
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            auto* nameLine = new QHBoxLayout;
            nameLine->setSpacing(5);
            nameLine->addWidget(
                textLabel(item.name, {Theme::TextStyle{11.5, QFont::DemiBold}, Qt::white}, panel));
            if (item.kind == Kind::globalAgent) {
                auto* badge = new AppsPanel(7, whiteAt(0.07), panel);
                badge->setFixedHeight(14);
                auto* b = new QHBoxLayout(badge);
                b->setContentsMargins(5, 0, 5, 0);
                b->addWidget(textLabel(QStringLiteral("All users"),
                                       {Theme::TextStyle{8.5, QFont::Bold}, whiteAt(0.45)}, badge));
                nameLine->addWidget(badge);
            }
            nameLine->addStretch(1);
            texts->addLayout(nameLine);
            const QString detail = item.kind == Kind::loginItem && hooks_.abbreviatePath
                                       ? hooks_.abbreviatePath(item.path)
                                   : item.kind == Kind::loginItem ? item.path
                                                                  : item.label;
            QLabel* detailLabel =
                textLabel(QString(), {Theme::TextStyle{9.5, QFont::Normal}, whiteAt(0.35)}, panel);
            detailLabel->setText(detailLabel->fontMetrics().elidedText(detail, Qt::ElideMiddle, 320));
            texts->addWidget(detailLabel);
            line->addLayout(texts, 1);
            line->addSpacing(6);
            auto* reveal = new IconButton(
                QStringLiteral("magnifyingglass"), false, Qt::white, 9.5,
                QStringLiteral("Show in file manager"), 20,
                [hooks = hooks_, path = item.path] {
                    if (hooks.reveal)
                        hooks.reveal(path);
                },
                panel);
            reveal->setVisible(false);
            connect(panel, &AppsPanel::hoverChanged, reveal, &QWidget::setVisible);
            line->addWidget(reveal);
            if (item.kind == Kind::daemon) {
                auto* lock = new SymbolView(QStringLiteral("lock.fill"), 10, QFont::Normal, whiteAt(0.3),
                                            QSize(26, 20), panel);
                lock->setToolTip(QStringLiteral("Needs an administrator to change"));
                line->addWidget(lock);
            } else {
                auto* toggle = new ToggleSwitch(panel);
                toggle->setTint(Theme::blue);
                toggle->setCheckable(true);
                toggle->setChecked(item.enabled);
                AppsModel* model = &model_;
                connect(toggle, &QAbstractButton::toggled, this,
                        [model, item](bool on) { model->setStartup(item, on); });
                line->addWidget(toggle);
            }
            rows->addWidget(panel);
        }
    }
    rows->addStretch(1);
    column->addWidget(area, 1);
    auto* footer = new QHBoxLayout;
    QLabel* note = textLabel(
        QStringLiteral("Switching an agent off stops it now and keeps it off after a restart. Switch it "
                       "back on any time."),
        {Theme::TextStyle{10, QFont::Normal}, whiteAt(0.35)}, page);
    note->setWordWrap(true);
    footer->addWidget(note, 1);
    if (hooks_.openLoginSettings) {
        auto* link = new QPushButton(QStringLiteral("Startup settings"), page);
        link->setFlat(true);
        link->setFont(Symbols::systemFont(10.5, QFont::DemiBold));
        QPalette accent = link->palette();
        accent.setColor(QPalette::ButtonText, Theme::blue);
        link->setPalette(accent);
        link->setToolTip(QStringLiteral("Apps that register with the desktop directly are switched there"));
        connect(link, &QPushButton::clicked, this, [open = hooks_.openLoginSettings] { open(); });
        footer->addWidget(link);
    }
    column->addLayout(footer);
}

// MARK: the page and its top bar

AppsView::AppsView(AppsModel& model, AppsPageHooks hooks, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    pages_->addWidget(new InstalledAppsView(model, hooks, pages_));
    pages_->addWidget(new AppUpdatesView(model, hooks, pages_));
    pages_->addWidget(new StartupView(model, hooks, pages_));
    column->addWidget(pages_);
    pages_->setCurrentIndex(int(model.section()));
    connect(&model, &AppsModel::sectionChanged, this,
            [this] { pages_->setCurrentIndex(int(model_.section())); });
}

QWidget* AppsView::currentPage() const {
    return pages_->currentWidget();
}

void AppsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_.loadIfNeeded();
}

AppsTopBarAccessory::AppsTopBarAccessory(AppsModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    const std::pair<AppsModel::Section, const char*> sections[] = {
        {AppsModel::Section::installed, "Installed"},
        {AppsModel::Section::updates, "Updates"},
        {AppsModel::Section::startup, "Startup"}};
    for (const auto& [section, title] : sections) {
        auto* pill = new SectionPill(QString::fromLatin1(title), this);
        const AppsModel::Section s = section;
        connect(pill, &QAbstractButton::clicked, this, [this, s] { switchTo(s); });
        pills_.append(pill);
        row->addWidget(pill);
    }
    row->addWidget(new IconButton(
        QStringLiteral("arrow.clockwise"), false, Qt::white, 11.5, QStringLiteral("Refresh"), 26,
        [this] { refresh(); }, this));
    connect(&model_, &AppsModel::sectionChanged, this, &AppsTopBarAccessory::rebuild);
    connect(&model_, &AppsModel::updatesChanged, this, &AppsTopBarAccessory::rebuild);
    rebuild();
}

std::optional<int> AppsTopBarAccessory::badgeCount(AppsModel::Section section) const {
    if (section != AppsModel::Section::updates || !model_.updatesChecked() || model_.updates().isEmpty())
        return std::nullopt;
    return int(model_.updates().size());
}

void AppsTopBarAccessory::rebuild() {
    for (int i = 0; i < pills_.size(); ++i) {
        auto* pill = static_cast<SectionPill*>(pills_[i]);
        pill->setCurrent(int(model_.section()) == i);
        pill->setBadge(badgeCount(AppsModel::Section(i)));
    }
}

void AppsTopBarAccessory::switchTo(AppsModel::Section section) {
    model_.setSection(section);
    if (section == AppsModel::Section::startup && model_.startup().isEmpty())
        model_.loadStartup();
}

void AppsTopBarAccessory::refresh() {
    switch (model_.section()) {
    case AppsModel::Section::installed:
        model_.reload();
        break;
    case AppsModel::Section::updates:
        model_.checkUpdates();
        break;
    case AppsModel::Section::startup:
        model_.loadStartup();
        break;
    }
}
