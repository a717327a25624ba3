#pragma once

#include "apps/LockPrompt.h"

#include <QIcon>
#include <QWidget>

#include <functional>

class QLabel;
class OwnerCheckGlyph;

// The unlock prompt's content: the fingerprint glyph, the application's icon
// and title, and the subtitle in the phase's colour.
class UnlockPromptView : public QWidget {
    Q_OBJECT
public:
    explicit UnlockPromptView(QWidget* parent = nullptr);
    // The icon of an application id; unset or null: no icon.
    std::function<QIcon(const QString& appID)> iconFor;

    void setPrompt(const LockPrompt& prompt);
    const LockPrompt& prompt() const { return prompt_; }
    OwnerCheckGlyph* glyph() const { return glyph_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    bool showsIcon() const;

private:
    LockPrompt prompt_;
    OwnerCheckGlyph* glyph_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* subtitle_;
};

// The card below the notch that shows the prompt that is up: 240 × 140, dark
// grey with a faint border and a soft shadow.
class UnlockPromptCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 240;
    static constexpr int cardHeight = 140;

    explicit UnlockPromptCard(LockPrompts& prompts, QWidget* parent = nullptr);
    UnlockPromptView* view() const { return view_; }
    QSize sizeHint() const override { return {cardWidth + 40, cardHeight + 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    QRectF cardRect() const;

    LockPrompts& prompts_;
    UnlockPromptView* view_;
};
