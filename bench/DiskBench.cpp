// The disk scan over a generated tree of 200,000 files beside `du -s`, and
// the duplicate finder beside jdupes and rmlint on one generated tree, all in
// one run on the same trees (warm page cache: each tool runs once before it
// is timed).
//
//   build-bench/bench/bench_DiskBench [--files N] [--keep DIR]

#include "disk/DiskEngine.h"
#include "disk/DuplicateFinder.h"
#include "platform/SharedExtents.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// The seed fixes the sequence of words, so each run builds the same contents, and files given
// different seeds do not match.
QByteArray bytesFor(quint32 seed, qint64 size) {
    QRandomGenerator g(seed);
    QByteArray out(size, Qt::Uninitialized);
    auto* words = reinterpret_cast<quint32*>(out.data());
    for (qint64 i = 0; i < size / 4; ++i)
        words[i] = g.generate();
    return out;
}

// The folder must already exist, as QFile makes none. A file that cannot be opened is passed over
// without a message.
void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Folders of a typical home: projects with node_modules and build output,
// caches, media; small files mostly.
void makeWalkTree(const QString& root, int files) {
    int made = 0;
    int folder = 0;
    QRandomGenerator g(1);
    // One buffer serves every file: lengths run from 256 to 16,255 bytes, so left() never asks for
    // more than is held here.
    const QByteArray small = bytesFor(2, 16384);
    while (made < files) {
        // The folder number picks the kind of place and also ends the path, so no two rounds share
        // a folder. Folder 7 becomes code/p7/node_modules/7/2/7 and folder 8 becomes
        // .cache/app8/8/3/8.
        const QString dir =
            root + QStringLiteral("/home/%1/%2/%3/%4")
                       .arg(folder % 7 == 0   ? QStringLiteral("code/p%1/node_modules").arg(folder % 50)
                            : folder % 7 == 1 ? QStringLiteral(".cache/app%1").arg(folder % 20)
                                              : QStringLiteral("Documents/d%1").arg(folder % 40))
                       .arg(folder % 13)
                       .arg(folder % 5)
                       .arg(folder);
        QDir().mkpath(dir);
        // 200,000 files take 2,000 rounds; the second condition stops inside the last folder when
        // the count is no multiple of 100.
        for (int i = 0; i < 100 && made < files; ++i, ++made)
            put(dir + QStringLiteral("/f%1.%2").arg(i).arg(i % 3 == 0   ? "js"
                                                           : i % 3 == 1 ? "png"
                                                                        : "txt"),
                small.left(256 + qint64(g.bounded(16000))));
        ++folder;
    }
}

// Sets of equal files in several sizes around the stage limits, near misses,
// hard links and unique files, all of at least 100 KiB.
void makeDupTree(const QString& root) {
    const qint64 sizes[] = {102400, 131072, 400000, 1048576, 3000000, 12000000};
    quint32 seed = 10;
    for (int set = 0; set < 240; ++set) {
        // Adding the set number keeps the sizes of the sets apart: sets 0 and 6 share a base but
        // get 102,400 and 102,406 bytes.
        const qint64 size = sizes[set % 6] + set;
        const QByteArray bytes = bytesFor(++seed, size);
        const int copies = 2 + set % 3;
        for (int c = 0; c < copies; ++c) {
            const QString dir = root + QStringLiteral("/home/s%1/c%2").arg(set).arg(c);
            QDir().mkpath(dir);
            put(dir + QStringLiteral("/file.bin"), bytes);
        }
        QByteArray miss = bytes;
        // The near miss has its set's size and differs in one bit of the middle byte (byte 51,200
        // for set 0), so neither the size nor the two ends of the file tell it from the copies.
        miss[size / 2] = char(miss[size / 2] ^ 1);
        QDir().mkpath(root + QStringLiteral("/home/miss%1").arg(set));
        put(root + QStringLiteral("/home/miss%1/file.bin").arg(set), miss);
        // On Unix QFile::link makes a symbolic link, so every tenth set gains another name for a
        // file but no further copy of its data.
        if (set % 10 == 0)
            QFile::link(root + QStringLiteral("/home/s%1/c0/file.bin").arg(set),
                        root + QStringLiteral("/home/s%1/symlink.bin").arg(set));
    }
    // The seeds lie apart from those of the sets (11 to 250), and each size is 997 bytes above the
    // last. The first file is as large as set 0 but differs in content.
    for (int u = 0; u < 400; ++u) {
        QDir().mkpath(root + QStringLiteral("/home/u%1").arg(u % 20));
        put(root + QStringLiteral("/home/u%1/one%2.bin").arg(u % 20).arg(u),
            bytesFor(5000 + u, 102400 + u * 997));
    }
}

// Runs the work twice and returns the seconds of the second run. The work must therefore be
// repeatable, and whatever it stores for the caller comes from the timed run.
double timed(const std::function<void()>& run) {
    run(); // warms the page cache
    QElapsedTimer t;
    t.start();
    run();
    return double(t.nsecsElapsed()) / 1e9;
}

// Waits without a time limit and does not look at the exit status; a program that cannot start
// gives an empty string.
QString runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Counts blocks of at least two lines between blank lines: "a\nb\n\nc\nd" holds two groups, while
// a block of one line is no group.
int groupsIn(const QString& output) {
    int n = 0;
    for (const QString& block : output.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts))
        if (block.split(u'\n', Qt::SkipEmptyParts).size() >= 2)
            ++n;
    return n;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int files = 200000;
    QString keep;
    const QStringList args = app.arguments();
    // Stops one short of the end because each option reads the argument after it; an option given
    // last, without a value, is ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--files")
            files = args[i + 1].toInt();
        if (args[i] == u"--keep")
            keep = args[i + 1];
    }
    QTemporaryDir temp;
    const QString base = keep.isEmpty() ? temp.path() : keep;
    const QString walkRoot = base + QStringLiteral("/walk");
    const QString dupRoot = base + QStringLiteral("/dups");
    // An existing home folder is taken as it stands, so a second run with --keep reuses the tree
    // and --files no longer has an effect on it. Without --keep the trees go when temp is
    // destroyed.
    if (!QFileInfo::exists(walkRoot + QStringLiteral("/home"))) {
        std::printf("making %d files...\n", files);
        makeWalkTree(walkRoot, files);
    }
    if (!QFileInfo::exists(dupRoot + QStringLiteral("/home")))
        makeDupTree(dupRoot);

    const QString walkHome = walkRoot + QStringLiteral("/home");
    const DiskEngine::Rules rules(DiskEngine::Places::forHome(walkHome, {}), true, 1'800'000'000);
    DiskReport report;
    const double ours = timed([&] { report = DiskEngine::runScan(rules, {walkHome}, CancelFlag(), {}); });
    const double du = timed([&] { runTool(QStringLiteral("du"), {QStringLiteral("-s"), walkHome}); });
    std::printf("walk: %lld files, %lld folders\n", qlonglong(report.files), qlonglong(report.folders));
    std::printf("| walk | ours %.3f s | du -s %.3f s | ratio %.2f |\n", ours, du, ours / du);

    const QString dupHome = dupRoot + QStringLiteral("/home");
    const DiskEngine::Rules dupRules(DiskEngine::Places::forHome(dupHome, {}), true, 1'800'000'000);
    QList<DupGroup> sets;
    // The scan belongs inside the timing: it supplies the candidates, and the other tools also
    // have to walk the tree themselves.
    const double finder = timed([&] {
        const DiskReport r = DiskEngine::runScan(dupRules, {dupHome}, CancelFlag(), {});
        sets = DuplicateFinder::runPipeline(r.candidates, CancelFlag(), {}, sharesExtents);
    });
    // A count of -1 beside a time of 0 in the printed row means that the tool was not found.
    int jdupesSets = -1, rmlintSets = -1;
    double jdupes = 0, rmlint = 0;
    if (!QStandardPaths::findExecutable(QStringLiteral("jdupes")).isEmpty())
        jdupes = timed([&] {
            jdupesSets = groupsIn(
                runTool(QStringLiteral("jdupes"), {QStringLiteral("-r"), QStringLiteral("-q"), dupHome}));
        });
    if (!QStandardPaths::findExecutable(QStringLiteral("rmlint")).isEmpty())
        rmlint = timed([&] {
            // The fdupes format on standard output gives rmlint's sets as blocks of paths, so
            // groupsIn can count them as it does those of jdupes.
            rmlintSets = groupsIn(
                runTool(QStringLiteral("rmlint"), {QStringLiteral("--types=duplicates"), QStringLiteral("-o"),
                                                   QStringLiteral("fdupes:stdout"), dupHome}));
        });
    std::printf("| duplicates (scan + search) | ours %.3f s, %lld sets | jdupes %.3f s, %d sets | rmlint "
                "%.3f s, %d sets |\n",
                finder, qlonglong(sets.size()), jdupes, jdupesSets, rmlint, rmlintSets);
    return 0;
}
