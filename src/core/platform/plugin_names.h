/*
 * Gives each plugin name a compile-time constant and gathers the same constants into one list, so
 * a single name and the whole order share one spelling.
 */
#pragma once
#include <QStringList>

// The platform plugins the host registers, in the order it registers them.
namespace PluginNames {
inline constexpr auto cloudDatabase = "cloud_database";
inline constexpr auto connectivity = "connectivity";
inline constexpr auto fileSelector = "file_selector";
inline constexpr auto authentication = "authentication";
inline constexpr auto appCore = "app_core";
inline constexpr auto remoteConfig = "remote_config";
inline constexpr auto storage = "storage";
inline constexpr auto geolocation = "geolocation";
inline constexpr auto permissions = "permissions";
inline constexpr auto bluetoothPrinting = "bluetooth_printing";
inline constexpr auto documentPrinting = "document_printing";
inline constexpr auto sharing = "sharing";
inline constexpr auto speechToText = "speech_to_text";
inline constexpr auto urlLauncher = "url_launcher";
inline constexpr auto webView = "web_view";

// Builds a fresh list on each call. Nothing ties it to the constants: a new name must be added in
// both places, and its position here is its place in the order.
inline QStringList inRegistrationOrder()
{
    return {cloudDatabase, connectivity, fileSelector, authentication, appCore,
            remoteConfig, storage, geolocation, permissions, bluetoothPrinting,
            documentPrinting, sharing, speechToText, urlLauncher, webView};
}
}
