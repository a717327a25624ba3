#include "platform/linux/desktop/SecretServiceKeychain.h"

#include "platform/linux/desktop/GDeadline.h"

#include <libsecret/secret.h>

using desktop_glib::Deadline;

namespace {

const SecretSchema* schema() {
    static const SecretSchema value = [] {
        SecretSchema schema{};
        schema.name = keychainService;
        // Items are found by service and account alone, as other tools write them.
        schema.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        schema.attributes[2] = {"accessible", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return schema;
    }();
    return &value;
}

// Owned GLib values, released on every path. Errors are dropped without being
// printed: their messages could name the item.
struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() { g_clear_error(&error); }
    GError** out() { return &error; }
};

struct Attributes {
    GHashTable* table;
    explicit Attributes(const QString& account)
        : table(secret_attributes_build(schema(), "service", keychainService, "account",
                                        account.toUtf8().constData(), nullptr)) {}
    Attributes(const QString& account, KeychainAccessible accessible)
        : table(secret_attributes_build(schema(), "service", keychainService, "account",
                                        account.toUtf8().constData(), "accessible",
                                        keychainAccessibleName(accessible).toUtf8().constData(), nullptr)) {}
    ~Attributes() {
        if (table)
            g_hash_table_unref(table);
    }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
};

struct Value {
    SecretValue* value;
    explicit Value(const QByteArray& data)
        : value(secret_value_new(data.constData(), data.size(), "application/octet-stream")) {}
    ~Value() { secret_value_unref(value); }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
};

struct Service {
    SecretService* service;
    explicit Service(GCancellable* cancellable) {
        ErrorHolder error;
        service = secret_service_get_sync(SECRET_SERVICE_NONE, cancellable, error.out());
    }
    ~Service() {
        if (service)
            g_object_unref(service);
    }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
    explicit operator bool() const { return service != nullptr; }
};

struct ItemList {
    GList* items = nullptr;
    ~ItemList() { g_list_free_full(items, g_object_unref); }
};

ItemList search(SecretService* service, const QString& account, SecretSearchFlags flags,
                GCancellable* cancellable) {
    ItemList list;
    Attributes attributes(account);
    if (!attributes.table)
        return list;
    ErrorHolder error;
    list.items =
        secret_service_search_sync(service, schema(), attributes.table, flags, cancellable, error.out());
    return list;
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain(std::chrono::milliseconds deadline) : deadline_(deadline) {}

std::optional<QByteArray> SecretServiceKeychain::read(const QString& account) {
    Deadline deadline(deadline_);
    Service service(deadline.cancellable());
    Attributes attributes(account);
    if (!service || !attributes.table)
        return std::nullopt;
    ErrorHolder error;
    SecretValue* value = secret_service_lookup_sync(service.service, schema(), attributes.table,
                                                    deadline.cancellable(), error.out());
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    QByteArray data(bytes, qsizetype(length));
    secret_value_unref(value);
    return data;
}

KeychainLookup SecretServiceKeychain::lookup(const QString& account) {
    Deadline deadline(deadline_);
    Service service(deadline.cancellable());
    Attributes attributes(account);
    if (!service || !attributes.table)
        return {KeychainLookup::Status::failed, {}};
    ErrorHolder error;
    SecretValue* value = secret_service_lookup_sync(service.service, schema(), attributes.table,
                                                    deadline.cancellable(), error.out());
    // No value and no error is the service's word that there is no such item.
    if (!value)
        return {error.error ? KeychainLookup::Status::failed : KeychainLookup::Status::missing, {}};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    QByteArray data(bytes, qsizetype(length));
    secret_value_unref(value);
    return {KeychainLookup::Status::found, data};
}

bool SecretServiceKeychain::contains(const QString& account) {
    Deadline deadline(deadline_);
    Service service(deadline.cancellable());
    if (!service)
        return false;
    return search(service.service, account, SECRET_SEARCH_NONE, deadline.cancellable()).items != nullptr;
}

bool SecretServiceKeychain::add(const QString& account, const QByteArray& data,
                                KeychainAccessible accessible) {
    std::lock_guard lock(writeMutex_);
    Deadline deadline(deadline_);
    Service service(deadline.cancellable());
    if (!service)
        return false;
    // Storing replaces an item with equal attributes, and one added with
    // another class would not even match: look first so an existing item,
    // locked or not, is never touched.
    ErrorHolder searchError;
    {
        Attributes lookup(account);
        if (!lookup.table)
            return false;
        GList* existing =
            secret_service_search_sync(service.service, schema(), lookup.table, SECRET_SEARCH_NONE,
                                       deadline.cancellable(), searchError.out());
        if (existing) {
            g_list_free_full(existing, g_object_unref);
            return false;
        }
    }
    // A failed search (refused, cancelled) is no proof that the item is absent.
    if (searchError.error)
        return false;
    Attributes attributes(account, accessible);
    if (!attributes.table)
        return false;
    Value value(data);
    ErrorHolder error;
    return secret_service_store_sync(service.service, schema(), attributes.table, SECRET_COLLECTION_DEFAULT,
                                     account.toUtf8().constData(), value.value, deadline.cancellable(),
                                     error.out());
}

bool SecretServiceKeychain::update(const QString& account, const QByteArray& data) {
    std::lock_guard lock(writeMutex_);
    Deadline deadline(deadline_);
    Service service(deadline.cancellable());
    if (!service)
        return false;
    ItemList found =
        search(service.service, account, SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK),
               deadline.cancellable());
    if (!found.items)
        return false;
    Value value(data);
    bool updated = true;
    // Every match gets the value, so whichever one a read finds is current.
    for (GList* node = found.items; node; node = node->next) {
        ErrorHolder error;
        if (!secret_item_set_secret_sync(SECRET_ITEM(node->data), value.value, deadline.cancellable(),
                                         error.out()))
            updated = false;
    }
    return updated;
}

void SecretServiceKeychain::remove(const QString& account) {
    std::lock_guard lock(writeMutex_);
    Deadline deadline(deadline_);
    Service service(deadline.cancellable());
    Attributes attributes(account);
    if (!service || !attributes.table)
        return;
    ErrorHolder error;
    secret_service_clear_sync(service.service, schema(), attributes.table, deadline.cancellable(),
                              error.out());
}
