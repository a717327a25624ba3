#pragma once

#include "settings/SettingsLinks.h"
#include "settings/SettingsRows.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class PermissionCenter;
class PlainField;
class PressButton;
class QLabel;
class QPainterPath;
class Store;

// The onboarding card: six pages one at a time, a step indicator and Back
// and Continue at its foot. Keeps the page, the typed name and whether the
// start-up defaults were applied; writes the name, the onboarded flag and the
// defaults through the store.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    OnboardingView(Store& store, PermissionCenter& permissions, SettingsLinks links,
                   std::function<void()> finish, QWidget* parent = nullptr);

    static constexpr int steps = 6;
    static constexpr int side = 660;
    static constexpr int cardSide = 580;

    int step() const { return step_; }
    QString name() const { return name_; }
    bool appliedDefaults() const { return appliedDefaults_; }
    // The main button can be pressed.
    bool canAdvance() const;
    QString mainTitle() const;
    bool backShown() const;

    void advance();
    void back();
    void applyDefaults();

    // The page shown now and its parts, for tests.
    QWidget* page() const { return page_; }
    PlainField* nameField() const { return nameField_; }
    PressButton* mainButton() const { return main_; }
    PressButton* backButton() const { return back_; }
    // The step indicator's capsules: (width, opacity) in order.
    QList<QPair<double, double>> stepDots() const;

    // Spaces and tabs trimmed from both ends; line breaks stay.
    static QString trimmed(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static QPainterPath cardShape();
    void showPage(bool forwards);
    QWidget* buildPage(int step);
    QWidget* welcomePage();
    QWidget* pitchPage();
    QWidget* tourPage();
    QWidget* hotKeysPage();
    QWidget* permissionsPage();
    QWidget* dataPage();
    void updateFooter();

    Store& store_;
    PermissionCenter& permissions_;
    SettingsLinks links_;
    std::function<void()> finish_;
    int step_ = 0;
    QString name_;
    bool appliedDefaults_ = false;
    bool prefilled_ = false;

    QWidget* pageArea_ = nullptr;
    QPointer<QWidget> page_;
    QPointer<PlainField> nameField_;
    QWidget* dots_ = nullptr;
    PressButton* back_ = nullptr;
    PressButton* main_ = nullptr;
};

// The borderless, translucent, floating window around the card, in the
// middle of the screen. One per process; it holds the window while it shows.
class OnboardingController : public QObject {
    Q_OBJECT
public:
    OnboardingController(PermissionCenter& permissions, SettingsLinks links, QObject* parent = nullptr);
    ~OnboardingController() override;

    // Builds and shows the window; `onDone` runs when the last page is
    // confirmed, as the window starts to fade.
    void show(Store& store, std::function<void()> onDone);
    // Fades the window out over 0.2 s and drops it; nothing without one.
    void dismiss();
    QWidget* window() const { return window_; }
    OnboardingView* view() const;

    static constexpr int fadeMs = 200;

private:
    PermissionCenter& permissions_;
    SettingsLinks links_;
    QPointer<QWidget> window_;
};
