#include "features/auth/auth_module.h"

#include "core/config/deployment_settings.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/platform/identity_service.h"
#include "core/platform/clipboard.h"
#include "core/platform/share_sheet.h"
#include "core/routing/route_builders.h"
#include "features/auth/auth_routes.h"
#include "features/auth/services/referral_service.h"

using namespace RouteBuilders;
using R = RouteEntry;

AuthModule::AuthModule() = default;
AuthModule::~AuthModule() = default;

void AuthModule::provide(ServiceSet& services)
{
    m_referrals = std::make_unique<ReferralService>(
        services.get<AppDatabase>(), services.find<IdentityService>(), services.get<const DeploymentSettings>(),
        ReferralService::Sharing{services.find<ShareSheet>(), services.find<Clipboard>()});
    services.add(std::as_const(*m_referrals));
}

QList<ScreenDescriptor> AuthModule::screens() const
{
    const QString onboarding = QStringLiteral("WindowsBrowserOnboarding");
    return {
        {.screen = "LoginScreen",
         .module = AuthRoutes::module,
         .routes = {R::plain(AuthRoutes::demo(), "LoginScreen", with("LoginScreen", {{"demo", true}})),
                    R::plain(AuthRoutes::login(), "LoginScreen", with("LoginScreen", {{"demo", false}}))},
         .order = 20},
        {.screen = onboarding,
         .component = "qrc:/qt/qml/features/auth/widgets/WindowsBrowserOnboarding.qml",
         .routes = {R::plain(AuthRoutes::registration(), onboarding, with(onboarding, {{"registration", true}}))},
         .order = 30},
        {.screen = "ForgotPasswordScreen",
         .module = AuthRoutes::module,
         .routes = {R::plain(AuthRoutes::forgotPassword(), "ForgotPasswordScreen")},
         .order = 40},
        {.screen = "DesktopLoginBridgeScreen",
         .module = AuthRoutes::module,
         .routes = {R::plain(AuthRoutes::desktopLogin(), "DesktopLoginBridgeScreen",
                             [](const RouteState& s) {
                                 QVariantMap args;
                                 for (const char* key : {"code", "nonce", "uid", "phone"})
                                     putQuery(args, s, QString::fromLatin1(key));
                                 args.insert("registration", s.queryValue("intent") == QStringLiteral("register"));
                                 return RouteScreen{"DesktopLoginBridgeScreen", args};
                             })},
         .order = 50},
        {.screen = "VerifyPhoneScreen",
         .module = AuthRoutes::module,
         .routes = {R::plain(AuthRoutes::verifyPhonePage(), "VerifyPhoneScreen",
                             [](const RouteState& s) {
                                 QVariantMap args;
                                 for (const char* key : {"nonce", "phone"})
                                     putQuery(args, s, QString::fromLatin1(key));
                                 return RouteScreen{"VerifyPhoneScreen", args};
                             })},
         .order = 55},
        {.screen = onboarding,
         .component = "qrc:/qt/qml/features/auth/widgets/WindowsBrowserOnboarding.qml",
         .routes = {R::plain(AuthRoutes::shopSetup(), onboarding, with(onboarding, {{"registration", false}})),
                    R::plain(AuthRoutes::verifyEmail(), onboarding, with(onboarding, {{"registration", false}}))},
         .order = 60},
    };
}
