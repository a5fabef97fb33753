#include "features/auth/auth_module.h"

#include "core/routing/route_builders.h"

using namespace RouteBuilders;
using R = RouteEntry;

QList<ScreenDescriptor> AuthModule::screens() const
{
    const QString onboarding = QStringLiteral("WindowsBrowserOnboarding");
    return {
        {.screen = "LoginScreen",
         .component = "qrc:/qt/qml/features/auth/screens/LoginScreen.qml",
         .routes = {R::plain("/demo", "LoginScreen", with("LoginScreen", {{"demo", true}})),
                    R::plain("/login", "LoginScreen", with("LoginScreen", {{"demo", false}}))},
         .order = 20},
        {.screen = onboarding,
         .component = "qrc:/qt/qml/features/auth/widgets/WindowsBrowserOnboarding.qml",
         .routes = {R::plain("/register", onboarding, with(onboarding, {{"registration", true}}))},
         .order = 30},
        {.screen = "ForgotPasswordScreen",
         .component = "qrc:/qt/qml/features/auth/screens/ForgotPasswordScreen.qml",
         .routes = {R::plain("/forgot-password", "ForgotPasswordScreen")},
         .order = 40},
        {.screen = "DesktopLoginBridgeScreen",
         .component = "qrc:/qt/qml/features/auth/screens/DesktopLoginBridgeScreen.qml",
         .routes = {R::plain("/desktop-login", "DesktopLoginBridgeScreen",
                             [](const RouteState& s) {
                                 QVariantMap args;
                                 for (const char* key : {"code", "nonce", "uid", "phone"})
                                     putQuery(args, s, QString::fromLatin1(key));
                                 args.insert("registration", s.queryValue("intent") == QStringLiteral("register"));
                                 return RouteScreen{"DesktopLoginBridgeScreen", args};
                             })},
         .order = 50},
        {.screen = "VerifyPhoneScreen",
         .component = "qrc:/qt/qml/features/auth/screens/VerifyPhoneScreen.qml",
         .routes = {R::plain("/src/pages/verify-phone.html", "VerifyPhoneScreen",
                             [](const RouteState& s) {
                                 QVariantMap args;
                                 for (const char* key : {"nonce", "phone"})
                                     putQuery(args, s, QString::fromLatin1(key));
                                 return RouteScreen{"VerifyPhoneScreen", args};
                             })},
         .order = 55},
        {.screen = onboarding,
         .component = "qrc:/qt/qml/features/auth/widgets/WindowsBrowserOnboarding.qml",
         .routes = {R::plain("/shop-setup", onboarding, with(onboarding, {{"registration", false}})),
                    R::plain("/verify-email", onboarding, with(onboarding, {{"registration", false}}))},
         .order = 60},
    };
}
