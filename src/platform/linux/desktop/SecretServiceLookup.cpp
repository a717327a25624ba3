#include "platform/linux/desktop/SecretServiceLookup.h"

#include "platform/linux/desktop/GDeadline.h"

#include <libsecret/secret.h>

#include <QTimeZone>

using desktop_glib::Deadline;

namespace {

// Errors are dropped unprinted: their messages could name the item.
struct Error {
    GError* error = nullptr;
    ~Error() { g_clear_error(&error); }
};

struct Table {
    GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    ~Table() { g_hash_table_unref(table); }
};

struct Items {
    GList* items = nullptr;
    ~Items() { g_list_free_full(items, g_object_unref); }
};

struct Service {
    SecretService* service = nullptr;
    explicit Service(GCancellable* cancellable) {
        Error error;
        service = secret_service_get_sync(SECRET_SERVICE_NONE, cancellable, &error.error);
    }
    ~Service() {
        if (service)
            g_object_unref(service);
    }
};

QString attributeOf(SecretItem* item, const QByteArray& name) {
    GHashTable* attributes = secret_item_get_attributes(item);
    if (!attributes)
        return {};
    const auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, name.constData()));
    QString text = value ? QString::fromUtf8(value) : QString();
    g_hash_table_unref(attributes);
    return text;
}

} // namespace

SecretServiceLookup::SecretServiceLookup(std::chrono::milliseconds deadline) : deadline_(deadline) {}

std::optional<QList<ForeignSecrets::Item>> SecretServiceLookup::list(const QString& attribute,
                                                                     const QString& prefix) {
    Deadline deadline(deadline_);
    Service service(deadline.cancellable());
    if (!service.service)
        return std::nullopt;
    // Every item's attributes (no secrets, nothing unlocked); the prefix is
    // matched here, as the service matches whole values only.
    Table none;
    Error error;
    Items found;
    found.items = secret_service_search_sync(service.service, nullptr, none.table, SECRET_SEARCH_ALL,
                                             deadline.cancellable(), &error.error);
    if (error.error)
        return std::nullopt;
    const QByteArray name = attribute.toUtf8();
    QList<Item> items;
    for (GList* l = found.items; l; l = l->next) {
        auto* item = static_cast<SecretItem*>(l->data);
        const QString value = attributeOf(item, name);
        if (value.isEmpty() || !value.startsWith(prefix))
            continue;
        const guint64 modified = secret_item_get_modified(item);
        Item entry{value, std::nullopt};
        if (modified)
            entry.modified = QDateTime::fromSecsSinceEpoch(qint64(modified), Qt::UTC);
        items.append(entry);
    }
    return items;
}

ForeignSecrets::Secret SecretServiceLookup::read(const QString& attribute, const QString& value) {
    Deadline deadline(deadline_);
    Service service(deadline.cancellable());
    if (!service.service)
        return {Status::refused, {}};
    Table match;
    g_hash_table_insert(match.table, g_strdup(attribute.toUtf8().constData()),
                        g_strdup(value.toUtf8().constData()));
    Error error;
    Items found;
    // Unlocking asks the user; a prompt left unanswered ends at the deadline.
    found.items = secret_service_search_sync(
        service.service, nullptr, match.table,
        SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS),
        deadline.cancellable(), &error.error);
    if (error.error)
        return {Status::refused, {}};
    if (!found.items)
        return {Status::missing, {}};
    for (GList* l = found.items; l; l = l->next) {
        auto* item = static_cast<SecretItem*>(l->data);
        if (SecretValue* secret = secret_item_get_secret(item)) {
            gsize length = 0;
            const gchar* bytes = secret_value_get(secret, &length);
            QByteArray data(bytes, qsizetype(length));
            secret_value_unref(secret);
            return {Status::found, data};
        }
    }
    // Found but still locked: the user or the keyring said no.
    return {Status::refused, {}};
}
