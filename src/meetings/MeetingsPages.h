#pragma once

#include "meetings/MeetingStore.h"
#include "meetings/MeetingTranscriber.h"
#include "ui/Controls.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class Clock;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class Store;

// What the pages ask of the application around them.
struct MeetingPageHooks {
    std::function<void(const QString&)> toast;
    std::function<void(const QString&)> copyText;
    std::function<void(const QString&)> reveal; // a file in the file manager
    std::function<QString()> hotKeyLabel;       // the transcribe key, as its key cap reads
    const Clock* clock = nullptr;
};

QColor meetingTeal();

// A filled capsule with a text and an optional symbol, in black.
CapsuleButton* meetingButton(const QString& text, const QString& symbol, const QColor& fill, int height,
                             double fontSize, std::function<void()> action, QWidget* parent = nullptr);

// A plain text button, brighter while hovered.
TextButton* meetingTextButton(const QString& text, double size, double opacity, std::function<void()> action,
                              QWidget* parent = nullptr);

// The transcript with the speakers' labels and times, and the volatile text.
class TranscriptList : public QWidget {
    Q_OBJECT
public:
    TranscriptList(const QList<TranscriptLine>& lines, const QMap<Speaker, QString>& partial, bool follow,
                   QWidget* parent = nullptr);
    void setContent(const QList<TranscriptLine>& lines, const QMap<Speaker, QString>& partial);
    int rowCount() const;

private:
    QVBoxLayout* layout_;
    bool follow_;
};

// The languages menu: installed models, the rest as downloads.
class LanguageMenu : public MenuButton {
    Q_OBJECT
public:
    LanguageMenu(MeetingTranscriber& transcriber, const QString& selection, bool compact,
                 std::function<void(const QString&)> pick, QWidget* parent = nullptr);
    static QString labelFor(const QString& selection, bool compact);
    QStringList itemTitles() const;

private:
    QMenu* build(QWidget* parent);
    MeetingTranscriber& transcriber_;
    QString selection_;
    std::function<void(const QString&)> pick_;
};

// The state of the one speech-model prompt.
class LanguageDownloadPrompt : public QWidget {
    Q_OBJECT
public:
    LanguageDownloadPrompt(MeetingTranscriber& transcriber, const LanguageDownload& download, bool isInline,
                           QWidget* parent = nullptr);
    static QString title(const LanguageDownload& download, bool isInline);
    static QString detail(const LanguageDownload& download);
};

// The call offered under the closed notch.
class MeetingOfferBanner : public QWidget {
    Q_OBJECT
public:
    explicit MeetingOfferBanner(MeetingTranscriber& transcriber, QWidget* parent = nullptr);
    static QString text(const DetectedCall& call);

private:
    void refresh();
    MeetingTranscriber& transcriber_;
    QVBoxLayout* layout_;
};

// One caption line under the closed notch.
class LiveCaptionRow : public QWidget {
    Q_OBJECT
public:
    explicit LiveCaptionRow(MeetingTranscriber& transcriber, QWidget* parent = nullptr);
    // The speaker and text shown now; no text means "Listening…".
    static std::pair<Speaker, std::optional<QString>> caption(const MeetingTranscriber& transcriber);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MeetingTranscriber& transcriber_;
};

// The page of a meeting being prepared, transcribed or saved.
class LiveMeetingView : public QWidget {
    Q_OBJECT
public:
    LiveMeetingView(MeetingTranscriber& transcriber, const MeetingPageHooks& hooks,
                    QWidget* parent = nullptr);
    QString elapsedText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    MeetingTranscriber& transcriber_;
    MeetingPageHooks hooks_;
    QLineEdit* title_;
    QLabel* elapsed_;
    CapsuleButton* stop_;
    QVBoxLayout* body_;
    QScrollArea* scroll_ = nullptr;
    TranscriptList* list_ = nullptr;
    QTimer tick_;
};

// The page of one saved meeting.
class MeetingDetailView : public QWidget {
    Q_OBJECT
public:
    MeetingDetailView(MeetingStore& meetings, MeetingTranscriber& transcriber, const MeetingPageHooks& hooks,
                      const QUuid& id, QWidget* parent = nullptr);
    QUuid id() const { return id_; }

private:
    void refresh();
    MeetingStore& meetings_;
    MeetingTranscriber& transcriber_;
    MeetingPageHooks hooks_;
    QUuid id_;
    QLineEdit* title_;
    QLabel* subtitle_;
    QVBoxLayout* content_;
};

// The meetings tab: the live page, a meeting's page, or the overview.
class MeetingsView : public QWidget {
    Q_OBJECT
public:
    MeetingsView(Store& store, MeetingStore& meetings, MeetingTranscriber& transcriber,
                 const MeetingPageHooks& hooks, QWidget* parent = nullptr);
    enum class Page { live, detail, overview };
    Page page() const { return page_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void choose();
    void rebuildOverview();
    QWidget* startCard();
    QWidget* optionsCard();
    QWidget* meetingsColumn();
    QWidget* meetingRow(const Meeting& m);
    void meetingAdded(const QUuid& id, int index);
    void meetingChanged(const QUuid& id);
    void meetingRemoved(const QUuid& id, int index);

    Store& store_;
    MeetingStore& meetings_;
    MeetingTranscriber& transcriber_;
    MeetingPageHooks hooks_;
    QStackedLayout* stack_;
    QWidget* overview_;
    LiveMeetingView* live_;
    QPointer<MeetingDetailView> detail_;
    Page page_ = Page::overview;
    // The overview's list, a row per meeting in the store's order; none while
    // the overview shows no list.
    QPointer<QVBoxLayout> rowsLayout_;
    QList<QPointer<QWidget>> rows_;
    // The overview's download card (while one shows) and options card.
    QPointer<QWidget> left_;
    QPointer<QWidget> right_;
    QPointer<QWidget> downloadCard_;
    QPointer<QWidget> optionsCard_;
};
