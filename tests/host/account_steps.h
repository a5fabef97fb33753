#pragma once
#include "quick_items.h"
#include "running_app.h"

#include "features/auth/providers/firebase_auth_notifier.h"
#include "router/router.h"
#include "support/database_test_support.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

// Steps of a new owner's way into the running program, shared by the road tests.
namespace AccountSteps {

// Signed out and in again: the owner's only store opens on its till ("Open" where the store
// list waits for it). False, the location where it stopped in `stoppedAt`, when it does not.
inline bool signInAgainToTheTill(RunningApp& app, FirebaseAuthNotifier& auth, const QString& email,
                                 const QString& password, QString& stoppedAt)
{
    Router& router = app.router();
    awaitTask(auth.signOut());
    if (!QTest::qWaitFor([&] { return router.location() == QStringLiteral("/login"); }, 20000)
        || !awaitTask(auth.signIn(email, password))) {
        stoppedAt = router.location();
        return false;
    }
    QQuickView* view = app.view();
    const bool onTill = QTest::qWaitFor([&] {
        if (QQuickItem* open = findItem(view, "openButton"); open && open->isVisible() && open->isEnabled()
            && router.location() != QStringLiteral("/billing"))
            QMetaObject::invokeMethod(open, "clicked");
        return router.location() == QStringLiteral("/billing");
    }, 60000);
    stoppedAt = router.location();
    return onTill;
}

// Saved only when the named variable gives a folder, for the pictures of a change.
inline void savePicture(QQuickView* view, const char* folderVariable, const QString& name)
{
    if (const QByteArray dir = qgetenv(folderVariable); !dir.isEmpty()) {
        QTest::qWait(500);
        view->grabWindow().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
    }
}

// The code of the one e-mail to the address in the outbox.
inline QString mailedCode(const QString& outboxFolder, const QString& email, const QStringList& skip = {})
{
    QDir outbox(outboxFolder);
    for (const QString& name : outbox.entryList({"*.eml"}, QDir::Files)) {
        if (skip.contains(name))
            continue;
        QFile file(outbox.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        if (text.contains("To: " + email))
            return QRegularExpression("code is (\\d{6})").match(text).captured(1);
    }
    return {};
}

// A new account whose address is verified by the code the outbox holds, signed in, made
// without the pages.
inline bool registerVerified(FirebaseAuthNotifier& auth, const QString& outboxFolder, const QString& email,
                             const QString& name, const QString& password)
{
    return awaitTask(auth.registerAccount(email, name, password)) && awaitTask(auth.sendRegistrationOTP(email))
           && awaitTask(auth.verifyRegistrationOTP(email, mailedCode(outboxFolder, email)))
           && awaitTask(auth.markEmailVerified());
}

// Clicks only what a user could: a visible, enabled item.
inline bool click(QQuickView* view, const QString& name)
{
    QQuickItem* item = findItem(view, name);
    return item && item->isVisible() && item->isEnabled() && QMetaObject::invokeMethod(item, "clicked");
}

// Waits for the item to take a click and clicks it once: QTRY_VERIFY would evaluate a click a
// second time after it succeeds.
inline bool clickWhenReady(QQuickView* view, const QString& name, int timeout = 10000)
{
    return QTest::qWaitFor([&] { return click(view, name); }, timeout);
}

// From the empty store selector, a first restaurant made and opened on the till.
inline bool openFirstRestaurant(RunningApp& app, const QString& restaurantName)
{
    QQuickView* view = app.view();
    if (!clickWhenReady(view, QStringLiteral("createFirstRestaurantButton"), 20000))
        return false;
    QQuickItem* name = nullptr;
    if (!QTest::qWaitFor([&] {
            name = findItem(view, QStringLiteral("restaurantNameField"));
            return name && name->isVisible();
        }, 10000))
        return false;
    name->setProperty("text", restaurantName);
    QObject* dialog = view->rootObject()->findChild<QObject*>(QStringLiteral("createDialog"));
    if (!dialog || !QMetaObject::invokeMethod(dialog, "accept"))
        return false;
    // The store list opens the only store by itself; "Open" is the way in otherwise.
    return QTest::qWaitFor([&] {
        if (app.router().location() == QStringLiteral("/billing"))
            return true;
        click(view, QStringLiteral("openButton"));
        return false;
    }, 30000);
}

// A new owner registered with a verified address, signed in at the sign-in screen and on the
// till of a first restaurant made from the empty store selector.
inline bool newOwnerOnTheTill(RunningApp& app, const QString& outboxFolder, const QString& email, const QString& name,
                              const QString& password, const QString& restaurant)
{
    Router& router = app.router();
    FirebaseAuthNotifier& auth = app.context()->auth();
    const auto reaches = [&](const QString& location) {
        return QTest::qWaitFor([&] { return router.location() == location; }, 20000);
    };
    if (!reaches(QStringLiteral("/login")) || !awaitTask(auth.registerAccount(email, name, password))
        || !reaches(QStringLiteral("/verify-email")) || !awaitTask(auth.sendRegistrationOTP(email))
        || !awaitTask(auth.verifyRegistrationOTP(email, mailedCode(outboxFolder, email)))
        || !awaitTask(auth.markEmailVerified()) || !reaches(QStringLiteral("/shop-setup")))
        return false;
    awaitTask(auth.signOut());
    if (!reaches(QStringLiteral("/login")))
        return false;
    findItem(app.view(), QStringLiteral("emailField"))->setProperty("text", email);
    findItem(app.view(), QStringLiteral("passwordField"))->setProperty("text", password);
    return click(app.view(), QStringLiteral("signInButton"))
           && QTest::qWaitFor([&] { return router.location().startsWith(QStringLiteral("/hotels")); }, 20000)
           && openFirstRestaurant(app, restaurant);
}

}
