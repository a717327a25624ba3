#pragma once

#include <QSizeF>
#include <QtGlobal>
#include <QString>

#include <functional>
#include <optional>
#include <typeinfo>

// The running program's models as a tool's entry finds them: by type, so an
// entry reaches its own models without naming any other tool's. The few facts
// that belong to no model sit beside them.
class ToolModels {
public:
    // None while the program runs without that model (tests, a failed start).
    template <class T>
    T* find() {
        return static_cast<T*>(lookup(typeid(T)));
    }

    // A model the program always has (the bag's own members).
    template <class T>
    T& get() {
        T* model = find<T>();
        Q_ASSERT(model);
        return *model;
    }

    // Other applications' active window can be known (not on a Wayland
    // session): screen time, fill and the app lock read it.
    bool frontWindowKnown = true;
    // Read through their owners: the current lyrics have at least one line;
    // the affirmation shown now and the size of its banner. Unset reads as
    // nothing.
    std::function<bool()> lyricsHaveLines;
    std::function<std::optional<QString>()> affirmation;
    std::function<QSizeF(const QString&)> affirmationBannerSize;

protected:
    ToolModels() = default;
    ToolModels(const ToolModels&) = delete;
    ToolModels& operator=(const ToolModels&) = delete;
    virtual ~ToolModels() = default;
    virtual void* lookup(const std::type_info& type) = 0;
};
