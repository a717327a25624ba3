#pragma once

#include <QWidget>

#include <functional>

class IconButton;
class JorvTextView;
class QLineEdit;
class QPainterPath;
class Scratchpad;

// The Notes page: the format bar (or the link entry row in its place) over
// the note's text box.
class ScratchpadView : public QWidget {
    Q_OBJECT
public:
    explicit ScratchpadView(Scratchpad& pad, QWidget* parent = nullptr);
    ~ScratchpadView() override;

    JorvTextView* editor() const { return editor_; }
    bool linkMode() const { return linkMode_; }
    QLineEdit* linkField() const { return linkField_; }
    IconButton* formatButton(const QString& symbol) const;

    // "Add link": remembers the selection, opens the row with an empty field.
    void beginLink();
    // Return in the field.
    void submitLink();
    // "Cancel" and Return close the row with the motion; Escape at once.
    void endLink(bool animated = true);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<QPainterPath()> linkRowClip() const;

    Scratchpad& pad_;
    JorvTextView* editor_;
    QWidget* formatButtons_;
    QWidget* linkRow_;
    QLineEdit* linkField_;
    bool linkMode_ = false;
    int linkLocation_ = 0;
    int linkLength_ = 0;
};
