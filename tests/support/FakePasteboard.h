/*
 * Holds clipboard content in memory and serves it to the code under test. The offer methods play
 * another application: each clears the old content, fills in the new, then raises the change count
 * and emits changed(). Writes by the program go through write(), which counts them, may refuse
 * them, and neither raises the count nor emits. `own` marks a concealed write and is lost as soon
 * as anything else replaces the content.
 */
#pragma once

#include "platform/Pasteboard.h"

#include <QMap>

// A clipboard whose content the test sets as another application would;
// each offer() is one change.
class FakePasteboard final : public Pasteboard {
public:
    using Pasteboard::Pasteboard;

    qint64 changeCount() const override { return count; }
    QStringList types() const override { return offered.keys(); }
    QByteArray data(const QString& type) const override { return offered.value(type); }
    QList<QUrl> fileUrls() const override { return files; }
    std::optional<QString> text() const override { return plain; }
    std::optional<QImage> image() const override { return picture; }

    bool writeText(const QString& t) override {
        return write([&] { plain = t; });
    }
    bool writeImage(const QImage& i) override {
        return write([&] { picture = i; });
    }
    bool writeFiles(const QList<QUrl>& f) override {
        return write([&] { files = f; });
    }

    bool writeConcealedText(const QString& t) override {
        // `own` has to be set inside the setter, because write() runs clear() first and that
        // resets it. A refused write never reaches the setter.
        return write([&] {
            plain = t;
            offered.insert(QStringLiteral("text/plain"), t.toUtf8());
            offered.insert(QString::fromLatin1(passwordManagerHintType), QByteArrayLiteral("secret"));
            offered.insert(QStringLiteral("org.nspasteboard.ConcealedType"), QByteArray());
            own = true;
        });
    }
    // Clears only while the concealed text is still there. After a later offer or write, `own` is
    // false, so this returns false and leaves the newer content alone.
    bool clearOwn() override {
        if (!own)
            return false;
        clear();
        own = false;
        ++clears;
        return true;
    }
    // Whether the last secret written is still there.
    bool own = false;
    int clears = 0;

    // Another application's copy.
    void offerText(const QString& t, QMap<QString, QByteArray> extraTypes = {}) {
        clear();
        plain = t;
        offered = std::move(extraTypes);
        // Inserted after the extra types are moved in, so this entry replaces a text/plain among
        // them.
        offered.insert(QStringLiteral("text/plain"), t.toUtf8());
        bump();
    }
    void offerImage(const QImage& i) {
        clear();
        picture = i;
        offered.insert(QStringLiteral("image/png"), QByteArray("png"));
        bump();
    }
    void offerFiles(const QList<QUrl>& f, std::optional<QString> names = std::nullopt) {
        clear();
        files = f;
        plain = std::move(names);
        offered.insert(QStringLiteral("text/uri-list"), QByteArray("uris"));
        bump();
    }
    void offerTypes(QMap<QString, QByteArray> types) {
        clear();
        offered = std::move(types);
        bump();
    }

    // The next write is refused, as when another program holds the clipboard.
    bool refuseWrites = false;
    int writes = 0;

    qint64 count = 0;
    QMap<QString, QByteArray> offered;
    QList<QUrl> files;
    std::optional<QString> plain;
    std::optional<QImage> picture;

private:
    template <typename F> bool write(F set) {
        ++writes;
        // Tested before clear(), so a refused write leaves the former content in place, though it
        // still counts in `writes`.
        if (refuseWrites)
            return false;
        clear();
        set();
        return true;
    }
    void clear() {
        own = false;
        offered.clear();
        files.clear();
        plain.reset();
        picture.reset();
    }
    void bump() {
        // Raised before the signal, so a slot that reads changeCount() sees the new value.
        ++count;
        Q_EMIT changed();
    }
};
