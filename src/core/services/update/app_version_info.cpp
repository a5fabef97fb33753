/*
 * Reads the update manifest strictly and the installed version leniently. fromJson() checks the
 * JSON type of each field and throws at the first bad one, so no half-filled result gets out,
 * while fromMap() takes back the form toMap() gives and parse() falls back to build 0 instead of
 * failing.
 */
#include "core/services/update/app_version_info.h"

#include <QJsonValue>
#include <cmath>

namespace {

std::runtime_error wrongType(const QString& key, const char* expected)
{
    return std::runtime_error(QStringLiteral("type error: \"%1\" is not %2").arg(key, QLatin1String(expected)).toStdString());
}

QString requiredText(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        throw wrongType(key, "a string");
    return value.toString();
}

// Missing or null gives the empty text; any other non-text is a type error.
std::optional<QString> optionalText(const QJsonObject& json, const QString& key)
{
    // A missing or null key returns nullopt, which lets the caller tell it from a text that is
    // present but empty.
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw wrongType(key, "a string");
    return value.toString();
}

}

AppVersionInfo AppVersionInfo::fromJson(const QJsonObject& json)
{
    AppVersionInfo info;
    info.version = requiredText(json, QStringLiteral("version"));
    const QJsonValue build = json.value(QStringLiteral("buildNumber"));
    // A value that is no number reads as 0 here and is caught by isDouble(). 12.5 fails the
    // truncation test, and the limit of 9.0e15 lies below 2^53, so accepted values convert to
    // qint64 exactly.
    const double number = build.toDouble();
    if (!build.isDouble() || std::trunc(number) != number || std::abs(number) > 9.0e15)
        throw wrongType(QStringLiteral("buildNumber"), "a whole number");
    info.buildNumber = qint64(number);
    // "exeDownloadUrl" wins when present, even if empty; a wrong type there throws without trying
    // "downloadUrl".
    std::optional<QString> url = optionalText(json, QStringLiteral("exeDownloadUrl"));
    if (!url)
        url = optionalText(json, QStringLiteral("downloadUrl"));
    if (!url)
        throw wrongType(QStringLiteral("downloadUrl"), "a string");
    info.downloadUrl = *url;
    info.changelog = optionalText(json, QStringLiteral("changelog")).value_or(QString());
    const QJsonValue force = json.value(QStringLiteral("forceUpdate"));
    // Checked first because toBool(false) would quietly turn a text such as "true" into false.
    if (!force.isUndefined() && !force.isNull() && !force.isBool())
        throw wrongType(QStringLiteral("forceUpdate"), "a boolean");
    info.forceUpdate = force.toBool(false);
    return info;
}

QVariantMap AppVersionInfo::toMap() const
{
    return {{QStringLiteral("version"), version},
            {QStringLiteral("buildNumber"), buildNumber},
            {QStringLiteral("downloadUrl"), downloadUrl},
            {QStringLiteral("changelog"), changelog},
            {QStringLiteral("forceUpdate"), forceUpdate}};
}

AppVersionInfo AppVersionInfo::fromMap(const QVariantMap& map)
{
    // The values are positional and must follow the member order of the struct; a missing key
    // gives an empty text, 0 or false.
    return {map.value(QStringLiteral("version")).toString(), map.value(QStringLiteral("buildNumber")).toLongLong(),
            map.value(QStringLiteral("downloadUrl")).toString(), map.value(QStringLiteral("changelog")).toString(),
            map.value(QStringLiteral("forceUpdate")).toBool()};
}

InstalledVersion InstalledVersion::parse(const QString& productVersion)
{
    const qsizetype plus = productVersion.indexOf(QLatin1Char('+'));
    // "1.4.0+52" gives 1.4.0 and build 52; "1.4.0+5+2" splits at the first plus, and as "5+2" is
    // not a number the build is 0.
    InstalledVersion installed{plus < 0 ? productVersion : productVersion.left(plus), 0};
    bool ok = false;
    const qint64 build = plus < 0 ? 0 : productVersion.mid(plus + 1).toLongLong(&ok);
    installed.buildNumber = ok ? build : 0;
    return installed;
}
