#pragma once

#include <QSizeF>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <typeinfo>
#include <vector>

// The running program's models as a tool's entry finds them: by type, so an
// entry reaches its own models without naming any other tool's. The few facts
// that belong to no model sit beside them.
class ToolModels {
public:
    ToolModels() = default;
    ToolModels(const ToolModels&) = delete;
    ToolModels& operator=(const ToolModels&) = delete;
    ~ToolModels() {
        // The last kept goes first: later models may hold on to earlier ones.
        while (!kept_.empty())
            kept_.pop_back();
    }

    // None while the program runs without that model (tests, a failed start).
    template <class T> T* find() {
        for (const Kept& kept : kept_)
            if (kept.type == std::type_index(typeid(T)))
                return static_cast<T*>(kept.model.get());
        return nullptr;
    }

    // Keeps a model a tool built at its start, for the program's life; the
    // last kept goes first.
    template <class T> T& keep(std::unique_ptr<T> model) {
        T& kept = *model;
        kept_.push_back(Kept{std::type_index(typeid(T)), std::shared_ptr<void>(std::move(model))});
        return kept;
    }

    // A model someone else owns (the delegate, a test), in place of any model
    // of its type; none takes it away.
    template <class T> void lend(T* model) {
        forget(typeid(T));
        if (model)
            kept_.push_back(Kept{std::type_index(typeid(T)),
                                 std::shared_ptr<void>(static_cast<void*>(model), [](void*) {})});
    }

    // A model the program always has.
    template <class T> T& get() {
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

private:
    struct Kept {
        std::type_index type;
        std::shared_ptr<void> model;
    };
    void forget(const std::type_info& type) {
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->type == std::type_index(type)) {
                kept_.erase(it);
                return;
            }
    }
    std::vector<Kept> kept_;
};
