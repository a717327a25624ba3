#pragma once

class Clock;
class DesktopEntries;
class KeyPoster;
class MediaPlayers;
class Notices;
class OwnerAuthentication;
class Pasteboard;
class PowerEvents;
class Sounds;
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
};
