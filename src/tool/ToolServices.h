#pragma once

class Clock;
class Notices;
class Sounds;
class Store;
class ToolModels;
class UserDefaults;

// What the program shares with every tool when it starts them: the store,
// the clock, the defaults, the sounds, where a model reports to the user,
// and where a tool keeps the models it builds.
struct ToolServices {
    Store& store;
    const Clock& clock;
    UserDefaults& defaults;
    Sounds& sounds;
    Notices& notices;
    ToolModels& models;
};
