#pragma once

#include "platform/Pasteboard.h"

class QClipboard;
class QMimeData;

// The CLIPBOARD selection through QClipboard. X11 keeps no change count, so
// this counts QClipboard::dataChanged itself, leaving out the changes of its
// own writes.
class QtPasteboard final : public Pasteboard {
    Q_OBJECT
public:
    explicit QtPasteboard(QClipboard* clipboard, QObject* parent = nullptr);

    qint64 changeCount() const override { return changes_; }
    QStringList types() const override;
    QByteArray data(const QString& type) const override;
    QList<QUrl> fileUrls() const override;
    std::optional<QString> text() const override;
    std::optional<QImage> image() const override;

    bool writeText(const QString& text) override;
    bool writeImage(const QImage& image) override;
    bool writeFiles(const QList<QUrl>& files) override;
    bool writeConcealedText(const QString& text) override;
    bool clearOwn() override;

private:
    void clipboardChanged();
    // Hands `data` to the clipboard; whether the clipboard then serves it.
    bool write(QMimeData* data);

    QClipboard* clipboard_;
    qint64 changes_ = 0;
    bool writing_ = false;
    // Our last secret; only its address is compared.
    const QMimeData* own_ = nullptr;
};
