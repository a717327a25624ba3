#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

class Clock;
class QLabel;
class QVBoxLayout;
class ScreenRecorder;
class SpringValue;
class Store;

// What the recorder's pages do outside the recorder.
struct RecordCalls {
    std::function<void(const QString&)> toast;
    std::function<void()> collapse;
    std::function<void(const QString&)> putOnShelf;
    std::function<void(const QString&)> open;
    std::function<void(const QString&)> reveal;
    std::function<void(const QString&)> copyFile;
    // The record hot key's keys as the key cap shows them.
    std::function<QString()> recordKeys;
    // The cameras and microphones: (id, name).
    std::function<QList<std::pair<QString, QString>>()> cameras;
    std::function<QList<std::pair<QString, QString>>()> microphones;
};

// One saved recording in the Recent card: when it was made and its size; on
// hover, copy, shelf and reveal. A click opens it.
class RecordingRow : public QWidget {
    Q_OBJECT
public:
    RecordingRow(const QString& path, const RecordCalls& calls, QWidget* parent = nullptr);
    QString path() const { return path_; }
    QString title() const { return title_; }
    QString sizeText() const { return size_; }
    bool hovered() const { return hover_; }
    // How much of the hover buttons shows: 0 while they are out of the row.
    double buttonsOpacity() const;
    QSize sizeHint() const override { return {240, 38}; }

    // The creation date, else the file name without its extension.
    static QString titleFor(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHover(bool hover);
    QString path_;
    QString title_;
    QString size_;
    RecordCalls calls_;
    bool hover_ = false;
    SpringValue* hoverAmount_ = nullptr;
    QWidget* buttons_ = nullptr;
};

// The Recorder tab: start, follow and steer a recording, its options, and
// the latest recordings.
class RecordView : public QWidget {
    Q_OBJECT
public:
    RecordView(ScreenRecorder& recorder, Store& store, const Clock& clock, RecordCalls calls,
               QWidget* parent = nullptr);

    QString statusWord() const;
    QString timeText() const;
    QStringList controlTitles() const;
    bool optionsEnabled() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildMain();
    void rebuildOptions();
    void rebuildRecents();
    void tick();

    ScreenRecorder& recorder_;
    Store& store_;
    const Clock& clock_;
    RecordCalls calls_;
    QWidget* mainCard_ = nullptr;
    QVBoxLayout* mainHolder_ = nullptr;
    QVBoxLayout* optionsHolder_ = nullptr;
    QVBoxLayout* recentHolder_ = nullptr;
    QWidget* main_ = nullptr;
    QWidget* options_ = nullptr;
    QWidget* recent_ = nullptr;
    QVBoxLayout* mainBox_ = nullptr;
    QWidget* optionsCard_ = nullptr;
    QWidget* veil_ = nullptr;
    QVBoxLayout* optionsBox_ = nullptr;
    QVBoxLayout* recentBox_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* status_ = nullptr;
    QStringList controls_;
    QTimer timer_;
};
