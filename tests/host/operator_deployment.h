#pragma once
#include "quick_items.h"
#include "running_app.h"

#include "features/auth/providers/firebase_auth_notifier.h"
#include "router/router.h"
#include "support/operator_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

// The console's programs on the operator fixture's folder.

// The deployment's operator list, as a deployment sets it beside the user's settings.
inline void writeOperatorDeployment()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("deployment.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QJsonObject operators{{"emails", QJsonArray{OperatorFixture::deploymentOperator}},
                                {"primaryOwner", OperatorFixture::deploymentOperator}};
    file.write(QJsonDocument(QJsonObject{{"operators", operators}}).toJson());
}

// Signs in at the sign-in screen with the fixture's password.
inline void signInAtLogin(RunningApp& app, const QString& email)
{
    Router& router = app.router();
    QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 20000);
    QQuickItem* emailField = shownItem(app.view(), QStringLiteral("emailField"));
    QQuickItem* password = shownItem(app.view(), QStringLiteral("passwordField"));
    QVERIFY(emailField && password);
    emailField->setProperty("text", email);
    password->setProperty("text", OperatorFixture::password);
    QVERIFY(pressItem(app.view(), QStringLiteral("signInButton")));
    QTRY_VERIFY_WITH_TIMEOUT(app.context()->auth().state().firebaseUser.has_value(), 20000);
}
