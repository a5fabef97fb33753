/*
 * Shows pop-ups by calling the notification server over D-Bus. Both start() and show() build a
 * method call and await callOn(), which turns a missing bus, an error reply or a timeout into an
 * exception. start() must succeed first, since show() sends the settings it keeps.
 */
#include "freedesktop_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <QCoroSignal>
#include <memory>
#include <stdexcept>

namespace {
constexpr auto service = "org.freedesktop.Notifications";
constexpr auto path = "/org/freedesktop/Notifications";
constexpr auto interface = "org.freedesktop.Notifications";
constexpr int answerWithinMs = 5000;

// The call's reply, or an exception with the bus's error.
QCoro::Task<QDBusMessage> callOn(QDBusConnection bus, QDBusMessage call)
{
    if (!bus.isConnected())
        throw std::runtime_error("No session bus");
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call, answerWithinMs));
    // A call may already be finished here; its reply is then read without suspending.
    if (!watcher->isFinished())
        co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    const QDBusMessage reply = watcher->reply();
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw std::runtime_error((reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString());
    co_return reply;
}
}

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QObject* parent)
    : DesktopNotifications(parent), m_bus(std::move(bus))
{
}

QCoro::Task<> FreedesktopNotifications::start(Settings settings)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface,
                                                             QStringLiteral("GetServerInformation"));
    co_await callOn(m_bus, call);
    // Kept only once the server has answered, so a failed start leaves the earlier settings in
    // place.
    m_settings = std::move(settings);
}

QCoro::Task<> FreedesktopNotifications::show(int id, QString title, QString body)
{
    Q_UNUSED(id)   // the server numbers its pop-ups itself; ours would replace another's
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), m_settings.desktopEntry}};
    // Notify takes its arguments by position and exact D-Bus type, hence uint(0), which replaces
    // no earlier pop-up, and int(-1), which leaves the display time to the server.
    call << m_settings.appName << uint(0) << QString() << title << body.toHtmlEscaped() << QStringList() << hints
         << int(-1);
    co_await callOn(m_bus, call);
}
