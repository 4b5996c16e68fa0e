/*
 * Shows, replaces and closes desktop notifications through asynchronous D-Bus calls and turns the
 * server's signals into broadcasts. The public object is a thin handle on a shared state, which
 * running coroutines hold strongly and signal handlers weakly, so a call may outlive the object.
 * Two maps tie the application's ids to the server's numbers: a show fills them, and a close or
 * the server's closed signal empties them. Shows and closes take turns in one queue. The first
 * call that needs the server connects to the bus and subscribes to the signals.
 */
#include "clientcore/core/platform/freedesktop_notifications.h"

#include <gio/gio.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "clientcore/core/storage/async_turn_queue.h"
#include "engine/async/gio_async_call.h"
#include "engine/async/settle.h"

namespace velmora {

using engine::GioAsyncCall;
using engine::GioCallError;
using engine::platform::DesktopNotification;
using engine::platform::DesktopNotificationError;
using engine::platform::NotificationClosed;
using engine::platform::NotificationCloseReason;
using engine::platform::NotificationResponse;
using engine::platform::NotificationServer;
using engine::platform::NotificationUrgency;

namespace {

constexpr const char* kBusName = "org.freedesktop.Notifications";
constexpr const char* kObjectPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// The action the server reports for a press on the notification itself.
constexpr const char* kDefaultAction = "default";

// An owned GVariant reply.
struct Reply {
  // Moving leaves null behind, so the reference is dropped once, by the last holder.
  GVariant* value = nullptr;
  explicit Reply(GVariant* v) : value(v) {}
  Reply(Reply&& other) noexcept : value(std::exchange(other.value, nullptr)) {}
  Reply(const Reply&) = delete;
  ~Reply() {
    if (value) g_variant_unref(value);
  }
};

// Tested by error name and by GIO code, because GIO maps well-known bus errors to codes of its
// own.
bool isNoServer(const GioCallError& error) {
  const std::string& name = error.remoteName();
  return name == "org.freedesktop.DBus.Error.ServiceUnknown" ||
         name == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
         error.matches(G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
         error.matches(G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

std::string iconArgument(const std::string& icon) {
  if (icon.empty() || !g_path_is_absolute(icon.c_str())) return icon;
  char* uri = g_filename_to_uri(icon.c_str(), nullptr, nullptr);
  std::string text = uri ? uri : "";
  g_free(uri);
  return text;
}

guchar urgencyByte(NotificationUrgency urgency) {
  switch (urgency) {
    case NotificationUrgency::low:
      return 0;
    case NotificationUrgency::normal:
      return 1;
    case NotificationUrgency::critical:
      return 2;
  }
  // Reached only for a value outside the enumeration.
  return 1;
}

NotificationCloseReason reasonOf(guint32 code) {
  switch (code) {
    case 1:
      return NotificationCloseReason::expired;
    case 2:
      return NotificationCloseReason::dismissed;
    case 3:
      return NotificationCloseReason::closedByApp;
    default:
      return NotificationCloseReason::other;
  }
}

// Text that the server may read as markup, escaped so that it shows as written.
std::string escapedMarkup(const std::string& text) {
  char* escaped = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
  std::string out = escaped;
  g_free(escaped);
  return out;
}

}  // namespace

// The two maps mirror each other: the serverId of an entry in byAppId leads back to the same id in
// byServerId. Change them only through forget() and remember(), since onSignal() relies on this
// when it calls at().
struct FreedesktopNotifications::Shared {
  struct Entry {
    guint32 serverId = 0;
    // Kept on this side, because a signal brings back the server's number and the action but no
    // payload.
    std::optional<std::string> payload;
  };

  FreedesktopNotificationsOptions options;
  GDBusConnection* connection = nullptr;
  guint actionSubscription = 0;
  guint closedSubscription = 0;
  std::string defaultActionLabel;
  std::map<std::int64_t, Entry> byAppId;
  std::map<guint32, std::int64_t> byServerId;
  // A turn lasts for a whole show or close. Without it, two quick shows of one id could both find
  // no server number and put up two notifications.
  AsyncTurnQueue turns;
  engine::Broadcast<NotificationResponse> responses;
  engine::Broadcast<NotificationClosed> closed;
  // Set while the owning object exists; the signal handlers announce nothing after it went.
  bool open = true;

  ~Shared() {
    // The session bus connection is shared within the process and may live on after this
    // reference, so the subscriptions must be removed and not left to end with it.
    if (connection) {
      if (actionSubscription) g_dbus_connection_signal_unsubscribe(connection, actionSubscription);
      if (closedSubscription) g_dbus_connection_signal_unsubscribe(connection, closedSubscription);
      g_object_unref(connection);
    }
  }

  void forget(std::int64_t appId) {
    auto it = byAppId.find(appId);
    if (it == byAppId.end()) return;
    // The server's side goes first, as its key is read from the entry that the next line erases.
    byServerId.erase(it->second.serverId);
    byAppId.erase(it);
  }

  void remember(std::int64_t appId, guint32 serverId, std::optional<std::string> payload) {
    // If id 7 was shown as 12 and the server now answers 15, the pair 7 and 12 goes before 7 and
    // 15 are joined. Otherwise a late signal for 12 would still reach id 7.
    forget(appId);
    // A server that reuses a number for a new notification ends the old one's mapping.
    if (auto old = byServerId.find(serverId); old != byServerId.end()) byAppId.erase(old->second);
    byAppId[appId] = Entry{serverId, std::move(payload)};
    byServerId[serverId] = appId;
  }

  void subscribe() {
    // Each subscription owns a weak pointer on the heap, which its destroy callback deletes. A
    // strong one would keep the state alive for as long as the subscription, and the subscription
    // ends only with the state.
    auto* forAction = new std::weak_ptr<Shared>(weakSelf);
    actionSubscription = g_dbus_connection_signal_subscribe(
        connection, kBusName, kInterface, "ActionInvoked", kObjectPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        &Shared::onSignal, forAction,
        [](gpointer data) { delete static_cast<std::weak_ptr<Shared>*>(data); });
    auto* forClosed = new std::weak_ptr<Shared>(weakSelf);
    closedSubscription = g_dbus_connection_signal_subscribe(
        connection, kBusName, kInterface, "NotificationClosed", kObjectPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, &Shared::onSignal, forClosed,
        [](gpointer data) { delete static_cast<std::weak_ptr<Shared>*>(data); });
  }

  static void onSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                       GVariant* parameters, gpointer data) {
    // The strong reference lasts until the handler returns, so a listener may destroy the owning
    // object during an emit without the broadcast vanishing under it.
    std::shared_ptr<Shared> self = static_cast<std::weak_ptr<Shared>*>(data)->lock();
    if (!self || !self->open) return;
    // The type is tested first because g_variant_get must not be given a format that does not fit
    // the value.
    if (g_strcmp0(signal, "ActionInvoked") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      guint32 serverId = 0;
      const gchar* action = nullptr;
      // The action text is borrowed from parameters and is copied into the response below.
      g_variant_get(parameters, "(u&s)", &serverId, &action);
      auto known = self->byServerId.find(serverId);
      // The number may belong to another application's notification or to one already forgotten;
      // both are ignored.
      if (known == self->byServerId.end()) return;
      NotificationResponse response{.id = known->second, .actionId = std::nullopt, .payload = std::nullopt};
      // A press on the notification itself leaves actionId empty, so listeners can tell it from a
      // button.
      if (g_strcmp0(action, kDefaultAction) != 0) response.actionId = action;
      response.payload = self->byAppId.at(known->second).payload;
      self->responses.emit(response);
    } else if (g_strcmp0(signal, "NotificationClosed") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
      guint32 serverId = 0;
      guint32 reason = 0;
      g_variant_get(parameters, "(uu)", &serverId, &reason);
      auto known = self->byServerId.find(serverId);
      if (known == self->byServerId.end()) return;
      // Copied, because forget() erases the element that known points to.
      const std::int64_t appId = known->second;
      // Forgotten before it is announced, so a closeOn() still waiting for its reply finds no
      // entry and does not announce the close a second time.
      self->forget(appId);
      self->closed.emit(NotificationClosed{appId, reasonOf(reason)});
    }
  }

  // Set by the constructor of the owning object and needed by subscribe(), so it must be in place
  // before the first call to the server.
  std::weak_ptr<Shared> weakSelf;
};

namespace {

using Shared = FreedesktopNotifications::Shared;

// The session bus, connected once; throws GioCallError or TimeoutError when there is none.
engine::Task<GDBusConnection*> busOf(std::shared_ptr<Shared> shared) {
  // The returned pointer is borrowed: the reference stays with the shared state, which the caller
  // must keep alive while using it.
  if (shared->connection) co_return shared->connection;
  // Built before the co_await: GCC 12 destroys a capturing lambda inside a co_await expression twice.
  const GioAsyncCall<GDBusConnection*>::Start start = [](GCancellable* cancellable, GAsyncReadyCallback done,
                                                         gpointer data) {
    g_bus_get(G_BUS_TYPE_SESSION, cancellable, done, data);
  };
  const GioAsyncCall<GDBusConnection*>::Finish finish = [](GAsyncResult* result, GError** error) {
    return g_bus_get_finish(result, error);
  };
  GDBusConnection* connection =
      co_await GioAsyncCall<GDBusConnection*>(start, finish, shared->options.callLimit);
  if (shared->connection) {
    // Another call connected while this one waited: both have the same bus.
    g_object_unref(connection);
  } else {
    shared->connection = connection;
    // Subscribed as soon as the connection is stored, before any notification is sent over it, so
    // no click or close of ours goes unheard. It runs once for each shared state.
    shared->subscribe();
  }
  co_return shared->connection;
}

// Calls one method of the notification server; the reply, or GioCallError / TimeoutError.
engine::Task<Reply> callServer(std::shared_ptr<Shared> shared, const char* method, GVariant* parameters,
                               const GVariantType* replyType) {
  // Owned here until the call takes it, so that a failed connection does not leak it.
  if (parameters) g_variant_ref_sink(parameters);
  // Drops the reference at each way out, including an exception from either await. Because the
  // value is no longer floating, the D-Bus call takes a reference of its own instead of consuming
  // this one.
  struct Sink {
    GVariant* value;
    ~Sink() {
      if (value) g_variant_unref(value);
    }
  } sink{parameters};
  GDBusConnection* connection = co_await busOf(shared);
  // One limit serves twice: as the timeout of the D-Bus call and as that of the awaiting wrapper.
  const int limit = static_cast<int>(shared->options.callLimit.count());
  // The captured pointers hold because this frame keeps shared, which owns the connection, and
  // sink, which owns the parameters. The method name must outlive the task, as the string literals
  // passed to it do.
  const GioAsyncCall<GVariant*>::Start start = [connection, method, parameters, replyType, limit](
                                                   GCancellable* cancellable, GAsyncReadyCallback done,
                                                   gpointer data) {
    g_dbus_connection_call(connection, kBusName, kObjectPath, kInterface, method, parameters, replyType,
                           G_DBUS_CALL_FLAGS_NONE, limit, cancellable, done, data);
  };
  const GioAsyncCall<GVariant*>::Finish finish = [connection](GAsyncResult* result, GError** error) {
    return g_dbus_connection_call_finish(connection, result, error);
  };
  GVariant* reply = co_await GioAsyncCall<GVariant*>(start, finish, shared->options.callLimit);
  co_return Reply(reply);
}

// The server's capabilities; throws like callServer.
engine::Task<std::vector<std::string>> capabilitiesOf(std::shared_ptr<Shared> shared) {
  Reply reply = co_await callServer(shared, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"));
  std::vector<std::string> capabilities;
  // g_variant_get allocates this iterator, so it is freed below. The strings it yields are
  // borrowed from the reply and are copied into the vector.
  GVariantIter* iter = nullptr;
  g_variant_get(reply.value, "(as)", &iter);
  const gchar* capability = nullptr;
  while (g_variant_iter_loop(iter, "&s", &capability)) capabilities.emplace_back(capability);
  g_variant_iter_free(iter);
  co_return capabilities;
}

// The failure of a call as the callers of show() and close() see it.
DesktopNotificationError notificationFailure(const std::exception_ptr& failure) {
  // Rethrowing is the way to sort a stored exception by type. Another type than these two would
  // pass through unchanged, so callers store only these.
  try {
    std::rethrow_exception(failure);
  } catch (const GioCallError& error) {
    // The order matters: a missing server also carries a remote error name and would otherwise be
    // reported as a refusal. With no name left, the failure arose on this side of the bus.
    if (isNoServer(error))
      return DesktopNotificationError("No notification server answers on the session bus");
    if (!error.remoteName().empty())
      return DesktopNotificationError("The notification server refused the call (" + error.remoteName() +
                                      ")");
    return DesktopNotificationError("The notification server could not be reached");
  } catch (const engine::TimeoutError&) {
    return DesktopNotificationError("The notification server did not answer in time");
  }
  return DesktopNotificationError("The notification server could not be reached");
}

GVariant* notifyParameters(const Shared& shared, const DesktopNotification& notification, guint32 replaces,
                           bool bodyMarkup) {
  // The protocol wants a flat list in which each id is followed by its label, so two buttons after
  // the default pair make six strings.
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&actions, "s", kDefaultAction);
  g_variant_builder_add(&actions, "s", shared.defaultActionLabel.c_str());
  for (const auto& action : notification.actions) {
    g_variant_builder_add(&actions, "s", action.id.c_str());
    g_variant_builder_add(&actions, "s", action.label.c_str());
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(urgencyByte(notification.urgency)));
  if (!notification.category.empty())
    g_variant_builder_add(&hints, "{sv}", "category", g_variant_new_string(notification.category.c_str()));
  if (!shared.options.desktopEntry.empty())
    g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                          g_variant_new_string(shared.options.desktopEntry.c_str()));
  const std::string icon = iconArgument(notification.iconName);
  // Escaped only for a server that reads markup; another one would show the escape sequences to
  // the user as they stand.
  const std::string body = bodyMarkup ? escapedMarkup(notification.body) : notification.body;
  // -1 leaves the duration to the server, while an explicit 0 asks for a notification that does
  // not expire.
  const gint32 expire = notification.expireAfterMs ? *notification.expireAfterMs : -1;
  // This call consumes both builders. The result is a floating reference, which callServer() takes
  // over.
  return g_variant_new("(susssasa{sv}i)", shared.options.appName.c_str(), replaces, icon.c_str(),
                       notification.title.c_str(), body.c_str(), &actions, &hints, expire);
}

// A nul is refused because the texts are passed on as C strings and would end there.
bool validText(const std::string& text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) &&
         text.find('\0') == std::string::npos;
}

// GVariant strings must be valid UTF-8, so the texts are tested before one is built. An action
// named "default" would come back as a press on the notification itself. The payload is not
// tested, as it is never sent.
void checkNotification(const DesktopNotification& notification) {
  bool valid = validText(notification.title) && validText(notification.body) &&
               validText(notification.category) && validText(notification.iconName);
  for (const auto& action : notification.actions) {
    valid = valid && !action.id.empty() && action.id != kDefaultAction && validText(action.id) &&
            validText(action.label);
  }
  if (!valid) throw std::invalid_argument("A notification text is not UTF-8, or an action id is reserved");
}

engine::Task<void> showOn(std::shared_ptr<Shared> shared, DesktopNotification notification) {
  // Runs before the turn is taken, so a bad notification throws without waiting or reaching the
  // server.
  checkNotification(notification);
  AsyncTurnQueue::Turn turn = co_await shared->turns.acquire();
  // Only a call that failed or timed out becomes a DesktopNotificationError; a cancellation (never one of
  // these two types) and a fault of our own go on as they are.
  std::exception_ptr failure;
  try {
    // Asked at each show, so a server that was replaced in the meantime is judged by what it can
    // do now.
    const std::vector<std::string> capabilities = co_await capabilitiesOf(shared);
    bool bodyMarkup = false;
    for (const auto& capability : capabilities) bodyMarkup = bodyMarkup || capability == "body-markup";
    // Looked up after the await, because a closed signal may have removed the entry while this
    // call waited.
    const auto shown = shared->byAppId.find(notification.id);
    // 0 asks for a new notification, and any other number replaces the one that carries it.
    const guint32 replaces = shown == shared->byAppId.end() ? 0 : shown->second.serverId;
    GVariant* parameters = notifyParameters(*shared, notification, replaces, bodyMarkup);
    Reply reply = co_await callServer(shared, "Notify", parameters, G_VARIANT_TYPE("(u)"));
    guint32 serverId = 0;
    g_variant_get(reply.value, "(u)", &serverId);
    // Reached only with a reply in hand; after a failed call the earlier mapping stays as it was.
    shared->remember(notification.id, serverId, notification.payload);
  } catch (const GioCallError&) {
    failure = std::current_exception();
  } catch (const engine::TimeoutError&) {
    failure = std::current_exception();
  }
  if (failure) throw notificationFailure(failure);
}

engine::Task<void> closeOn(std::shared_ptr<Shared> shared, std::int64_t id) {
  AsyncTurnQueue::Turn turn = co_await shared->turns.acquire();
  const auto shown = shared->byAppId.find(id);
  // An id that was never shown or is already closed counts as done, without a call or an
  // announcement.
  if (shown == shared->byAppId.end()) co_return;
  // Copied before the await, since a signal arriving meanwhile may erase the entry that shown
  // points to.
  const guint32 serverId = shown->second.serverId;
  // As in showOn(): only a failed or timed-out call becomes a DesktopNotificationError.
  std::exception_ptr failure;
  try {
    (void)co_await callServer(shared, "CloseNotification", g_variant_new("(u)", serverId), nullptr);
  } catch (const GioCallError&) {
    failure = std::current_exception();
  } catch (const engine::TimeoutError&) {
    failure = std::current_exception();
  }
  // The mapping is kept on failure, so the same id can be closed again later.
  if (failure) throw notificationFailure(failure);
  // The server's NotificationClosed usually comes first; when it has not, the close is announced here, once.
  const auto still = shared->byAppId.find(id);
  // A missing entry means that onSignal() has already announced the close, and another number
  // means that the id now names a different notification.
  if (still != shared->byAppId.end() && still->second.serverId == serverId) {
    shared->forget(id);
    if (shared->open) shared->closed.emit(NotificationClosed{id, NotificationCloseReason::closedByApp});
  }
}

// The server's capabilities and name; throws when it does not answer.
engine::Task<NotificationServer> askServer(std::shared_ptr<Shared> shared) {
  NotificationServer server;
  server.capabilities = co_await capabilitiesOf(shared);
  Reply information = co_await callServer(shared, "GetServerInformation", nullptr, G_VARIANT_TYPE("(ssss)"));
  const gchar* name = nullptr;
  // The null pointers skip the fields after the name. The name is borrowed from the reply, so it
  // is copied while the reply lives.
  g_variant_get(information.value, "(&s&s&s&s)", &name, nullptr, nullptr, nullptr);
  server.name = name ? name : "";
  // Set after both calls have succeeded, so a server that answers only the first is not reported
  // as answering.
  server.answering = true;
  co_return server;
}

// A server that does not answer, for whatever reason, is reported as one that is not there.
engine::Task<NotificationServer> queryOn(std::shared_ptr<Shared> shared) {
  // settle() turns an exception into an outcome, so a failure gives the default value with
  // answering left unset. No turn is taken, so a query need not wait for a show in progress.
  engine::JobOutcome<NotificationServer> asked = co_await engine::settle(askServer(std::move(shared)));
  co_return asked.failed() ? NotificationServer{} : asked.take();
}

}  // namespace

FreedesktopNotifications::FreedesktopNotifications(FreedesktopNotificationsOptions options)
    : shared_(std::make_shared<Shared>()) {
  shared_->options = std::move(options);
  // This cannot happen inside Shared itself, because no shared pointer to it exists until
  // make_shared has returned.
  shared_->weakSelf = shared_;
}

// Only silences the announcements. Tasks still running hold the state and finish their calls, and
// the last holder removes the subscriptions.
FreedesktopNotifications::~FreedesktopNotifications() { shared_->open = false; }

engine::Task<void> FreedesktopNotifications::show(DesktopNotification notification) {
  // The task gets its own shared pointer and the moved notification, so it does not depend on this
  // object or on the caller's copy.
  return showOn(shared_, std::move(notification));
}

engine::Task<void> FreedesktopNotifications::close(std::int64_t id) { return closeOn(shared_, id); }

engine::Task<NotificationServer> FreedesktopNotifications::queryServer() { return queryOn(shared_); }

// Takes effect with the next show; a notification already on the desktop keeps the label it was
// sent with until it is replaced.
void FreedesktopNotifications::setDefaultActionLabel(std::string label) {
  // A label that D-Bus cannot carry is left out rather than breaking every later notification.
  shared_->defaultActionLabel = validText(label) ? std::move(label) : std::string();
}

// The reference points into the shared state, so do not keep it beyond the life of this object.
engine::Broadcast<NotificationResponse>& FreedesktopNotifications::responses() { return shared_->responses; }

engine::Broadcast<NotificationClosed>& FreedesktopNotifications::closed() { return shared_->closed; }

}  // namespace velmora
