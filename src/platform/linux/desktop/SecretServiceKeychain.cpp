#include "platform/linux/desktop/SecretServiceKeychain.h"

#include "platform/linux/desktop/GDeadline.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <libsecret/secret.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <thread>

using desktop_glib::Deadline;

namespace {

// MARK: the service's own prompts

// Set on the program's thread when a call met a prompt of the service's and
// declined it: perform() makes the call again where it may wait.
thread_local bool declinedPrompt = false;

// The program's main thread, turning its events through GLib's main context,
// as Qt does on Linux unless told otherwise.
bool onEventThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return false;
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && dispatcher->inherits("QEventDispatcherGlib");
}

// A prompt the service shows (a keyring to create or unlock) waits for the
// user, however long they take: it ends with their answer, their cancel or
// the service going away. The deadline is for a service that does not answer
// at all, so it is held meanwhile. The program's thread never waits for one:
// a loop turned there beneath a page's call could delete the page.
GVariant* answerPrompt(SecretPrompt* prompt, GCancellable* cancellable, const GVariantType* returnType,
                       GError** error) {
    if (onEventThread()) {
        // Left unshown: the call made again asks anew.
        declinedPrompt = true;
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK, "the keyring asks the user first");
        return nullptr;
    }
    const Deadline::Hold held(cancellable);
    GError* failure = nullptr;
    GVariant* result = secret_prompt_perform_sync(prompt, nullptr, cancellable, returnType, &failure);
    // Dismissed, or the service gone while it showed: no result and no error
    // either way, and nothing was done.
    if (!result && !failure)
        failure = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "the prompt was dismissed");
    if (failure)
        g_propagate_error(error, failure);
    return result;
}

GVariant* promptSync(SecretService*, SecretPrompt* prompt, GCancellable* cancellable,
                     const GVariantType* returnType, GError** error) {
    return answerPrompt(prompt, cancellable, returnType, error);
}

// The synchronous calls run the asynchronous ones on a private loop; the
// prompt is answered there too, and a dismissal completes the call (failed)
// rather than leaving it waiting for ever.
void promptAsync(SecretService* self, SecretPrompt* prompt, const GVariantType* returnType,
                 GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
    GTask* task = g_task_new(self, cancellable, callback, data);
    GError* error = nullptr;
    GVariant* result = answerPrompt(prompt, cancellable, returnType, &error);
    if (error)
        g_task_return_error(task, error);
    else
        g_task_return_pointer(task, result, result ? GDestroyNotify(g_variant_unref) : nullptr);
    g_object_unref(task);
}

GVariant* promptFinish(SecretService*, GAsyncResult* result, GError** error) {
    return static_cast<GVariant*>(g_task_propagate_pointer(G_TASK(result), error));
}

// A service of libsecret's own kind with the prompts above.
GType promptingServiceType() {
    static const GType type = [] {
        constexpr const char* name = "TallyoPromptingSecretService";
        if (const GType known = g_type_from_name(name))
            return known;
        GTypeInfo info{};
        info.class_size = sizeof(SecretServiceClass);
        info.class_init = [](gpointer klass, gpointer) {
            auto* service = static_cast<SecretServiceClass*>(klass);
            service->prompt_sync = promptSync;
            service->prompt_async = promptAsync;
            service->prompt_finish = promptFinish;
        };
        info.instance_size = sizeof(SecretService);
        return g_type_register_static(SECRET_TYPE_SERVICE, name, &info, GTypeFlags(0));
    }();
    return type;
}

// MARK: items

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
        // Our own connection, not libsecret's shared one: its prompts are ours.
        service = SECRET_SERVICE(secret_service_open_sync(promptingServiceType(), nullptr,
                                                          SECRET_SERVICE_NONE, cancellable, error.out()));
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

// Cancels `target` when `source` is cancelled, while it lives.
class Linked {
public:
    Linked(GCancellable* source, GCancellable* target) : source_(source) {
        id_ = g_cancellable_connect(
            source, G_CALLBACK(+[](GCancellable*, gpointer target) { g_cancellable_cancel(G_CANCELLABLE(target)); }),
            target, nullptr);
    }
    ~Linked() { g_cancellable_disconnect(source_, id_); }
    Linked(const Linked&) = delete;
    Linked& operator=(const Linked&) = delete;

private:
    GCancellable* source_;
    gulong id_ = 0;
};

} // namespace

// The keychain's own thread: the calls that wait for the user's answer to a
// prompt, one after another in the order asked.
struct SecretServiceKeychain::Worker {
    GCancellable* quit = g_cancellable_new();
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs;
    bool running = false; // a job is under way
    bool stopping = false;
    std::thread thread;

    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            jobs.clear();
        }
        // A prompt still up is withdrawn.
        g_cancellable_cancel(quit);
        changed.notify_one();
        if (thread.joinable())
            thread.join();
        g_object_unref(quit);
    }

    bool busy() {
        std::lock_guard lock(mutex);
        return running || !jobs.empty();
    }

    bool stopped() {
        std::lock_guard lock(mutex);
        return stopping;
    }

    void post(std::function<void()> job) {
        std::lock_guard lock(mutex);
        if (stopping)
            return;
        jobs.push_back(std::move(job));
        if (!thread.joinable())
            thread = std::thread([this] { run(); });
        changed.notify_one();
    }

    void run() {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (stopping)
                return;
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            running = true;
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            running = false;
        }
    }
};

SecretServiceKeychain::SecretServiceKeychain(std::chrono::milliseconds deadline)
    : deadline_(deadline), worker_(std::make_unique<Worker>()) {}

SecretServiceKeychain::~SecretServiceKeychain() = default;

bool SecretServiceKeychain::takeWriteLock(std::unique_lock<std::mutex>& lock) {
    // The program's thread never waits on a write that waits for the user.
    if (onEventThread())
        return lock.try_lock();
    lock.lock();
    return true;
}

void SecretServiceKeychain::perform(std::function<void()> work, std::function<void()> done) {
    if (!onEventThread()) {
        work();
        done();
        return;
    }
    // Tried here first: nothing to ask, and the answer is in at once. Behind
    // a call that waits for the user, the work waits its turn.
    if (!worker_->busy()) {
        declinedPrompt = false;
        work();
        if (!std::exchange(declinedPrompt, false)) {
            done();
            return;
        }
    }
    worker_->post([worker = worker_.get(), work = std::move(work), done = std::move(done)]() mutable {
        work();
        // A keychain going away withdrew the prompt: nothing was answered.
        if (worker->stopped())
            return;
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(done), Qt::QueuedConnection);
    });
}

std::optional<QByteArray> SecretServiceKeychain::read(const QString& account) {
    Deadline deadline(deadline_);
    const Linked quitting(worker_->quit, deadline.cancellable());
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
    const Linked quitting(worker_->quit, deadline.cancellable());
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
    const Linked quitting(worker_->quit, deadline.cancellable());
    Service service(deadline.cancellable());
    if (!service)
        return false;
    return search(service.service, account, SECRET_SEARCH_NONE, deadline.cancellable()).items != nullptr;
}

bool SecretServiceKeychain::add(const QString& account, const QByteArray& data,
                                KeychainAccessible accessible) {
    std::unique_lock lock(writeMutex_, std::defer_lock);
    if (!takeWriteLock(lock))
        return false;
    Deadline deadline(deadline_);
    const Linked quitting(worker_->quit, deadline.cancellable());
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
    std::unique_lock lock(writeMutex_, std::defer_lock);
    if (!takeWriteLock(lock))
        return false;
    Deadline deadline(deadline_);
    const Linked quitting(worker_->quit, deadline.cancellable());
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
    std::unique_lock lock(writeMutex_, std::defer_lock);
    if (!takeWriteLock(lock))
        return;
    Deadline deadline(deadline_);
    const Linked quitting(worker_->quit, deadline.cancellable());
    Service service(deadline.cancellable());
    Attributes attributes(account);
    if (!service || !attributes.table)
        return;
    ErrorHolder error;
    secret_service_clear_sync(service.service, schema(), attributes.table, deadline.cancellable(),
                              error.out());
}
