#include "RecorderRig.h"

#include "studio/RecordView.h"
#include "studio/RecordingControlsRow.h"
#include "support/FakeCamera.h"
#include "ui/Colors.h"
#include "ui/Controls.h"

#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

const QString outputDir = QStringLiteral("studio");

RecordCalls calls(QStringList* toasts = nullptr, QStringList* shelf = nullptr) {
    RecordCalls c;
    c.toast = [toasts](const QString& t) {
        if (toasts)
            *toasts << t;
    };
    c.putOnShelf = [shelf](const QString& p) {
        if (shelf)
            *shelf << p;
    };
    c.recordKeys = [] { return QStringLiteral("Ctrl+Alt+R"); };
    c.cameras = [] { return QList<std::pair<QString, QString>>{{"cam-a", "Front camera"}}; };
    c.microphones = [] { return QList<std::pair<QString, QString>>{{"mic-a", "Headset"}}; };
    return c;
}

// The tab in each phase: its status word, its time, its controls, and
// whether the options can be changed.
TEST(RecordView, EachPhaseShowsItsStatusTimeAndControls) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> arrange;
        QString status;
        QString time;
        QStringList controls;
        bool options;
    };
    const std::vector<Case> cases = {
        {"idle", [](Rig&) {}, "", "", {"Start recording"}, true},
        {"countdown",
         [](Rig& r) {
             r.recorder.begin();
             r.pick(CaptureSource::display(0));
             r.recorder.advanceCountdown();
         },
         "Starting in 2…", "00:00", {"Cancel"}, false},
        {"recording",
         [](Rig& r) {
             r.startRecording();
             r.env.clock.advance(75);
         },
         "Recording", "01:15", {"Pause", "Stop & save", "Discard"}, false},
        {"paused",
         [](Rig& r) {
             r.startRecording();
             r.env.clock.advance(9);
             r.recorder.pause();
             r.env.clock.advance(100);
         },
         "Paused", "00:09", {"Resume", "Stop & save", "Discard"}, false},
        {"saving",
         [](Rig& r) {
             r.capture.segmentsFinish = false;
             r.startRecording();
             r.env.clock.advance(4);
             r.recorder.stopAndSave();
         },
         "Saving…", "00:04", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        RecordView view(rig.recorder, rig.store, rig.env.clock, calls());
        c.arrange(rig);
        view.resize(720, 400);
        view.show(); // the running time is read when the page shows
        widgettest::render(view, outputDir, QStringLiteral("record-%1").arg(QString::fromLatin1(c.name)));
        EXPECT_EQ(view.statusWord(), c.status);
        EXPECT_EQ(view.timeText(), c.time);
        EXPECT_EQ(view.controlTitles(), c.controls);
        EXPECT_EQ(view.optionsEnabled(), c.options);
    }
}

// No camera and no microphone on the machine: their switches are off and
// cannot be turned on, each saying why; the stored choice stays for when one
// is plugged in.
TEST(RecordView, ASwitchForADeviceThatIsNotThereIsOffAndSaysWhy) {
    Rig rig;
    FakeCamera camera;
    camera.list.clear();
    rig.capture.mics.clear();
    RecordCalls c = calls();
    c.cameras = [&camera] {
        QList<std::pair<QString, QString>> list;
        for (const CameraDevice& d : camera.devices())
            list.append({d.id, d.name});
        return list;
    };
    c.microphones = [&rig] {
        QList<std::pair<QString, QString>> list;
        for (const AudioInput& m : rig.capture.microphones())
            list.append({m.id, m.name});
        return list;
    };
    ASSERT_TRUE(rig.store.settings().recCamera && rig.store.settings().recMic);
    RecordView view(rig.recorder, rig.store, rig.env.clock, c);
    view.resize(720, 400);
    view.show();
    const QImage drawn = widgettest::render(view, outputDir, "record-no-camera-no-microphone");
    const QList<ToggleSwitch*> toggles = view.findChildren<ToggleSwitch*>();
    ASSERT_EQ(toggles.size(), 4);
    for (int i : {0, 1}) {
        EXPECT_FALSE(toggles[i]->isChecked()) << i;
        EXPECT_FALSE(toggles[i]->isEnabled()) << i;
    }
    EXPECT_TRUE(toggles[3]->isEnabled()) << "the countdown needs no device";
    QStringList texts;
    for (const QLabel* l : view.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("No camera found"));
    EXPECT_TRUE(texts.contains("No microphone found"));
    EXPECT_EQ(toggles[0]->parentWidget()->toolTip(), "No camera found");
    EXPECT_TRUE(rig.store.settings().recCamera && rig.store.settings().recMic) << "the stored choice stays";

    // A camera plugged in: its switch shows the stored choice again.
    camera.list = {{"cam-a", "Front"}};
    rig.store.updateSettings([](Preferences& p) { p.recCountdown = !p.recCountdown; });
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<ToggleSwitch*> now = view.findChildren<ToggleSwitch*>();
    ASSERT_EQ(now.size(), 4);
    EXPECT_TRUE(now[0]->isEnabled());
    EXPECT_TRUE(now[0]->isChecked());
    EXPECT_FALSE(now[1]->isEnabled()) << "still no microphone";
}

// The options card is drawn where it is laid out, 12 points under the main
// card, on the page's first showing as later; while recording it is dimmed
// in place.
TEST(RecordView, TheOptionsCardIsDrawnWhereItIsLaidOut) {
    Rig rig;
    RecordView view(rig.recorder, rig.store, rig.env.clock, calls());
    view.resize(720, 400);
    view.show();
    QList<Card*> cards;
    for (Card* c : view.findChildren<Card*>())
        if (c->x() == 0)
            cards << c;
    std::sort(cards.begin(), cards.end(), [](Card* a, Card* b) { return a->y() < b->y(); });
    ASSERT_EQ(cards.size(), 2);
    Card* main = cards[0];
    Card* options = cards[1];
    EXPECT_EQ(options->y(), main->geometry().bottom() + 1 + 12);
    const auto ground = [&](const QImage& image, Card* card) {
        // Just inside the card's top edge, left of its content.
        const QPoint at = card->mapTo(&view, QPoint(card->width() / 2, 4)) * 2;
        return image.pixel(at);
    };
    const auto gapAt = [&](const QImage& image) {
        return image.pixel(QPoint(main->width() / 2, options->geometry().bottom() + 30) * 2);
    };
    const QImage first = widgettest::render(view, outputDir, "record-first-showing");
    EXPECT_EQ(ground(first, options), ground(first, main)) << "the options card is drawn elsewhere";
    EXPECT_EQ(qGray(gapAt(first)), 0) << "something is drawn below the options card";

    rig.startRecording();
    QCoreApplication::processEvents();
    const QImage recording = widgettest::render(view, outputDir, "record-options-dimmed");
    EXPECT_LT(qGray(ground(recording, options)), qGray(ground(first, options)));
    EXPECT_GT(qGray(ground(recording, options)), 0);
    EXPECT_EQ(qGray(gapAt(recording)), 0);
    EXPECT_FALSE(view.optionsEnabled());
}

TEST(RecordView, AHiddenPageAndAnIdleRecorderRunNoTimer) {
    Rig rig;
    RecordView view(rig.recorder, rig.store, rig.env.clock, calls());
    view.show();
    rig.startRecording();
    view.hide();
    rig.recorder.discard();
    ASSERT_TRUE(rig.waitIdle());
    for (const QObject* owner : {static_cast<const QObject*>(&view), static_cast<const QObject*>(&rig.recorder)})
        for (const QTimer* timer : owner->findChildren<QTimer*>())
            EXPECT_FALSE(timer->isActive());
}

TEST(RecordView, RecentRowsFallBackToTheFileNameAndPutTheFileOnTheShelf) {
    TempDir dir;
    const QString path = dir.write("Clip one.mp4", QByteArray(2048, 'x'));
    const QString title = RecordingRow::titleFor(path);
    // Filesystems without creation times fall back to the file's name.
    if (!QFileInfo(path).birthTime().isValid()) {
        EXPECT_EQ(title, "Clip one");
    }
    EXPECT_EQ(RecordingRow::titleFor(dir.file("gone.mov")), "gone");
    QStringList toasts, shelf;
    RecordingRow row(path, calls(&toasts, &shelf));
    EXPECT_FALSE(row.sizeText().isEmpty());
    EXPECT_NE(row.sizeText(), QLocale().formattedDataSize(0));
    // Sizes read as on the shelf: decimal units, not 2 KiB.
    EXPECT_EQ(row.sizeText(), "2 KB");
    auto buttons = row.findChildren<IconButton*>();
    ASSERT_EQ(buttons.size(), 3);
    for (int i = 0; i < 2; ++i)
        buttons[1]->click();
    EXPECT_EQ(shelf, (QStringList{path, path}));
    EXPECT_EQ(toasts, (QStringList{"On the Shelf", "On the Shelf"}));
}

TEST(RecordingControls, DiscardNeedsASecondTapWithinTheWindow) {
    Rig rig;
    rig.startRecording();
    RecordingControlsRow row(rig.recorder);
    row.setDiscardWindowMs(100);
    row.resize(400, 40);
    EXPECT_EQ(row.pillTitles(), (QStringList{"Pause", "Stop", ""}));
    row.discardTapped();
    EXPECT_TRUE(row.confirmDiscard());
    EXPECT_EQ(row.pillTitles(), (QStringList{"Pause", "Stop", "Discard?"}));
    widgettest::render(row, outputDir, "controls-armed");
    EXPECT_EQ(rig.recorder.phase(), Phase::recording());
    // After the window a tap only arms again.
    ASSERT_TRUE(spinUntil([&] { return !row.confirmDiscard(); }));
    row.discardTapped();
    EXPECT_EQ(rig.recorder.phase(), Phase::recording());
    row.discardTapped();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.messages, QStringList{"Recording discarded"});
}

TEST(RecordingControls, TheDiscardPillSaysWhatItDoes) {
    Rig rig;
    rig.startRecording();
    RecordingControlsRow row(rig.recorder);
    row.resize(400, 40);
    row.show();
    // Across the row, only the discard pill (the last) has help of its own.
    QStringList seen;
    for (int x = 0; x < row.width(); ++x) {
        const QString tip = row.toolTipAt(QPointF(x, 20));
        if (seen.isEmpty() || seen.last() != tip)
            seen << tip;
    }
    const QString help = QStringLiteral("Discard this recording");
    EXPECT_EQ(seen.count(help), 1) << seen.join(u'|').toStdString();
    EXPECT_EQ(seen.filter(QRegularExpression(".+")), QStringList{help});
    // Armed, it still says so.
    row.discardTapped();
    bool armedHelp = false;
    for (int x = 0; x < row.width(); ++x)
        armedHelp = armedHelp || row.toolTipAt(QPointF(x, 20)) == help;
    EXPECT_TRUE(armedHelp);
    EXPECT_FALSE(widgettest::renderToolTip(row, help, outputDir, "discard-tooltip").isNull());
}

TEST(RecordingControls, ThePillsFollowThePhase) {
    Rig rig;
    RecordingControlsRow row(rig.recorder);
    rig.recorder.begin();
    rig.pick(CaptureSource::display(0));
    EXPECT_EQ(row.caption(), "Recording in 3…");
    EXPECT_EQ(row.pillTitles(), QStringList{"Cancel"});
    rig.recorder.cancelCountdown();
    EXPECT_TRUE(row.pillTitles().isEmpty());
    rig.startRecording();
    // A click on the first pill pauses, as a press and release on it.
    row.resize(400, 40);
    widgettest::click(row, QPointF(40, 20));
    EXPECT_EQ(rig.recorder.phase(), Phase::paused());
    EXPECT_EQ(row.pillTitles().first(), "Resume");
    rig.capture.segmentsFinish = false;
    rig.recorder.stopAndSave();
    EXPECT_EQ(row.caption(), "Saving…");
    EXPECT_TRUE(row.pillTitles().isEmpty());
}

} // namespace

namespace {
// The label that shows `text` in `view`.
QLabel* labelShowing(QWidget& view, const QString& text) {
    for (QLabel* l : view.findChildren<QLabel*>())
        if (l->isVisible() && l->text() == text)
            return l;
    return nullptr;
}
} // namespace

// The rounded face's digits are not all one width ("1" is about half a
// "0"): the running time draws each in a cell of the widest, so it neither
// grows nor shrinks from second to second.
TEST(RecordView, TheRunningTimeKeepsItsWidthFromSecondToSecond) {
    QList<int> widths;
    for (const int seconds : {11, 40}) {
        SCOPED_TRACE(seconds);
        Rig rig;
        RecordView view(rig.recorder, rig.store, rig.env.clock, calls());
        rig.startRecording();
        rig.env.clock.advance(seconds);
        view.resize(720, 400);
        view.show();
        QCoreApplication::processEvents();
        QLabel* time = labelShowing(view, view.timeText());
        ASSERT_TRUE(time) << view.timeText().toStdString();
        widgettest::render(view, outputDir, QStringLiteral("record-time-%1s").arg(seconds));
        widths << time->width();
        EXPECT_EQ(time->width(), time->sizeHint().width());
    }
    EXPECT_EQ(widths[0], widths[1]) << "00:11 and 00:40";
}

// A device's menu is its name in green in the rounded face, a chevron after
// it; a long name gives way at its tail within 120 points, the chevron kept.
TEST(RecordView, TheDeviceMenuReadsInGreenWithAChevronAndTruncatesLongNames) {
    Rig rig;
    RecordCalls c = calls();
    c.cameras = [] {
        return QList<std::pair<QString, QString>>{{"cam-a", "Front camera"},
                                                  {"cam-b", "A very long external camera name, model 2"}};
    };
    rig.store.updateSettings([](Preferences& p) {
        p.recCamera = true;
        p.recCameraID = "cam-b";
    });
    RecordView view(rig.recorder, rig.store, rig.env.clock, c);
    view.resize(720, 400);
    view.show();
    QCoreApplication::processEvents();
    MenuButton* menu = nullptr;
    for (MenuButton* m : view.findChildren<MenuButton*>())
        if (m->label().startsWith("A very long"))
            menu = m;
    ASSERT_TRUE(menu);
    const QColor green = colorFromHex("#8CE99A");
    EXPECT_EQ(menu->ink(), green);
    EXPECT_EQ(menu->decor().trailing, "chevron.up.chevron.down");
    EXPECT_EQ(menu->decor().trailingSize, 8);
    EXPECT_EQ(menu->decor().font->pixelSize(), 11);
    EXPECT_EQ(QFontInfo(*menu->decor().font).family(), "Quicksand");
    EXPECT_EQ(menu->width(), 120);
    const QImage drawn = widgettest::render(*menu, outputDir, "record-device-menu-long");
    // The chevron, in the menu's green, at the right end.
    int greenAtEnd = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = drawn.width() - drawn.width() / 10; x < drawn.width(); ++x) {
            const QColor p = drawn.pixelColor(x, y);
            greenAtEnd += p.alpha() > 100 && p.green() > 150 && p.green() > p.red() + 30;
        }
    EXPECT_GT(greenAtEnd, 4);
}
