#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The clipboard (the CLIPBOARD selection on X11): what is on it, a count of
// its changes, and writing text, an image or files to it.
class Pasteboard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Pasteboard() override = default;

    // Grows by one whenever someone else puts content on the clipboard or
    // clears it; our own writes do not move it.
    virtual qint64 changeCount() const = 0;

    // The MIME types on offer; empty when there is nothing.
    virtual QStringList types() const = 0;
    virtual QByteArray data(const QString& type) const = 0;
    // The local files of text/uri-list, in order; other URLs are left out.
    virtual QList<QUrl> fileUrls() const = 0;
    // The plain text; nothing when none is offered.
    virtual std::optional<QString> text() const = 0;
    // An image in any format the clipboard offers; nothing when none decodes.
    virtual std::optional<QImage> image() const = 0;

    // Each replaces the clipboard's content and returns whether the clipboard
    // really holds it afterwards.
    virtual bool writeText(const QString& text) = 0;
    virtual bool writeImage(const QImage& image) = 0;
    virtual bool writeFiles(const QList<QUrl>& files) = 0;

    // A secret: the text with the password managers' hint "secret" (and the
    // concealed type), so clipboard histories leave it out.
    virtual bool writeConcealedText(const QString& text) = 0;
    // Empties the clipboard if it still holds the secret of the last
    // writeConcealedText; false when anything was put there since.
    virtual bool clearOwn() = 0;

    // Content another program marks as not to be kept: the password managers'
    // "x-kde-passwordManagerHint" of "secret", or a type beginning with
    // "org.nspasteboard.Concealed" or "org.nspasteboard.Transient".
    bool isConcealed() const;
    static bool isConcealed(const QStringList& types, const QByteArray& passwordManagerHint);
    static constexpr char passwordManagerHintType[] = "x-kde-passwordManagerHint";

    // The application's clipboard (QClipboard).
    static Pasteboard& system();

Q_SIGNALS:
    // changeCount() moved.
    void changed();
};
