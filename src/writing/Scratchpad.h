#pragma once

#include "model/FeatureFile.h"
#include "platform/SaveDebouncer.h"
#include "tool/Notices.h"
#include "writing/Rtf.h"

#include <QObject>
#include <QPointer>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

class Clock;
class Scratchpad;

// The note's text view: Ctrl-B, Ctrl-I and Ctrl-U toggle bold, italic and
// underline, typed addresses become links and a click on a link opens it.
class JorvTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit JorvTextView(QWidget* parent = nullptr);
    QPointer<Scratchpad> pad;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool shortcut(QKeyEvent* event);
    void linkTypedAddress();
    QPoint pressedAt_;
};

// The one rich-text note of the Notes tab: its file "scratchpad.rtf" in the
// data folder, read at start-up and written half a second after the last
// change, and the formatting commands on the text view that shows it. The
// live text is one document that every editor built for the tab shows, so a
// reopened tab has the latest text. Main thread only.
class Scratchpad : public QObject {
    Q_OBJECT
public:
    enum class Style { bold, italic, underline, strike, heading, bullet, clear };

    Scratchpad(const QString& folder, const Clock& clock, QObject* parent = nullptr);

    QString path() const { return file_.path(); }
    QTextDocument& document() { return document_; }
    // The file could not be read: it is set aside at the first save.
    bool fileDamaged() const { return file_.isDamaged(); }

    // Plain text of the note: 13 pixels regular, white at 0.9.
    static QTextCharFormat defaultAttributes();
    static QFont defaultFont();
    static QColor defaultColor();
    static constexpr int saveDelayMs = 500;

    // Takes a snapshot of the text now and writes it half a second later,
    // replacing any save still pending; while typing goes on, the text is
    // written every two seconds.
    void scheduleSave();
    bool savePending() const { return pending_.has_value(); }
    // Writes the pending snapshot at once (quitting).
    void flush();

    void apply(Style style);
    // Links the range selected when link entry began to the typed address,
    // or inserts the address as a link where the range is empty.
    void insertLink(const QString& typed, int location, int length);
    // The address as it is linked: as typed with a scheme or "mailto:",
    // else with "https://" in front; none when nothing is left after
    // trimming or it forms no address.
    static std::optional<QUrl> linkAddress(const QString& typed);

    static bool isActive(Style style, const QTextCharFormat& format);
    static QTextCharFormat applying(Style style, bool on, const QTextCharFormat& format);

    void setTextView(JorvTextView* view);
    JorvTextView* textView() const { return view_; }

    // The document's text as runs, and back.
    static rtf::Text textOf(const QTextDocument& document);
    static void setText(QTextDocument& document, const rtf::Text& text);
    static QTextCharFormat formatOf(const rtf::Run& run);

    // A save that failed, told once until a save works again.
    void setNotices(Notices& notices) { notices_ = &notices; }
    // Opens a clicked link with the desktop's handler.
    std::function<void(const QUrl&)> openLink;

private:
    Notices* notices_ = &Notices::none();
    void save();
    void toggleBullets(int from, int to);

    const Clock& clock_;
    FeatureFile file_;
    QTextDocument document_;
    SaveDebouncer saveTimer_{saveDelayMs, 2000};
    std::optional<rtf::Text> pending_;
    bool failureShown_ = false;
    QPointer<JorvTextView> view_;
};
