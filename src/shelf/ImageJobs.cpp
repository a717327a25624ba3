/*
 * Runs image conversions, background removal and crops on pool threads and files the results on
 * the shelf. offMainThread() carries each job: the work gets copies and an engine pointer, and the
 * continuation runs back on the shelf's thread, where it stores the bytes, shows a toast and calls
 * done. Batches add a shared record that step() carries from one item to the next. The engine is
 * held by plain pointer and has to outlive the jobs, while the shelf is watched through a
 * QPointer.
 */
#include "shelf/ImageJobs.h"

#include "shelf/ImageFormats.h"

#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <cmath>
#include <memory>

namespace ImageJobs {

QString baseName(const QString& path) {
    // Drops only the last suffix: "a.tar.gz" gives "a.tar".
    return QFileInfo(path).completeBaseName();
}

// Returns a name without its extension. Staying in the same format adds a mark that tells the copy
// from its source: "photo.JPEG" to JPEG gives "photo (compressed)", "photo.png" to JPEG just
// "photo".
QString convertedName(const QString& sourcePath, ImageFormat target) {
    const QString suffix = QFileInfo(sourcePath).suffix().toLower();
    const QString ext = imageFileExtension(target);
    const bool same = suffix == ext || (target == ImageFormat::jpeg && suffix == u"jpeg");
    return same ? baseName(sourcePath) + QStringLiteral(" (compressed)") : baseName(sourcePath);
}

QString summary(int saved, int failed, qint64 bytesBefore, qint64 bytesAfter, ImageFormat format) {
    if (saved < 1)
        return failed == 1 ? QStringLiteral("Couldn't convert that image")
                           : QStringLiteral("Couldn't convert those images");
    QString text = saved == 1 ? QStringLiteral("Saved as ")
                              : QString::number(saved) + QStringLiteral(" images saved as ");
    text += ImageFormats::label(format);
    // Guards the division when no source size is known.
    if (bytesBefore >= 1) {
        // 1000 bytes down to 250 gives 75, up to 1500 gives -50. A change that rounds to 0, such
        // as 1000 to 998, adds no text.
        const double p = std::round((1.0 - double(bytesAfter) / double(bytesBefore)) * 100.0);
        if (p >= 1)
            text += QStringLiteral(" · ") + QString::number(qint64(p)) + QStringLiteral("% smaller");
        else if (p < 0)
            text += QStringLiteral(" · ") + QString::number(qint64(-p)) + QStringLiteral("% larger");
    }
    if (failed >= 1)
        text += QStringLiteral(" · ") + QString::number(failed) + QStringLiteral(" failed");
    return text;
}

QString croppedText(const QRectF& rect) {
    // Truncated like CropGeometry::readout(), so the toast shows the same size as the panel.
    return QStringLiteral("Cropped to ") + QString::number(qint64(rect.width())) + QStringLiteral(" × ") +
           QString::number(qint64(rect.height()));
}

// Runs work on a pool thread, and then on the thread that context lives in. Once context is
// destroyed, the continuation isn't called at all, so a toast or done inside it doesn't come
// either.
void offMainThread(QObject* context, std::function<ImageBytes()> work, std::function<void(ImageBytes)> then) {
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), then = std::move(then)] {
        ImageBytes result = work();
        if (!guard)
            return;
        QMetaObject::invokeMethod(
            guard.data(),
            [guard, then, result] {
                if (guard)
                    then(result);
            },
            Qt::QueuedConnection);
    });
}

namespace {

// Lives as long as a pending callback holds it. The callbacks change the counters on the shelf's
// thread, one after the other, so they need no lock.
struct Batch {
    QList<ShelfItem> items;
    ImageOptions options;
    bool replace = false;
    QPointer<ShelfStore> shelf;
    ImageEngine* engine = nullptr;
    Toast toast;
    std::function<void(int)> progress;
    std::function<void()> done;
    int next = 0;
    int saved = 0;
    int failed = 0;
    // Bytes of saved items only, so failures don't shift the percentage.
    qint64 before = 0;
    qint64 after = 0;
};

void finish(const std::shared_ptr<Batch>& batch) {
    if (batch->toast)
        batch->toast(
            summary(batch->saved, batch->failed, batch->before, batch->after, batch->options.format));
    if (batch->done)
        batch->done();
}

// One item after the other, so at most one encode of a batch runs at a time.
void step(const std::shared_ptr<Batch>& batch) {
    if (!batch->shelf || batch->next >= batch->items.size()) {
        finish(batch);
        return;
    }
    // The index advances before the job starts, so a failed item is passed over and not tried
    // again.
    const ShelfItem item = batch->items[batch->next++];
    ImageEngine* engine = batch->engine;
    const ImageOptions options = batch->options;
    offMainThread(
        batch->shelf, [engine, item, options] { return engine->convert(item.path, options); },
        [batch, item](const ImageBytes& result) {
            if (!result.ok() || !batch->shelf) {
                ++batch->failed;
                step(batch);
                return;
            }
            // Read before a replacing output can take the source's place.
            const qint64 sourceBytes = item.fileSize().value_or(0);
            const std::optional<ShelfItem> filed =
                batch->shelf->addOutput(result.bytes, item, convertedName(item.path, batch->options.format),
                                        imageFileExtension(batch->options.format), batch->replace, true);
            if (!filed) {
                // Not written: not saved either.
                ++batch->failed;
                step(batch);
                return;
            }
            batch->before += sourceBytes;
            batch->after += result.bytes.size();
            ++batch->saved;
            // Reports the number saved, so failed items don't advance it.
            if (batch->progress)
                batch->progress(batch->saved);
            step(batch);
        });
}

} // namespace

void convertAll(const QList<ShelfItem>& items, const ImageOptions& options, bool replace, ShelfStore& shelf,
                ImageEngine& engine, Toast toast, std::function<void(int)> progress,
                std::function<void()> done) {
    // The batch owns copies of the items and options, so the caller's may go once this returns.
    auto batch = std::make_shared<Batch>();
    batch->items = items;
    batch->options = options;
    batch->replace = replace;
    batch->shelf = &shelf;
    batch->engine = &engine;
    batch->toast = std::move(toast);
    batch->progress = std::move(progress);
    batch->done = std::move(done);
    step(batch);
}

void removeBackground(const ShelfItem& item, ShelfStore& shelf, ImageEngine& engine, Toast toast,
                      std::function<void()> done) {
    QPointer<ShelfStore> store(&shelf);
    ImageEngine* e = &engine;
    offMainThread(
        &shelf, [e, item] { return e->removeBackground(item.path); },
        [store, item, toast, done](const ImageBytes& result) {
            QString text;
            // addOutput() sits inside the condition, so it runs only for a good result with a live
            // shelf, and its refusal gives the same text as a failed removal.
            if (result.failure == ImageFailure::noSubject)
                text = QStringLiteral("Couldn't find a subject in that image");
            else if (!result.ok() || !store ||
                     !store->addOutput(result.bytes, item,
                                       baseName(item.path) + QStringLiteral(" (no background)"),
                                       QStringLiteral("png"), false, false))
                text = QStringLiteral("Couldn't remove the background");
            else
                text = QStringLiteral("Background removed · saved as PNG");
            if (toast)
                toast(text);
            if (done)
                done();
        });
}

void crop(const ShelfItem& item, const QRectF& rect, bool replace, ShelfStore& shelf, ImageEngine& engine,
          Toast toast, std::function<void(bool)> done) {
    QPointer<ShelfStore> store(&shelf);
    ImageEngine* e = &engine;
    offMainThread(
        &shelf, [e, item, rect] { return e->crop(item.path, rect); },
        [store, item, rect, replace, toast, done](const ImageBytes& result) {
            // Filing is tried only for a good result and a live shelf. The outcome picks the toast
            // and goes on to done, where the crop panel uses it to decide whether to close.
            const bool filed =
                result.ok() && store &&
                store->addOutput(result.bytes, item, baseName(item.path) + QStringLiteral(" (cropped)"),
                                 result.fileExtension, replace, false);
            if (toast)
                toast(filed ? croppedText(rect) : QStringLiteral("Couldn't crop that image"));
            if (done)
                done(filed);
        });
}

} // namespace ImageJobs
