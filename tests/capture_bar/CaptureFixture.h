#pragma once

#include "capture_bar/AppIndex.h"
#include "capture_bar/CaptureSources.h"
#include "capture_bar/FileSearch.h"
#include "capture_bar/PowerEngine.h"
#include "model/Store.h"
#include "support/StoreEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

#include "Printing.h"

// A file search that answers what the test put in it.
class FakeFileSearch final : public FileSearch {
public:
    QList<Hit> search(const FileQuery& query, int limit) override {
        asked << query;
        // Answers at once, unless a test holds the answer back: what it
        // holds is then this query's.
        if (answersAtOnce)
            setCurrent(query);
        return hits().mid(0, limit);
    }
    void cancel() override {
        ++cancels;
        FileSearch::cancel();
    }
    void answer(const QList<Hit>& list) { setHits(list); }
    void busy(bool on) { setSearching(on); }

    QList<FileQuery> asked;
    int cancels = 0;
    bool answersAtOnce = true;
};

// The engine over a store (Monday 2 March 2026, 10:00 in Berlin), a
// clipboard history, an app list and the fake file search; every other
// source is off until a test sets it.
class CaptureTest : public ::testing::Test, protected StoreEnvironment {
protected:
    void SetUp() override {
        store = std::make_unique<Store>(services());
        sources.clips = [this](const QString& query) {
            const QString q = query.trimmed().toLower();
            QList<ClipItem> out;
            for (const ClipItem& c : clips) {
                if (q.isEmpty() || c.text.toLower().contains(q))
                    out << c;
            }
            return out;
        };
        sources.clipCount = [this] { return clips.size(); };
        sources.togglePin = [this](const QUuid& id) {
            for (ClipItem& c : clips) {
                if (c.id == id)
                    c.pinned = !c.pinned;
            }
            // Pinned ones first, as the history keeps them.
            std::stable_sort(clips.begin(), clips.end(),
                             [](const ClipItem& a, const ClipItem& b) { return a.pinned && !b.pinned; });
        };
        sources.toast = [this](const QString& text) { toasts << text; };
        engine = std::make_unique<PowerEngine>(*store, sources, apps, files, clock);
    }

    ClipItem addClip(const QString& text, bool pinned = false) {
        ClipItem c = ClipItem::makeText(text, clock.now());
        c.pinned = pinned;
        clips << c;
        return c;
    }

    void setApps(const QStringList& names) {
        QList<AppIndex::Entry> list;
        for (const QString& name : names)
            list << AppIndex::Entry{name, QStringLiteral("/apps/") + name + QStringLiteral(".desktop"), {}};
        apps.setApps(list);
    }

    QStringList ids(const QString& text) const {
        QStringList out;
        for (const PowerItem& item : engine->items(text))
            out << item.id;
        return out;
    }

    static QString clipId(const ClipItem& c) {
        return QStringLiteral("clip.") + c.id.toString(QUuid::WithoutBraces).toUpper();
    }

    std::unique_ptr<Store> store;
    QList<ClipItem> clips;
    CaptureSources sources;
    AppIndex apps{nullptr};
    FakeFileSearch files;
    QStringList toasts;
    std::unique_ptr<PowerEngine> engine;
};
