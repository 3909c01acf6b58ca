/*
 * Asks the session bus to hold the screen saver off and gives the hold back on destruction. The
 * constructor sends the request without waiting, and its answer, a cookie, lands in state shared
 * by the object and the answer's handler. Whichever of the destructor and the handler runs second
 * sends the release, so one goes out for a granted request in either order.
 */
#include "show/ScreenSaverInhibitor.h"

#ifdef VL_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace {
#ifdef VL_HAVE_QTDBUS
const char kService[] = "org.freedesktop.ScreenSaver";
const char kPath[] = "/org/freedesktop/ScreenSaver";
const char kInterface[] = "org.freedesktop.ScreenSaver";

void UnInhibit(std::uint32_t cookie) {
  QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
  // The stream operator takes the D-Bus type from the C++ type, so the cookie must stay a 32-bit
  // unsigned value.
  m << cookie;
  QDBusConnection::sessionBus().asyncCall(m);
}
#endif
}  // namespace

// Shared with the pending answer: an answer that comes after the show ended is undone at once.
struct ScreenSaverInhibitor::State {
  bool alive = true;
  bool haveCookie = false;
  std::uint32_t cookie = 0;
};

ScreenSaverInhibitor::ScreenSaverInhibitor() : state_(std::make_shared<State>()) {
#ifdef VL_HAVE_QTDBUS
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
  m << QStringLiteral("vlpresent") << QStringLiteral("A slide show is running");
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(m));
  std::shared_ptr<State> state = state_;
  // Captures the shared state, not this, because the inhibitor may be gone by then.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [state](QDBusPendingCallWatcher* w) {
    QDBusPendingReply<std::uint32_t> reply = *w;
    if (!reply.isError()) {
      if (state->alive) {
        state->haveCookie = true;
        state->cookie = reply.value();
      } else {
        UnInhibit(reply.value());
      }
    }
    w->deleteLater();
  });
  requested_ = true;
#endif
}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
  state_->alive = false;
#ifdef VL_HAVE_QTDBUS
  if (state_->haveCookie) UnInhibit(state_->cookie);
#endif
}
