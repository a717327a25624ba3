#include "platform/linux/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QtPasteboard::QtPasteboard(QClipboard* clipboard, QObject* parent)
    : Pasteboard(parent), clipboard_(clipboard) {
    if (clipboard_)
        connect(clipboard_, &QClipboard::dataChanged, this, &QtPasteboard::clipboardChanged);
}

void QtPasteboard::clipboardChanged() {
    // Qt announces our own write once, from inside setMimeData(); the X
    // server's later notice of it is filtered out by Qt.
    if (writing_)
        return;
    ++changes_;
    Q_EMIT changed();
}

QStringList QtPasteboard::types() const {
    const QMimeData* data = clipboard_ ? clipboard_->mimeData(QClipboard::Clipboard) : nullptr;
    return data ? data->formats() : QStringList();
}

QByteArray QtPasteboard::data(const QString& type) const {
    const QMimeData* data = clipboard_ ? clipboard_->mimeData(QClipboard::Clipboard) : nullptr;
    return data ? data->data(type) : QByteArray();
}

QList<QUrl> QtPasteboard::fileUrls() const {
    const QMimeData* data = clipboard_ ? clipboard_->mimeData(QClipboard::Clipboard) : nullptr;
    QList<QUrl> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files.append(url);
    }
    return files;
}

std::optional<QString> QtPasteboard::text() const {
    const QMimeData* data = clipboard_ ? clipboard_->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

std::optional<QImage> QtPasteboard::image() const {
    const QMimeData* data = clipboard_ ? clipboard_->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data || !data->hasImage())
        return std::nullopt;
    QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return std::nullopt;
    return image;
}

bool QtPasteboard::write(QMimeData* data) {
    if (!clipboard_) {
        delete data;
        return false;
    }
    writing_ = true;
    clipboard_->setMimeData(data, QClipboard::Clipboard); // the clipboard owns `data` now
    writing_ = false;
    // The clipboard serves our object only while it holds our content (on
    // X11 only while the server says the selection is ours); only the
    // pointers are compared.
    own_ = nullptr;
    return clipboard_->mimeData(QClipboard::Clipboard) == data;
}

bool QtPasteboard::writeConcealedText(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(passwordManagerHintType), QByteArrayLiteral("secret"));
    data->setData(QStringLiteral("org.nspasteboard.ConcealedType"), QByteArray());
    if (!write(data))
        return false;
    own_ = data;
    return true;
}

bool QtPasteboard::clearOwn() {
    if (!clipboard_ || !own_ || clipboard_->mimeData(QClipboard::Clipboard) != own_)
        return false;
    own_ = nullptr;
    writing_ = true;
    clipboard_->clear(QClipboard::Clipboard);
    writing_ = false;
    return true;
}

bool QtPasteboard::writeText(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    return write(data);
}

bool QtPasteboard::writeImage(const QImage& image) {
    if (image.isNull())
        return false;
    auto* data = new QMimeData;
    data->setImageData(image);
    return write(data);
}

bool QtPasteboard::writeFiles(const QList<QUrl>& files) {
    if (files.isEmpty())
        return false;
    auto* data = new QMimeData;
    data->setUrls(files);
    // File managers of GNOME's family paste files only from their own type.
    QByteArray copied = "copy";
    for (const QUrl& url : files)
        copied += '\n' + url.toEncoded();
    data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    return write(data);
}

Pasteboard& Pasteboard::system() {
    // Lives as long as the process; the clipboard belongs to the application.
    static auto* pasteboard = new QtPasteboard(QGuiApplication::clipboard());
    return *pasteboard;
}
