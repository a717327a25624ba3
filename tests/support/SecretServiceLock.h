#pragma once

#include <libsecret/secret.h>

// Locks the private Secret Service's default collection, as a new keyring is
// while its password is still being asked for; true when it locked.
inline bool lockDefaultCollection() {
    GError* error = nullptr;
    bool locked = false;
    if (SecretService* service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error)) {
        SecretCollection* collection =
            secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
        if (collection) {
            GList* objects = g_list_append(nullptr, collection);
            locked = secret_service_lock_sync(service, objects, nullptr, nullptr, &error) > 0;
            g_list_free(objects);
            g_object_unref(collection);
        }
        g_object_unref(service);
    }
    g_clear_error(&error);
    return locked;
}
