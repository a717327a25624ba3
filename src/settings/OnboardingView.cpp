/*
 * Runs the first-start wizard: a card of pages with step dots, Back and a main button, in a
 * frameless window that fades out at the end. Page, dots and buttons are derived from `step_`;
 * advance and back change it, and showPage discards the old page and builds the next. The typed
 * name lives in `name_`, so it outlasts the page it is typed on. On the last page, advance marks
 * the settings as onboarded and calls `finish_`, through which OnboardingController dismisses the
 * window and runs its caller's callback.
 */
#include "settings/OnboardingView.h"

#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/PermissionCenter.h"
#include "settings/PermissionViews.h"
#include "settings/SettingsRows.h"
#include "ui/Controls.h"
#include "ui/DrawnShape.h"
#include "ui/Shadow.h"
#include "ui/Spring.h"
#include "ui/SymbolMotion.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Transition.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr double cardRadius = 32;
constexpr double cardPadding = 30;
// How high page 1's symbol hops, in points.
constexpr double pitchBounceHeight = 8;

// A page's text, centred or from the left, at the top of its box.
QLabel* pageText(const QString& content, const Theme::TextStyle& style, double opacity, bool centred,
                 bool wraps = true) {
    QLabel* l = textLabel(content, {style, whiteAt(opacity), wraps,
                                    (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop});
    // A wrapped, centred text takes the page's width, so its lines break
    // there and not at the label's own guess.
    if (wraps && centred)
        l->setFixedWidth(OnboardingView::cardSide - 2 * int(cardPadding));
    return l;
}

// A title does not wrap, so it has to fit the card's inner width at size 24.
QLabel* pageTitle(const QString& content) {
    return pageText(content, {24, QFont::Bold, Theme::Design::rounded}, 1.0, true, false);
}

QLabel* pageBody(const QString& content, bool centred) {
    return pageText(content, {13.5, QFont::Normal}, 0.6, centred);
}

// The label has no window yet whose pixel ratio it could use, so the pixmap is made with the
// application's, which is the highest of all screens.
QLabel* symbolImage(const QString& name, double size, double opacity, int height) {
    auto* l = new QLabel;
    l->setPixmap(Symbols::pixmap(name, size, QFont::Light, whiteAt(opacity), qApp->devicePixelRatio()));
    l->setAlignment(Qt::AlignCenter);
    l->setFixedHeight(height);
    return l;
}

// The untinted glass of the tiles, rows and the name field.
void paintGlass(QPainter& p, const QRectF& r, double radius) {
    paintRoundedPanel(p, r, radius, whiteAt(0.07), whiteAt(0.08));
}

class FeatureTile : public QWidget {
public:
    FeatureTile(const QString& symbol, const QString& caption) : symbol_(symbol), caption_(caption) {
        setFixedSize(100, 64);
        // The caption is painted and not a label, so assistive tools learn it only from this name.
        setAccessibleName(caption);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintGlass(p, QRectF(rect()), 16);
        const QFont font = Symbols::systemFont(11, QFont::Medium);
        const double captionHeight = QFontMetricsF(font).height();
        // Centres symbol, gap and caption as one block. With a caption 13 high, the block is 17 +
        // 6 + 13 = 36, so it starts at (64 - 36) / 2 = 14 and the caption at 14 + 23 = 37.
        const double top = (height() - (17 + 6 + captionHeight)) / 2;
        Symbols::draw(p, QRectF(0, top, width(), 17), symbol_, 17, QFont::Normal, Theme::text);
        p.setFont(font);
        p.setPen(whiteAt(0.6));
        p.drawText(QRectF(2, top + 17 + 6, width() - 4, captionHeight), Qt::AlignCenter, caption_);
    }

private:
    QString symbol_;
    QString caption_;
};

class HotKeyRow : public QWidget {
public:
    HotKeyRow(const QString& label, const QString& keys) {
        setFixedHeight(36);
        setAccessibleName(label);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 0, 14, 0);
        layout->addWidget(textLabel(label, {{13.5, QFont::Normal}, whiteAt(1.0)}));
        layout->addStretch(1);
        cap_ = new KeyCap(keys, this);
        layout->addWidget(cap_);
    }
    KeyCap* cap_;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintGlass(p, QRectF(rect()), 12);
    }
};

// The capsule of glass behind the name field.
class CapsuleField : public QWidget {
public:
    // Takes the field as its child, so the field is deleted with the capsule. The prompt is
    // painted here but depends on the field's text and focus, which is why changes of both have to
    // repaint this widget.
    explicit CapsuleField(PlainField* field) : field_(field) {
        setFixedSize(280, 44);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 0, 16, 0);
        field->setParent(this);
        layout->addWidget(field);
        connect(field, &QLineEdit::textChanged, this, [this] { update(); });
        // The focus goes to the field and not to the capsule, so the capsule learns of it only by
        // filtering the field's events. The filter consumes none of them, and the field still
        // handles them itself.
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintGlass(p, QRectF(rect()), height() / 2.0);
        // A centred field hides its prompt while it has the focus; the
        // prompt stays until the first letter.
        if (field_->hasFocus() && field_->text().isEmpty()) {
            p.setFont(field_->font());
            p.setPen(whiteAt(0.35));
            p.drawText(QRectF(rect()), Qt::AlignCenter, field_->placeholderText());
        }
    }

private:
    PlainField* field_;
};

class PrivacyNote : public QWidget {
public:
    PrivacyNote() {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 9, 12, 9);
        layout->setSpacing(10);
        auto* icon = new QLabel;
        icon->setPixmap(Symbols::pixmap(QStringLiteral("lock.shield.fill"), 15, QFont::Normal, Theme::mint,
                                        qApp->devicePixelRatio()));
        layout->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(textLabel(QStringLiteral("Everything stays on this computer"),
                                   {Theme::type::bodySemibold, whiteAt(1.0)}));
        QLabel* body = textLabel(QStringLiteral("Recordings, transcripts, passwords and tasks are processed "
                                                "on-device. No account, no cloud, no tracking."),
                                 {Theme::type::small, whiteAt(0.55), true});
        texts->addWidget(body);
        layout->addLayout(texts, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintRoundedPanel(p, QRectF(rect()), 14, withOpacity(Theme::mint, 0.08),
                          withOpacity(Theme::mint, 0.22));
    }
};

class SwitchCard : public QWidget {
public:
    SwitchCard() {
        setFixedWidth(290);
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(16, 16, 16, 16);
        layout_->setSpacing(12);
    }
    // The layout makes the card the row's parent, so the row is deleted with it.
    void add(QWidget* row) { layout_->addWidget(row); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintRoundedPanel(p, QRectF(rect()), 16, whiteAt(0.06), whiteAt(0.1));
    }

private:
    QVBoxLayout* layout_;
};

// The footer's buttons: glass, and the prominent main button.
CapsuleButton* glassButton(const QString& title, bool prominent, std::function<void()> action) {
    // Both kinds share one size and differ only in the fill, so the footer keeps its height
    // whichever buttons are shown.
    Theme::CapsuleButtonStyle style{.text = Theme::type::headline,
                                    .ink = Theme::text,
                                    .fill = prominent ? Theme::accent : whiteAt(0.12),
                                    .height = 32,
                                    .padding = 18};
    style.disabledInk = whiteAt(0.3);
    style.disabledFill = whiteAt(0.06);
    style.dimsWhenDown = true;
    style.border = whiteAt(0.1);
    auto* button = new CapsuleButton(title, style, std::move(action));
    button->setFixedHeight(32);
    return button;
}

class StepDots : public QWidget {
public:
    // 5 × 6 + 6 × 5 + 18 = 78: five short dots, five gaps and one long dot, which is room for six
    // steps. With more steps the last dots would be cut off. The view is also the parent, so the
    // reference lasts as long as the dots do.
    explicit StepDots(const OnboardingView& view) : view_(view) { setFixedSize(5 * 6 + 6 * 5 + 18, 6); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        double x = 0;
        for (const auto& [w, opacity] : view_.stepDots()) {
            paintCapsule(p, QRectF(x, 0, w, 6), whiteAt(opacity), Qt::transparent);
            x += w + 6;
        }
    }

private:
    const OnboardingView& view_;
};

// The stretches above and below centre the parts vertically, and the alignment keeps each at its
// own width instead of stretching it. The parts become children of the page and go when showPage
// deletes it.
QWidget* column(const QList<QWidget*>& parts, int spacing) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addStretch(1);
    for (QWidget* part : parts)
        layout->addWidget(part, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

QWidget* tileRow(const QList<QPair<QString, QString>>& tiles) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (const auto& [symbol, caption] : tiles)
        layout->addWidget(new FeatureTile(symbol, caption));
    return row;
}

struct HotKeyLine {
    ShortcutAction action;
    const char* label;
};

// A centred field whose caret, while it is empty, stands at the start of
// its prompt rather than across the prompt's middle: the prompt is drawn
// from the left with a margin that centres it, the typed name centred.
class CentredNameField final : public PlainField {
public:
    CentredNameField(const QString& prompt, double fontSize) : PlainField(prompt, fontSize) {
        connect(this, &QLineEdit::textChanged, this, &CentredNameField::place);
    }
    // Centres the empty prompt by its left margin: in a field 248 wide with a prompt of 180, that
    // is (248 - 180) / 2 - 2 = 32. A prompt wider than the field gets margin 0. The first typed
    // letter switches to real centring, and clearing the text switches back.
    void place() {
        if (!text().isEmpty()) {
            setAlignment(Qt::AlignCenter);
            setTextMargins(0, 0, 0, 0);
            return;
        }
        const int prompt = fontMetrics().horizontalAdvance(placeholderText());
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setTextMargins(std::max(0, (width() - prompt) / 2 - 2), 0, 0, 0);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        PlainField::resizeEvent(event);
        // The margin is worked out from the field's width, so it is stale after each resize.
        place();
    }
    void changeEvent(QEvent* event) override {
        PlainField::changeEvent(event);
        // Another font changes the prompt's width, and with it the margin.
        if (event->type() == QEvent::FontChange)
            place();
    }
};

} // namespace

// canAdvance and advance both go through this, so a name that lets the user continue is not empty
// when it is stored.
QString OnboardingView::trimmed(const QString& text) {
    return trimmedBlanks(text);
}

OnboardingView::OnboardingView(Store& store, PermissionCenter& permissions, SettingsLinks links,
                               std::function<void()> finish, QWidget* parent)
    : QWidget(parent), store_(store), permissions_(permissions), links_(std::move(links)),
      finish_(std::move(finish)) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    // Where nothing composites, the window is the card alone, shadowless.
    new DrawnShape(*this, [] { return DrawnShape::outlineOf(cardShape()); });
    // Return presses the main button on every page, so the card keeps the
    // keyboard when a page has no field.
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    // The view is larger than the card, to leave room for the shadow. The content is therefore
    // inset by the margin around the card plus the padding: were `side` 700 and `cardSide` 600,
    // that would be 50 + 30 = 80.
    const int inset = (side - cardSide) / 2 + int(cardPadding);
    outer->setContentsMargins(inset, inset, inset, inset);
    outer->setSpacing(0);
    pageArea_ = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(pageArea_);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pageArea_, 1);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    dots_ = new StepDots(*this);
    footer->addWidget(dots_, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    back_ = glassButton(QStringLiteral("Back"), false, [this] { back(); });
    main_ = glassButton(QStringLiteral("Continue"), true, [this] { advance(); });
    footer->addWidget(back_);
    footer->addWidget(main_);
    outer->addLayout(footer);

    // An earlier, unfinished run's name comes back.
    name_ = store_.settings().userName;
    // Comes last: the first page is filled from `name_`, and updateFooter needs the dots and both
    // buttons. The view is not visible yet, so this page appears without a transition.
    showPage(true);
}

// Only the first page sets a condition, a name that is not blank. The other pages can be passed
// without touching anything.
bool OnboardingView::canAdvance() const {
    return step_ != 0 || !trimmed(name_).isEmpty();
}

QString OnboardingView::mainTitle() const {
    return step_ == steps - 1 ? QStringLiteral("Start using tallyo") : QStringLiteral("Continue");
}

bool OnboardingView::backShown() const {
    return step_ >= 1;
}

// Each pair is a width and an opacity. On step 1 the widths run 6, 18, 6 and so on, so the total
// is the same on each step.
QList<QPair<double, double>> OnboardingView::stepDots() const {
    QList<QPair<double, double>> dots;
    for (int i = 0; i < steps; ++i)
        dots.append(i == step_ ? qMakePair(18.0, 0.9) : qMakePair(6.0, 0.2));
    return dots;
}

// Return calls this directly through keyPressEvent, past the button's disabled state, so the
// condition is checked here again.
void OnboardingView::advance() {
    if (!canAdvance())
        return;
    if (step_ == 0) {
        // Stored on leaving the first page and not at the end, so a run broken off later still has
        // the name.
        const QString stored = trimmed(name_);
        store_.updateSettings([&](Preferences& s) { s.userName = stored; });
    }
    if (step_ >= steps - 1) {
        // The flag is set before `finish_` runs, so a callback that reads the settings already
        // finds them onboarded.
        store_.updateSettings([](Preferences& s) { s.onboarded = true; });
        if (finish_)
            finish_();
        return;
    }
    ++step_;
    showPage(true);
}

void OnboardingView::back() {
    if (step_ <= 0)
        return;
    --step_;
    showPage(false);
}

// Runs as the last page is built, and takes effect once per view: after Back and Continue, it must
// not turn on again what the user has just switched off there. Settings that are already onboarded
// are left as they are.
void OnboardingView::applyDefaults() {
    if (appliedDefaults_)
        return;
    if (store_.settings().onboarded)
        return;
    appliedDefaults_ = true;
    if (!store_.settings().launchAtLogin)
        store_.setLaunchAtLogin(true);
    store_.updateSettings([](Preferences& s) { s.showJorv = true; });
    // The same condition decides whether dataPage shows the update switch, so the defaults change
    // nothing there that the user cannot see.
    if (links_.updater && links_.updater->isRunning()) {
        links_.updater->setAutomaticallyChecks(true);
        links_.updater->setAutomaticallyDownloads(true);
    }
}

// Going forwards, the old page leaves to the left and the new one comes from the right; going back
// mirrors both. `step_` has to be set before the call, as page and footer are built from it.
void OnboardingView::showPage(bool forwards) {
    QWidget* old = page_;
    if (old) {
        if (old->isVisible())
            transitions::leave(old, ViewTransition::slide(forwards ? Qt::LeftEdge : Qt::RightEdge));
        old->hide();
        // Deleted later and not at once, because the call can come from a key press that is still
        // being delivered to the page's own name field.
        old->deleteLater();
    }
    // Points into the page just discarded. Only welcomePage sets it again, so on the other pages
    // it stays null and the card takes the focus.
    nameField_ = nullptr;
    // Has to come before buildPage, so that the switches on the last page start out with the
    // defaults in place.
    if (step_ >= steps - 1)
        applyDefaults();
    QWidget* page = buildPage(step_);
    page->setAccessibleName(QStringLiteral("page %1").arg(step_));
    pageArea_->layout()->addWidget(page);
    page_ = page;
    updateFooter();
    if (isVisible()) {
        page->show();
        transitions::arrive(page, ViewTransition::slide(forwards ? Qt::RightEdge : Qt::LeftEdge));
        // A page's symbol hops once it stands in place: the page comes in as a
        // still picture.
        if (auto* symbol = page->findChild<SymbolView*>(QStringLiteral("pitchSymbol")))
            QTimer::singleShot(int(std::lround(springSnappy().settleDuration() * 1000)), symbol,
                               [symbol] { symbol->bounce()->play(); });
    }
    // A view not yet on screen is skipped here; showEvent gives the name field its focus later.
    // Without a field the card itself takes the focus, so that Return still reaches keyPressEvent.
    if (isVisible()) {
        if (nameField_)
            nameField_->setFocus();
        else
            setFocus();
    }
}

// Also runs on each keystroke in the name field, which is how the main button becomes available as
// soon as the name is no longer blank.
void OnboardingView::updateFooter() {
    back_->setVisible(backShown());
    main_->setText(mainTitle());
    main_->setEnabled(canAdvance());
    dots_->update();
}

// The case numbers are the order of the pages, and the default is the last one. A new page shifts
// those after it, and also needs a new `steps` and a wider StepDots. Page 0 has to remain the one
// with the name, as canAdvance and advance test for it.
QWidget* OnboardingView::buildPage(int step) {
    switch (step) {
    case 0:
        return welcomePage();
    case 1:
        return pitchPage();
    case 2:
        return tourPage();
    case 3:
        return hotKeysPage();
    case 4:
        return permissionsPage();
    default:
        return dataPage();
    }
}

QWidget* OnboardingView::welcomePage() {
    QList<QWidget*> parts;
    // The mascot is optional: without a factory in `links_`, the page simply starts with the
    // greeting.
    if (links_.mascot) {
        QWidget* cat = links_.mascot(
            MascotLook{QStringLiteral("peeking"), store_.settings().jorvCoat, QPointF(0, 0.5)}, nullptr);
        cat->setFixedSize(128, 96);
        parts.append(cat);
    }
    auto* greeting = new QWidget;
    auto* greetingLayout = new QVBoxLayout(greeting);
    greetingLayout->setContentsMargins(0, 0, 0, 0);
    greetingLayout->setSpacing(6);
    greetingLayout->addWidget(pageText(QStringLiteral("Hi, I'm Jorv."), {28, QFont::Bold, Theme::Design::rounded}, 1.0, true, false));
    greetingLayout->addWidget(
        pageText(QStringLiteral("Welcome to tallyo. I live in your notch and keep an eye on your "
                                "tasks and time.\nNo account, no cloud. Your data stays on your "
                                "computer."),
                 Theme::type::headlineRegular, 0.6, true));
    parts.append(greeting);

    auto* field = new CentredNameField(QStringLiteral("What should I call you?"), 17);
    field->setFont(Symbols::systemFont(17, QFont::Medium));
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, whiteAt(0.35));
    field->setPalette(palette);
    field->setText(name_);
    // Setting an empty name on an empty field changes nothing and emits no textChanged, so the
    // prompt is placed by hand.
    field->place();
    // Keeps the raw text, spaces included; it is trimmed only for the check and for storing. Back
    // to this page therefore shows the name just as it was typed.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& typed) {
        name_ = typed;
        updateFooter();
    });
    // Return in the field reaches the card, whose main button it presses
    // (which does nothing while the name is blank).
    nameField_ = field;
    parts.append(new CapsuleField(field));
    return column(parts, 18);
}

QWidget* OnboardingView::pitchPage() {
    QLabel* body =
        pageBody(QStringLiteral("Time trackers fail because you stop opening them. I stay in your notch "
                                "with the timer always in view. Hover to see today's tasks, click one to "
                                "start tracking."),
                 true);
    // Replaces the page-wide width pageText has set, so the lines break at 400.
    body->setFixedWidth(400);
    QWidget* tiles = tileRow({{QStringLiteral("checklist"), QStringLiteral("Today list")},
                              {QStringLiteral("play.circle"), QStringLiteral("One-click timers")},
                              {QStringLiteral("figure.walk.departure"), QStringLiteral("Idle check-ins")},
                              {QStringLiteral("chart.bar"), QStringLiteral("Time reports")}});
    // These 6 come on top of the column's spacing of 18, so the tiles stand 24 below the text.
    tiles->setContentsMargins(0, 6, 0, 0);
    // The symbol hops once as the page comes in.
    auto* symbol = new SymbolView(QStringLiteral("rectangle.topthird.inset.filled"), 46, QFont::Light,
                                  whiteAt(0.85), QSize(120, 70), nullptr);
    // showPage looks the symbol up by this name to play its hop; under another name it would stand
    // still. The symbol is also the context of that timer, so leaving the page early cancels the
    // hop.
    symbol->setObjectName(QStringLiteral("pitchSymbol"));
    symbol->setBounce(pitchBounceHeight);
    return column({symbol, pageTitle(QStringLiteral("A tracker you can't lose")), body, tiles}, 18);
}

QWidget* OnboardingView::tourPage() {
    QList<QWidget*> parts;
    if (links_.mascot) {
        QWidget* cat = links_.mascot(
            MascotLook{QStringLiteral("walking"), store_.settings().jorvCoat, QPointF()}, nullptr);
        cat->setFixedSize(80, 60);
        parts.append(cat);
    }
    parts.append(pageTitle(QStringLiteral("And a lot more up here")));
    QLabel* body = pageBody(
        QStringLiteral("Tracking comes first. Everything else waits in the side rail, one hover away."),
        true);
    parts.append(body);
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 4, 0, 0);
    // Four tiles of 100 and three gaps of 10 make a row 430 wide, which has to fit the card's
    // inner width.
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(10);
    const QList<QList<QPair<QString, QString>>> rows{
        {{"record.circle", "Recording"},
         {"waveform", "Meeting notes"},
         {"text.aligncenter", "Teleprompter"},
         {"sparkles", "AI usage"}},
        {{"bell", "Reminders"},
         {"doc.on.clipboard", "Clipboard"},
         {"tray.full", "Shelf"},
         {"note.text", "Scratchpad"}},
        {{"lock.fill", "App Lock"},
         {"hourglass", "Screen time"},
         {"text.bubble", "Notch sign"},
         {"sun.max", "Keep awake"}},
    };
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            layout->addWidget(new FeatureTile(rows[r][c].first, rows[r][c].second), r, c);
    parts.append(grid);
    return column(parts, 14);
}

QWidget* OnboardingView::hotKeysPage() {
    static const HotKeyLine lines[] = {
        {ShortcutAction::quickTask, "Capture a task"},
        {ShortcutAction::toggleTimer, "Start / stop the timer"},
        {ShortcutAction::record, "Record your screen"},
        {ShortcutAction::transcribe, "Transcribe a meeting"},
        {ShortcutAction::clipboard, "Clipboard history"},
        {ShortcutAction::keepAwake, "Keep your computer awake"},
    };
    auto* list = new QWidget;
    list->setFixedWidth(340);
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    const QMap<QString, HotKeyCombo> shortcuts = store_.settings().shortcuts;
    for (const HotKeyLine& line : lines) {
        // Looked up in the user's stored shortcuts, so the page shows the keys in use even when
        // onboarding runs with settings that already hold changes.
        const HotKeyCombo combo = comboFor(line.action, shortcuts);
        // The desktop's own spelling of the keys is used where `links_` can give it, otherwise the
        // plain one.
        const QString keys = links_.keyLabel ? links_.keyLabel(combo) : spelledLabel(combo);
        auto* row = new HotKeyRow(QString::fromUtf8(line.label), keys);
        row->setObjectName(shortcutActionRaw(line.action));
        layout->addWidget(row);
    }
    // On a Wayland session without the desktop's shortcuts, the key grabs
    // hear only X11 windows.
    const HotKeyWay way = links_.hotKeyWay ? links_.hotKeyWay() : HotKeyWay::grabs;
    const QString reach =
        way == HotKeyWay::commands
            ? QStringLiteral("On Wayland these work only while an X11 app is in front. For every app, bind "
                             "\"tallyo --action NAME\" in your desktop's keyboard settings "
                             "(Settings › Shortcuts lists the commands).")
            : QStringLiteral("These work from any app. Change them any time in Settings.");
    // Passed to pageText twice, as centred and as wrapping, since only both together fix the text
    // to the page's width. The short text stays on one line and is centred by column instead.
    const bool wraps = way == HotKeyWay::commands;
    return column({pageTitle(QStringLiteral("You never have to open it")),
                   pageText(reach, {13.5, QFont::Normal}, 0.6, wraps, wraps), list},
                  16);
}

QWidget* OnboardingView::permissionsPage() {
    // Cards grow a line for uses that do not fit one; should the page then
    // run out of height, it scrolls rather than squeezing the cards.
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    QScrollArea* area = quietScrollArea(page);
    pageLayout->addWidget(area);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 14);
    layout->setSpacing(14);
    auto* head = new QWidget;
    auto* headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(0, 0, 0, 0);
    headLayout->setSpacing(6);
    headLayout->addWidget(pageTitle(QStringLiteral("A few permissions")));
    headLayout->addWidget(
        pageText(QStringLiteral("Each one switches on the tools tagged under it. Skip any you don't "
                                "need;\nthey're in Settings › Privacy & Security whenever you want them."),
                 {12.5, QFont::Normal}, 0.6, true));
    layout->addWidget(head);
    layout->addWidget(new PermissionGrid(store_, permissions_, links_.toast));
    layout->addWidget(new PrivacyNote);
    // Takes up the spare height when the content is lower than the scroll area, so the cards keep
    // their own height at the top.
    layout->addStretch(1);
    // The content gets its layout before it is handed over, as QScrollArea requires. The area then
    // owns it.
    area->setWidget(content);
    return page;
}

QWidget* OnboardingView::dataPage() {
    auto* card = new SwitchCard;
    // The switches keep no setting of their own: one function reads the store and the other writes
    // to it.
    auto* login = new ToggleRow(
        QStringLiteral("Launch at login"), [this] { return store_.settings().launchAtLogin; },
        [this](bool on) { store_.setLaunchAtLogin(on); });
    auto* jorv = new ToggleRow(
        QStringLiteral("Show Jorv beside the notch"), [this] { return store_.settings().showJorv; },
        [this](bool on) { store_.updateSettings([&](Preferences& s) { s.showJorv = on; }); });
    // Refreshes the row when the setting changes by another way than its own switch, so it does
    // not go on showing an old state.
    watchSettings(
        store_, login, [](const Preferences& p) { return p.launchAtLogin; }, [login] { login->refresh(); });
    watchSettings(
        store_, jorv, [](const Preferences& p) { return p.showJorv; }, [jorv] { jorv->refresh(); });
    card->add(login);
    card->add(jorv);
    if (UpdaterControls* updater = links_.updater; updater && updater->isRunning()) {
        // One switch stands for two settings. It shows on only when both are on, so checks without
        // downloads appear as off, and a click sets both to the same value.
        auto* updates = new ToggleRow(
            QStringLiteral("Keep tallyo up to date"),
            [updater] { return updater->automaticallyChecks() && updater->automaticallyDownloads(); },
            [updater](bool on) {
                updater->setAutomaticallyChecks(on);
                updater->setAutomaticallyDownloads(on);
            });
        // The row is the receiver, so the connection ends when the page is deleted, while the
        // updater lives on.
        connect(updater, &UpdaterControls::changed, updates, &ToggleRow::refresh);
        card->add(updates);
    }
    return column(
        {symbolImage(QStringLiteral("lock.shield"), 44, 1.0, 64),
         pageTitle(QStringLiteral("Your data stays here")),
         pageBody(QStringLiteral("Nothing is uploaded: no account, no cloud, no tracking.\nYour tasks are "
                                 "one JSON file you can export as JSON or CSV any time."),
                  true),
         card},
        16);
}

// Used both for the window's outline and for painting, so the two edges agree. The card sits in
// the middle of the view, with the same margin on all four sides.
QPainterPath OnboardingView::cardShape() {
    const double inset = (side - cardSide) / 2.0;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(inset, inset, cardSide, cardSide), cardRadius, cardRadius);
    return shape;
}

void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = cardShape();
    // Asked once per paint, so that the shadow and the fill go by the same answer.
    const bool composited = DrawnShape::composited();
    if (composited)
        paintSoftShadow(p, shape, blackAt(int(255 * 0.35) / 255.0), 24, QPointF(0, 10));
    // Nearly opaque where nothing blurs behind the window, so the desktop
    // does not compete with the text; tinted black.
    p.fillPath(shape, Theme::glassFill(false, composited));
    // Goes over the glass and under the border. int(255 × 0.3) is 76, so the opacity is 76 / 255,
    // about 0.298: a whole step of an 8-bit colour.
    p.fillPath(shape, blackAt(int(255 * 0.3) / 255.0));
    p.setPen(QPen(whiteAt(0.08), 1));
    p.drawPath(shape);
}

// Receives keys pressed on the card itself and those its children pass on. Key_Enter is the one on
// the number pad. Other keys go on to the base class.
void OnboardingView::keyPressEvent(QKeyEvent* event) {
    // The main button is the window's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        advance();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing moves the focus; a window hidden and shown again leaves it where it
    // was.
    if (prefilled_)
        return;
    prefilled_ = true;
    QPointer<OnboardingView> self(this);
    // The field is looked up when the timer fires and not now, because within the 300 ms the user
    // may have gone on to a page that has none.
    QTimer::singleShot(300, this, [self] {
        if (self && self->nameField_)
            self->nameField_->setFocus();
    });
}

// ---- controller

namespace {

// Borderless and movable by dragging anywhere on its background.
class OnboardingWindow : public QWidget {
public:
    OnboardingWindow() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
        setWindowTitle(QStringLiteral("Welcome to tallyo"));
        setFixedSize(OnboardingView::side, OnboardingView::side);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Keeps where in the window it was grabbed. With the window at (300, 250) and a press at
        // (500, 400), that is (200, 150); a move to (520, 410) then puts the window at (320, 260),
        // so the same spot stays under the pointer.
        if (event->button() == Qt::LeftButton)
            grab_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (grab_ && (event->buttons() & Qt::LeftButton))
            move(event->globalPosition().toPoint() - *grab_);
    }
    void mouseReleaseEvent(QMouseEvent*) override { grab_.reset(); }

private:
    std::optional<QPoint> grab_;
};

} // namespace

OnboardingController::OnboardingController(PermissionCenter& permissions, SettingsLinks links,
                                           QObject* parent)
    : QObject(parent), permissions_(permissions), links_(std::move(links)) {}

// Removes the window at once, without the fade. The view and a fade under way are its children and
// go with it.
OnboardingController::~OnboardingController() {
    delete window_;
}

// Finds the view through the window instead of keeping a second pointer that would have to be
// cleared with it. Null while no window is open.
OnboardingView* OnboardingController::view() const {
    return window_ ? window_->findChild<OnboardingView*>() : nullptr;
}

void OnboardingController::show(Store& store, std::function<void()> onDone) {
    auto* window = new OnboardingWindow;
    QPointer<OnboardingController> self(this);
    // dismiss only starts the fade, so `onDone` runs while the window is still fading out. Should
    // the controller be gone by then, `onDone` still runs.
    auto finish = [self, onDone = std::move(onDone)] {
        if (self)
            self->dismiss();
        if (onDone)
            onDone();
    };
    auto* view = new OnboardingView(store, permissions_, links_, std::move(finish), window);
    view->move(0, 0);
    // The available area leaves out panels and docks, so the window is centred in the space that
    // is free.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(OnboardingView::side / 2, OnboardingView::side / 2));
    }
    // A window from an earlier call goes only after the new one is complete. It is deleted at
    // once, so show() must not be called from inside an event of that old window.
    delete window_;
    window_ = window;
    window->show();
    window->raise();
    window->activateWindow();
}

void OnboardingController::dismiss() {
    if (!window_)
        return;
    // A copy of its own, because show() can put another window into `window_` while this one is
    // still fading.
    QPointer<QWidget> window = window_;
    // The window owns the animation, so deleting the window during the fade ends the fade too.
    auto* fade = new QVariantAnimation(window);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setDuration(fadeMs);
    connect(fade, &QVariantAnimation::valueChanged, window, [window](const QVariant& v) {
        if (window)
            window->setWindowOpacity(v.toDouble());
    });
    QPointer<OnboardingController> self(this);
    connect(fade, &QVariantAnimation::finished, window, [self, window] {
        if (!window)
            return;
        window->hide();
        // Cleared only if it still names the window that has faded; otherwise a window opened in
        // the meantime would be lost from view().
        if (self && self->window_ == window)
            self->window_ = nullptr;
        // The signal comes from the animation, a child of this window. Deleting the window right
        // here would destroy the sender in the middle of its own signal.
        window->deleteLater();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
