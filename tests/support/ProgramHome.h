#pragma once

#include "model/AppData.h"
#include "model/Json.h"
#include "support/RailTools.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

// The built program (TALLYO_BINARY) in a home of its own, a temporary folder
// with its config, cache, data and runtime folders, and a private bus when a
// test starts one. What the program tests that start it and plant files in
// its home share.
struct ProgramHome {
    QString binary = qEnvironmentVariable("TALLYO_BINARY");
    TempDir dir;
    QProcess program;
    QProcess bus;
    QString busAddress;

    void makeFolders() {
        for (const char* folder : {"run", "config", "cache", "data"})
            ASSERT_TRUE(QDir().mkpath(dir.file(folder)));
        QFile::setPermissions(dir.file("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void stop() {
        for (QProcess* p : {&program, &bus}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    // A bus of the test's own; the caller says which bus the program takes
    // it for.
    void startBus() {
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address")});
        ASSERT_TRUE(bus.waitForStarted(5000));
        while (!bus.canReadLine())
            ASSERT_TRUE(bus.waitForReadyRead(5000));
        busAddress = QString::fromUtf8(bus.readLine()).trimmed();
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        env.insert("JORV_DATA", dir.file("data/jorv.json"));
        env.insert("XDG_CONFIG_HOME", dir.file("config"));
        env.insert("XDG_CACHE_HOME", dir.file("cache"));
        env.insert("XDG_RUNTIME_DIR", dir.file("run"));
        env.remove("XDG_DATA_HOME");
        env.remove("CODEX_HOME");
        env.remove("QT_QPA_PLATFORM");
        return env;
    }

    // A data file that skips onboarding and leaves Today and `tool` on the rail.
    void writeRail(NotchModel::Tab tool) {
        AppData data;
        data.settings.onboarded = true;
        keepOnlyTodayAnd(data.settings, tool);
        QFile f(dir.file("data/jorv.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json::encodeDocument(toJson(data)));
    }

    void start(const QProcessEnvironment& env) {
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(binary, {});
        ASSERT_TRUE(program.waitForStarted(10000));
    }
};
