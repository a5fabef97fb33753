#pragma once
#include "app/app_context.h"
#include "core/config/deployment_settings.h"
#include "core/services/cloud_function_helper.h"
#include "core/services/printing/printing_platform.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/billing/services/bill_share_service.h"

#include <QString>
#include <functional>
#include <memory>

class Camera;
class Clipboard;
class CloudNetwork;
class CloudStorage;
class DatabaseEngine;
class DocumentsFolder;
class FilePicker;
class Geolocation;
class HttpClient;
class IdentityService;
class KeyValueStore;
class LocalWebApp;
class SystemColorScheme;
class DesktopNotifications;

// What a context is built from; the clock and the platform services stay the caller's.
struct AppContext::Parts
{
    Clock& clock;
    KeyValueStore& keyValueStore;
    DeploymentSettings deployment;
    // The cloud database client; none until one is set up.
    std::shared_ptr<DatabaseEngine> cloudDatabase = nullptr;
    // The platform's printers; without all three there are no printing services.
    PrintingPlatform printing = {};
    // The folder holding the app's "assets/" folder; empty: data/ beside the program.
    QString assetsRoot = {};
    // The account service; none: nobody can sign in, the demo still runs.
    IdentityService* identity = nullptr;
    // What e-mail sign-in, registration and password reset reach the identity service by.
    HttpClient* http = nullptr;
    // The cloud functions client; none: every function call fails saying so.
    CloudFunctionHelper::Transport cloudFunctions = {};
    // What a session starts and stops per user (push token, notification listener).
    FirebaseAuthNotifier::SessionServices session = {};
    // The link opener, share sheet and print dialog bills are handed on through.
    BillShareService::Platform sharing = {};
    // The desktop's light or dark preference; none: light.
    SystemColorScheme* systemColorScheme = nullptr;
    DesktopNotifications* desktopNotifications = nullptr;
    // The open and save dialogs and the documents folder exports go to; none: no files.
    FilePicker* files = nullptr;
    DocumentsFolder* documents = nullptr;
    // The cloud's object storage as the signed-in user; none: uploads fail saying so.
    CloudStorage* storage = nullptr;
    // The web app on this machine, which web app addresses open in before any browser.
    LocalWebApp* webApp = nullptr;
    // A session of the web app rather than the desktop's: its pages have no Google sign-in.
    bool webSession = false;
    // The device's position for clock events; none: they carry no position.
    Geolocation* geolocation = nullptr;
    // The settings once the cloud client opens, when a cloud started late names its address only
    // then; none: the given settings stay.
    std::function<DeploymentSettings()> deploymentOnceOpened = {};
    // The local cloud this program works on as the restaurant's network sees it; none without one.
    CloudNetwork* cloudNetwork = nullptr;
    // The system clipboard; none: copies fail saying so.
    Clipboard* clipboard = nullptr;
    // The camera evidence photos are taken with; none: a capture fails saying so.
    Camera* camera = nullptr;
};
