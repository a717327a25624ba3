/*
 * Builds the page of one application: a header with the uninstall control, a list of what it
 * occupies on disk, and its recorded activity with an hourly chart. The constructors read the
 * application, the model and the summary once and lay out labels from them. Icons, formatting,
 * dialogs and the file manager come in through hooks, and those called directly here are tested
 * first because they may be unset. Uninstalling goes from the button through confirmUninstall() to
 * the dialog hook, and only the dialog's callback reaches the model.
 */
#include "apps/AppsPages.h"

#include "apps/AppsPieces.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace appsPieces;

namespace {

// The hourly bars of the activity block.
class HourChart : public QWidget {
public:
    HourChart(QList<double> hourly, QWidget* parent) : QWidget(parent), hourly_(std::move(hourly)) {
        setFixedHeight(34);
        // Without tracking, move events arrive only while a button is held, and the tooltips would
        // not follow the pointer.
        setMouseTracking(true);
    }

protected:
    double scale() const {
        double m = 0;
        for (double v : hourly_)
            m = std::max(m, v);
        // The lower limit keeps bar() from dividing by zero when every hour is 0.
        return m > 0.001 ? m : 0.001;
    }
    QRectF bar(int i) const {
        const double gap = 2;
        // The gaps are taken off before the width is shared out: 24 bars in 286 pixels leave 286 -
        // 46 = 240, so each is 10 wide and bar 3 starts at 36.
        const double w = (width() - gap * (hourly_.size() - 1)) / std::max<qsizetype>(1, hourly_.size());
        // The 34 matches the fixed height of the widget, so the largest hour fills it and one half
        // as large gets 17 pixels. Idle hours still show as a stub 2 pixels high.
        const double h = std::max(2.0, hourly_[i] * 34 / scale());
        return QRectF(i * (w + gap), height() - h, w, h);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const double s = scale();
        for (int i = 0; i < hourly_.size(); ++i) {
            // The exact comparison works because scale() returns one of the list's own values.
            // Equal maxima are all highlighted; in a chart of zeros none is, since the scale is
            // then 0.001.
            p.setBrush(hourly_[i] == s ? Theme::blue : withOpacity(Theme::blue, 0.35));
            p.drawRoundedRect(bar(i), 2, 2);
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        for (int i = 0; i < hourly_.size(); ++i) {
            const QRectF b = bar(i);
            // Only the horizontal position counts, so the space above a short bar shows its value
            // too. In the gap between two bars the previous tooltip stays.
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
    // Looked up by the exact text of the leftover's kind, which is also the label shown in its
    // row. A kind that is renamed or new falls back to "doc" until it is entered here.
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

// MARK: activity

QString ActivityBlock::cpuText(double seconds) {
    // Below a minute the value is rounded to whole seconds: 42.4 gives "42s" and 0.3 gives "0s".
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
    // No summary means no slot is stored for this application, so the text replaces both figures
    // and chart. An application that was sampled but idle does have a summary and gets the chart
    // with stubs.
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
    // Adds one column to `figures`. The equal stretch factor gives all columns the same share of
    // the width, and the stretch at the bottom keeps the texts at the top when a column has no
    // detail line.
    const auto figure = [&](const QString& title, const QString& value, const QString& detail) {
        auto* box = new QVBoxLayout;
        box->setSpacing(0);
        QLabel* t = textLabel(title.toUpper(), {Theme::TextStyle{8.5, QFont::Bold}, whiteAt(0.35)}, this);
        QFont tf = t->font();
        tf.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        t->setFont(tf);
        box->addWidget(t);
        box->addWidget(textLabel(value, {Theme::TextStyle{13, QFont::Bold, Theme::Design::rounded}, Qt::white}, this));
        if (!detail.isEmpty())
            box->addWidget(textLabel(detail, {Theme::TextStyle{9, QFont::Normal}, whiteAt(0.35)}, this));
        box->addStretch(1);
        figures->addLayout(box, 1);
    };
    figure(QStringLiteral("CPU time"), cpuText(summary->cpu), QStringLiteral("all its processes"));
    // peakAt is missing when no memory was recorded; the empty detail then drops the third line.
    figure(QStringLiteral("Peak memory"), bytes(hooks, summary->peakMemory),
           summary->peakAt ? QStringLiteral("at ") + clockText(hooks, *summary->peakAt) : QString());
    // Only the start of the hour is stored, so its end is worked out as 3600 seconds later. With
    // no processor time at all a dash stands in for the range.
    figure(QStringLiteral("Busiest"),
           summary->busiestHour ? clockText(hooks, *summary->busiestHour) + QChar(0x2013) +
                                      clockText(hooks, summary->busiestHour->addSecs(3600))
                                : QString(QChar(0x2014)),
           QStringLiteral("hour of the day"));
    // The large figure is reads and writes together, and the line below it gives the part that was
    // read.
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
    // Without a formatter the plain number of bytes goes into the sentence.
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
    // Both facts are optional; with neither the line under the name stays empty.
    QStringList facts;
    if (!app.version.isEmpty())
        facts << QStringLiteral("Version ") + app.version;
    if (app.appStore)
        facts << QStringLiteral("Flathub");
    titles->addWidget(textLabel(facts.join(dot), {Theme::type::footnote, whiteAt(0.4)}, content));
    header->addLayout(titles);
    header->addStretch(1);
    // The order decides: a locked application never gets the button, and one being uninstalled
    // shows the spinner instead, so it can't be started a second time from here.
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
        // The button waits for the measured size, because the question it leads to states how much
        // will be moved.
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
                               {Theme::TextStyle{11, QFont::Bold, Theme::Design::rounded}, Theme::blue}, content));
    footprint->addLayout(title);
    // Adds one clickable line to the footprint list. A size that is not known yet shows as a dash.
    const auto row = [&](const QString& symbol, const QString& kind, const QString& path,
                         const std::optional<qint64>& size) {
        auto [panel, line] = rowPanel(6, Qt::transparent, 22, 5, 7, content);
        panel->setHoverFill(whiteAt(0.06));
        panel->setCursor(Qt::PointingHandCursor);
        panel->setToolTip((hooks.abbreviatePath ? hooks.abbreviatePath(path) : path) +
                          QStringLiteral(" · show in file manager"));
        line->addWidget(
            new SymbolView(symbol, 10, QFont::Normal, withOpacity(Theme::blue, 0.8), QSize(14, 14), panel));
        line->addWidget(textLabel(kind, {Theme::type::smallMedium, Qt::white}, panel));
        QLabel* name = textLabel(QString(), {Theme::TextStyle{10, QFont::Normal}, whiteAt(0.3)}, panel);
        // The label is created empty so that its own font measures the text. Long names lose their
        // middle beyond 220 pixels, which keeps the start and the extension readable; the tooltip
        // holds the path.
        name->setText(name->fontMetrics().elidedText(QFileInfo(path).fileName(), Qt::ElideMiddle, 220));
        line->addWidget(name, 1);
        line->addWidget(textLabel(size ? bytes(hooks, *size) : QString(QChar(0x2014)),
                                  {Theme::type::footnote, whiteAt(0.55)}, panel));
        // Copied into the click handler, which runs long after this constructor and its `hooks`
        // parameter are gone.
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
    // Shown only once the size is known, so an application still being measured isn't declared
    // free of leftovers.
    if (app.bundleSize && app.leftovers.isEmpty()) {
        QLabel* nothing = textLabel(QStringLiteral("Nothing left behind in your home folder."),
                                    {Theme::type::footnote, whiteAt(0.35)}, content);
        nothing->setContentsMargins(4, 0, 0, 0);
        footprint->addWidget(nothing);
    }
    column->addLayout(footprint);
    // The key has to equal the one keyFor returned when the samples were taken; otherwise the
    // block finds no slots and shows its empty text.
    column->addWidget(
        new ActivityBlock(model.activity().summary(AppsModel::activityKey(app)), hooks, content));
    column->addStretch(1);
}

void AppDetail::confirmUninstall() {
    // Without a dialog hook nothing happens: there is no way from here to an uninstall that wasn't
    // confirmed.
    if (!hooks_.confirm)
        return;
    // The callback gets its own copy of the application and a pointer to the model, not `this`, so
    // the page may be gone by the time the user answers. The model has to outlive the dialog.
    const InstalledApp app = app_;
    AppsModel* model = &model_;
    hooks_.confirm(QStringLiteral("Uninstall ") + app.name + u'?', confirmDetail(app, hooks_.formatBytes),
                   QStringLiteral("Uninstall"), Theme::red, [model, app] { model->uninstall(app); });
}
