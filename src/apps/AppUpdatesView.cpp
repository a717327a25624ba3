/*
 * Shows the updates the model knows of, and builds the whole page anew whenever the model emits
 * updatesChanged. rebuild() reads the model's state and picks one body: an invitation to check, a
 * note that a source was not checked, a note that nothing is newer, or a scrolling list of
 * updates. Nothing on the page is edited in place: the buttons call into the model, and the page
 * follows at its next signal. The hooks supply icons and the check button, and the page still
 * builds when those are absent.
 */
#include "apps/AppsPages.h"

#include "apps/AppsPieces.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace appsPieces;

namespace {

// A version as the package database, PackageKit or a feed wrote it: one
// line, elided, so a long one cannot run past the row.
QLabel* versionLabel(const QString& raw, const QColor& ink, QWidget* parent) {
    QLabel* label = textLabel({}, {Theme::type::footnoteMedium, ink}, parent);
    setPlainLine(label, raw, AppUpdatesView::versionWidth);
    return label;
}


// A centred paragraph that wraps at `maxWidth` and is always as tall as its
// lines at the width it is given, so no line is ever cut off.
class Paragraph final : public QLabel {
public:
    Paragraph(const QString& text, int maxWidth, QWidget* parent)
        : QLabel(text, parent), maxWidth_(maxWidth) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::AlignHCenter);
        setMaximumWidth(maxWidth);
        // The vertical Minimum policy makes the hinted height a floor, and the height-for-width
        // flag makes the layout ask heightForWidth() for the width it hands out. Without the flag,
        // the height would not follow the wrapping.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QSize sizeHint() const override {
        // One line when it fits, else the whole width allowed.
        const int natural = fontMetrics().horizontalAdvance(text()) + 2 * margin() + 2;
        // With maxWidth_ 380, a text 200 pixels wide and no margin asks for 202 and stays on one
        // line, while one of 900 pixels asks for 380 and gets the height of its wrapped lines.
        const int w = std::min(maxWidth_, natural);
        return {w, heightForWidth(w)};
    }
    // Measured here at each width: the label's own answer can stay at the
    // height of the first, narrow width it was laid out at.
    int heightForWidth(int w) const override {
        const QMargins m = contentsMargins();
        // Kept at 1 or more, so a width smaller than the margins still gives a usable rectangle to
        // measure in.
        const int inner = std::max(1, w - 2 * margin() - m.left() - m.right());
        // The rectangle is over a million pixels tall, so only its width decides where lines break
        // and how high the result is.
        const QRect lines = fontMetrics().boundingRect(QRect(0, 0, inner, 1 << 20),
                                                       int(alignment()) | Qt::TextWordWrap, text());
        return lines.height() + 2 * margin() + m.top() + m.bottom();
    }
    QSize minimumSizeHint() const override {
        // The height is measured at the present width, held between 120 and maxWidth_: with a
        // limit of 380, a width of 60 is measured as 120 and one of 900 as 380. The width reported
        // is the small one, so the page can still shrink.
        const int w = std::min(maxWidth_, std::max(width(), 120));
        return {std::min(maxWidth_, 120), heightForWidth(w)};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // Narrower than asked for: more lines, so the layout must give more height.
        const int needed = heightForWidth(width());
        // Setting the minimum height asks for a new layout, which can resize the label again.
        // Doing it only when the value differs ends that cycle. The minimum also falls again when
        // a wider label needs fewer lines.
        if (needed > 0 && needed != minimumHeight())
            setMinimumHeight(needed);
    }

private:
    int maxWidth_;
};

} // namespace

// MARK: updates

QString AppUpdatesView::problemText(const QString& problem) {
    return QStringLiteral("Couldn't check for updates \u00B7 ") + problem;
}

QString AppUpdatesView::versionText(const QString& raw) {
    return plainLine(raw);
}

// The count wins over the problem: with updates found the headline counts them, and rebuild() puts
// the problem on a line of its own. Only with a count of 0 does the problem become the headline.
QString AppUpdatesView::summaryText(int count, const std::optional<QString>& problem) {
    if (count == 0 && problem)
        return problemText(*problem);
    if (count == 0)
        return QStringLiteral("Everything's up to date");
    return formatCount(count, QStringLiteral("update"), QStringLiteral("updates")) +
           QStringLiteral(" waiting");
}

// The model is held by reference and has to outlive the view. The signal tells only of later
// changes, so the first page is built by the direct call.
AppUpdatesView::AppUpdatesView(AppsModel& model, AppsPageHooks hooks, QWidget* parent)
    : QWidget(parent), model_(model), hooks_(std::move(hooks)) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    connect(&model_, &AppsModel::updatesChanged, this, &AppUpdatesView::rebuild);
    rebuild();
}

void AppUpdatesView::rebuild() {
    QWidget* page = freshPage(layout_, this);
    // The cast checks nothing at run time: it relies on freshPage() giving its page a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(page->layout());
    // Leaving early here is also what allows the header further down to dereference
    // updatesChecked().
    if (!model_.updatesChecked()) {
        column->setSpacing(10);
        // Together with the stretch at the end of this branch, this centres the block vertically.
        column->addStretch(1);
        auto* symbol = new SymbolView(QStringLiteral("arrow.down.app"), 30, QFont::Light, Theme::blue, page);
        symbol->setObjectName(QStringLiteral("updatesSymbol"));
        // It pulses while a check runs.
        symbol->setPulsing(model_.checkingUpdates());
        column->addWidget(symbol, 0, Qt::AlignHCenter);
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
        // Without this hook the invitation appears with no button.
        if (hooks_.actionButton) {
            AppsModel* model = &model_;
            QAbstractButton* check = hooks_.actionButton(
                model_.checkingUpdates() ? QStringLiteral("Checking…") : QStringLiteral("Check for updates"),
                QStringLiteral("arrow.clockwise"), Theme::blue, true, [model] { model->checkUpdates(); },
                page);
            if (hooks_.setBusy)
                hooks_.setBusy(check, model_.checkingUpdates());
            // Set here whether or not the busy hook exists, so a second click cannot ask for
            // another check while one runs.
            check->setEnabled(!model_.checkingUpdates());
            column->addWidget(check, 0, Qt::AlignHCenter);
        }
        column->addStretch(1);
        return;
    }
    column->setSpacing(6);
    const std::optional<QString> problem = model_.updatesProblem();
    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 4, 0);
    header->addWidget(textLabel(summaryText(int(model_.updates().size()), problem),
                                {Theme::TextStyle{12, QFont::Bold}, Qt::white}, page));
    // During a repeated check the earlier results stay on the page, and this spinner is the only
    // sign of it.
    if (model_.checkingUpdates())
        header->addWidget(new AppsSpinner(10, page));
    header->addStretch(1);
    header->addWidget(textLabel(QStringLiteral("Checked ") + clockText(hooks_, *model_.updatesChecked()),
                                {Theme::type::footnote, whiteAt(0.35)}, page));
    column->addLayout(header);
    // With no updates the headline already carries the problem, so this line would say it twice.
    if (problem && !model_.updates().isEmpty()) {
        // What was found shows; the source that did not answer is said too.
        column->addWidget(textLabel(problemText(*problem), {Theme::type::footnote, Theme::orange}, page));
    }
    // This has to come before the plain empty case, or a check that failed would read as one that
    // found nothing newer.
    if (model_.updates().isEmpty() && problem) {
        column->addStretch(1);
        auto* line = new QHBoxLayout;
        line->addStretch(1);
        line->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12, QFont::Normal,
                                       Theme::orange, page));
        line->addWidget(
            textLabel(QStringLiteral("The distribution's apps weren't checked \u00B7 try again later"),
                      {Theme::type::body, whiteAt(0.5)}, page));
        line->addStretch(1);
        column->addLayout(line);
        column->addStretch(1);
        return;
    }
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
    // The rows live in the widget inside the scroll area, so the panels take rows->parentWidget()
    // as their parent and not the page.
    auto [area, rows] = scrollingColumn(page, 4);
    for (const AppUpdate& update : model_.updates()) {
        auto [panel, line] = rowPanel(12, whiteAt(0.045), 44, 10, 10, rows->parentWidget());
        line->addWidget(iconLabel(hooks_.iconOf ? hooks_.iconOf(update.appPath) : QIcon(), 26, panel));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(textLabel(update.name, {Theme::type::bodySemibold, Qt::white}, panel));
        auto* versions = new QHBoxLayout;
        versions->setSpacing(4);
        versions->addWidget(versionLabel(update.installed, whiteAt(0.4), panel));
        versions->addWidget(
            new SymbolView(QStringLiteral("arrow.right"), 8, QFont::Bold, whiteAt(0.3), panel));
        versions->addWidget(versionLabel(update.available, Theme::blue, panel));
        versions->addStretch(1);
        texts->addLayout(versions);
        // The stretch of 1 gives the texts the spare width and pushes the badge and the action to
        // the right edge.
        line->addLayout(texts, 1);
        // The feed case is kept in a flag because it also decides the button's label and tooltip.
        // A source that is neither Feed nor Flatpak is labelled "Packages", so another alternative
        // in the variant would fall there too unless it gets its own test.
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
        // A shared minimum width keeps the badge from shifting when the button gives way to the
        // narrower spinner.
        action->setMinimumWidth(80);
        auto* actionLine = new QHBoxLayout(action);
        actionLine->setContentsMargins(0, 0, 0, 0);
        actionLine->addStretch(1);
        // Looked up by app path, so one app's upgrade leaves the buttons of the others usable.
        if (model_.upgrading().contains(update.appPath)) {
            actionLine->addWidget(new AppsSpinner(16, action));
        } else {
            // The capsule button of an update row.
            auto* button = new CapsuleButton(feed ? QStringLiteral("Open") : QStringLiteral("Update"),
                                             {.text = Theme::type::smallBold,
                                              .ink = Qt::black,
                                              .fill = Theme::blue,
                                              .height = 24,
                                              .padding = 11,
                                              .downDarker = 115,
                                              .scalesWhenDown = false,
                                              .roundsToNearest = true},
                                             {}, action);
            button->setToolTip(feed ? QStringLiteral("Opens the app, which offers the update itself")
                                    : QStringLiteral("Updates it here"));
            AppsModel* model = &model_;
            // The update is copied into the handler, since the loop's reference does not last
            // until the click.
            connect(button, &QAbstractButton::clicked, this, [model, update] { model->openUpdate(update); });
            actionLine->addWidget(button);
        }
        line->addWidget(action);
        rows->addWidget(panel);
    }
    // Takes up the height left over, so a short list stays at the top.
    rows->addStretch(1);
    column->addWidget(area, 1);
}
