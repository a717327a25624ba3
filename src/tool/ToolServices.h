#pragma once

#include "tool/NotchModel.h"
#include "tool/ToolNotch.h"

#include <QRectF>

#include <functional>
#include <memory>

class AudioOutput;
class Calendars;
class Camera;
class Clock;
class DesktopEntries;
// The monitors' controls (media/), made only by the factory below.
class DisplayManager;
class KeyPoster;
class Location;
class MediaPlayers;
class Notices;
class OwnerAuthentication;
class Pasteboard;
class PowerEvents;
class QObject;
class QUrl;
class Screens;
class SoundServer;
class Sounds;
class SpeechEngine;
class Store;
class ToolModels;
class UserDefaults;
class Workspace;

// What the program shares with every tool when it starts them: the store,
// the clock, the defaults, the sounds, where a model reports to the user,
// where a tool keeps the models it builds, and the desktop's own services.
struct ToolServices {
    Store& store;
    const Clock& clock;
    UserDefaults& defaults;
    Sounds& sounds;
    Notices& notices;
    ToolModels& models;
    // The screen and session going to sleep.
    PowerEvents& powerEvents;
    // Typing into and reading the front window, and the clipboard.
    KeyPoster& keys;
    Pasteboard& pasteboard;
    Workspace& workspace;
    // The installed applications by id and window class.
    DesktopEntries& desktopEntries;
    // None: nobody can be confirmed.
    OwnerAuthentication* owner = nullptr;
    // The media players the music follows; none leaves it idle.
    MediaPlayers* players = nullptr;
    // The screens, and the calendars the notch sign's alerts read.
    Screens& screens;
    Calendars& calendars;
    // The monitors' controls; none leaves them inert.
    std::function<std::unique_ptr<DisplayManager>()> displays = {};
    // Backdrop's sound output; none: the sound server's.
    std::function<std::unique_ptr<AudioOutput>()> audioOutput = {};
    // The meetings' sound server and recogniser; none hears nothing.
    SoundServer* sound = nullptr;
    SpeechEngine* speech = nullptr;
    // The phone remote's camera and position, asked for only when a snapshot
    // runs; none: neither.
    std::function<Camera*()> camera = {};
    std::function<Location*()> location = {};
    // The power monitor: paused while the screens or the machine sleep or the
    // session is not the active one (unset: never), and `changed` called,
    // while `receiver` lives, when that or the power-saving mode switches.
    std::function<bool()> paused = {};
    std::function<void(QObject* receiver, std::function<void()> changed)> powerChanged = {};

    // What the program builds after the tools have started, reached when
    // called: each does nothing, or reads as none, until it exists.
    // A tool's handle on the notch, bound to its tab.
    std::function<ToolNotch(NotchModel::Tab)> notch = {};
    // The screen the notch panel sits on; empty before it is placed.
    std::function<QRectF()> notchScreen = {};
    // Files opened with the program once start-up has run, each handed to
    // `open` while `receiver` lives.
    std::function<void(QObject* receiver, std::function<void(const QUrl&)> open)> filesOpened = {};
};
