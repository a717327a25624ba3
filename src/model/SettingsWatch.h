#pragma once

#include "model/Store.h"

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

// Follows one field of the settings. When it changes, the handler runs on the
// next turn of the event loop, never inside the store's change signal; the
// same value again does nothing. Destroying the watch cancels it, including
// a delivery still waiting.
class SettingsWatch {
public:
    enum class First { skipped, delivered };

    // `map` picks the field from the settings; `handler` gets its new value.
    template <class Map, class Handler>
    SettingsWatch(Store& store, Map map, First first, QObject* context, Handler handler) {
        using T = std::decay_t<decltype(map(std::declval<const Preferences&>()))>;
        auto last = std::make_shared<T>(map(store.settings()));
        auto deliver = [context, handler, alive = alive_](const T& value) {
            QMetaObject::invokeMethod(
                context,
                [handler, value, alive] {
                    if (*alive)
                        handler(value);
                },
                Qt::QueuedConnection);
        };
        if (first == First::delivered)
            deliver(*last);
        connection_ =
            QObject::connect(&store, &Store::settingsChanged, context, [&store, map, last, deliver] {
                T now = map(store.settings());
                if (now == *last)
                    return;
                *last = std::move(now);
                deliver(*last);
            });
    }
    ~SettingsWatch() {
        *alive_ = false;
        QObject::disconnect(connection_);
    }
    SettingsWatch(const SettingsWatch&) = delete;
    SettingsWatch& operator=(const SettingsWatch&) = delete;

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QMetaObject::Connection connection_;
};

// Runs `handler` inside the store's change signal, but only when what `map`
// picks from the settings differs from the last time; the same value again
// does nothing. `map` may pick several fields (return a std::tuple) when the
// handler reads several. Ends with `context`.
template <class Map, class Handler>
QMetaObject::Connection watchSettings(Store& store, QObject* context, Map map, Handler handler) {
    using T = std::decay_t<decltype(map(std::declval<const Preferences&>()))>;
    auto last = std::make_shared<T>(map(store.settings()));
    return QObject::connect(&store, &Store::settingsChanged, context,
                            [&store, map = std::move(map), last, handler = std::move(handler)]() mutable {
                                T now = map(store.settings());
                                if (now == *last)
                                    return;
                                *last = std::move(now);
                                handler();
                            });
}
