/*
 * Draws the app manager's page and its top bar, two widgets that meet only through the shared
 * AppsModel. A click on a pill sets the model's section; the model's sectionChanged signal then
 * moves the page stack and restyles the pills. Sections travel as plain indices, so the order of
 * the stacked pages, of the pills and of AppsModel::Section must stay the same. The page asks the
 * model to load when it is shown, and the bar's refresh button reloads just the section on view.
 */
#include "apps/AppsPages.h"

#include "apps/AppsPieces.h"
#include "ui/Controls.h"
#include "ui/LiteralText.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace appsPieces;

namespace {

// A section pill of the top bar, with an optional count badge.
class SectionPill : public QAbstractButton {
public:
    SectionPill(const QString& title, QWidget* parent) : QAbstractButton(parent) {
        setLiteralText(*this, title);
        setCursor(Qt::PointingHandCursor);
    }
    void setCurrent(bool current) {
        current_ = current;
        update();
    }
    // The badge changes the size hint as well as the look, so the layout is told before the
    // repaint; without that the pill would keep its old width.
    void setBadge(std::optional<int> badge) {
        badge_ = badge;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        const QFontMetrics title(Symbols::systemFont(11, QFont::DemiBold));
        // Eight pixels on either side of the title; a badge adds a gap of 4 and its own width. A
        // title 50 wide with a digit 6 wide gives 16 + 50 + 4 + 16 = 86. paintEvent places things
        // by the same figures and fonts, so change both together.
        int width = 16 + title.horizontalAdvance(text());
        if (badge_)
            width += 4 + badgeWidth();
        return {width, 22};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Reads the badge without a check: callers must first see that there is one.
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

} // namespace

// MARK: the page and its top bar

AppsView::AppsView(AppsModel& model, AppsPageHooks hooks, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    // Added in the order of AppsModel::Section, since the section's number is used as the page
    // index.
    pages_->addWidget(new InstalledAppsView(model, hooks, pages_));
    pages_->addWidget(new AppUpdatesView(model, hooks, pages_));
    pages_->addWidget(new StartupView(model, hooks, pages_));
    column->addWidget(pages_);
    pages_->setCurrentIndex(int(model.section()));
    connect(&model, &AppsModel::sectionChanged, this, &AppsView::showSection);
}

// The section shown gives way to the new one by the blur-replace from
// below, on springSnappy; out of sight it just changes.
void AppsView::showSection() {
    const int index = int(model_.section());
    if (index == pages_->currentIndex())
        return;
    const bool animate = isVisible();
    // The leaving page has to be taken before the index changes, because currentPage is the new
    // one afterwards.
    if (animate)
        transitions::leave(pages_->currentWidget(), motion::blurReplaceDownUp(false));
    pages_->setCurrentIndex(index);
    if (animate) {
        motion::settleLayouts(this);
        transitions::arrive(pages_->currentWidget(), motion::blurReplaceDownUp(true));
    }
}

QWidget* AppsView::currentPage() const {
    return pages_->currentWidget();
}

// Asked on every show; whether anything needs loading is left to the model.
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
        // A copy for the lambda, which runs long after the loop and its local array are gone.
        const AppsModel::Section s = section;
        connect(pill, &QAbstractButton::clicked, this, [this, s] { switchTo(s); });
        pills_.append(pill);
        row->addWidget(pill);
    }
    row->addWidget(new IconButton(
        QStringLiteral("arrow.clockwise"), false, Qt::white, 11.5, QStringLiteral("Refresh"), 26,
        [this] { refresh(); }, this));
    connect(&model_, &AppsModel::sectionChanged, this, &AppsTopBarAccessory::rebuild);
    // The Updates badge depends on the list of updates, so the pills follow that signal too.
    connect(&model_, &AppsModel::updatesChanged, this, &AppsTopBarAccessory::rebuild);
    rebuild();
}

// Only Updates has a badge, and only once a check has finished with something found, so a "0" is
// never shown.
std::optional<int> AppsTopBarAccessory::badgeCount(AppsModel::Section section) const {
    if (section != AppsModel::Section::updates || !model_.updatesChecked() || model_.updates().isEmpty())
        return std::nullopt;
    return int(model_.updates().size());
}

void AppsTopBarAccessory::rebuild() {
    for (int i = 0; i < pills_.size(); ++i) {
        // The cast holds because the constructor puts nothing but SectionPill objects into pills_.
        auto* pill = static_cast<SectionPill*>(pills_[i]);
        pill->setCurrent(int(model_.section()) == i);
        pill->setBadge(badgeCount(AppsModel::Section(i)));
    }
}

void AppsTopBarAccessory::switchTo(AppsModel::Section section) {
    model_.setSection(section);
    // An empty list stands for "not loaded yet", so a list that came back empty is asked for again
    // at the next switch.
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
