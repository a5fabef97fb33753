#include "core/services/diagnostics/error_log_entry.h"

#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

#include <QStringList>

namespace {

QString textForm(const QVariant& value);

QString listText(const QVariantList& list)
{
    QStringList parts;
    for (const QVariant& element : list)
        parts << textForm(element);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString mapText(const QVariantMap& map)
{
    QStringList parts;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts << it.key() + QStringLiteral(": ") + textForm(it.value());
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString textForm(const QVariant& value)
{
    if (!value.isValid() || value.isNull() || value.metaType() == QMetaType::fromType<std::nullptr_t>())
        return QStringLiteral("null");
    if (value.metaType() == QMetaType::fromType<QVariantList>() || value.metaType() == QMetaType::fromType<QStringList>())
        return listText(value.toList());
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return mapText(value.toMap());
    if (value.metaType() == QMetaType::fromType<Timestamp>())
        return value.value<Timestamp>().toIsoString();
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

QString severityIcon(ErrorSeverity severity)
{
    switch (severity) {
    case ErrorSeverity::critical:
        return QStringLiteral("🔴");
    case ErrorSeverity::error:
        return QStringLiteral("🟠");
    case ErrorSeverity::warning:
        return QStringLiteral("🟡");
    }
    return {};
}

class Lines
{
public:
    void add(const QString& line) { m_text += line + QLatin1Char('\n'); }
    void add(const char* label, const QString& value) { add(QString::fromUtf8(label) + value); }
    void addIfPresent(const char* label, const std::optional<QString>& value)
    {
        if (value)
            add(label, *value);
    }
    QString text() const { return m_text; }

private:
    QString m_text;
};

}

QVariantMap ErrorLogEntry::toFirestore() const
{
    DocumentWriter w;
    w.set("message", message);
    w.set("stackTrace", stackTrace);
    w.set("platform", platform);
    w.set("userId", userId);
    w.set("appVersion", appVersion);
    w.set("timestamp", timestamp);
    w.set("severity", enumName(severity));
    w.set("screenName", screenName);
    w.set("metadata", metadata);
    w.set("route", route);
    w.set("widgetContext", widgetContext);
    w.set("library", library);
    w.set("errorType", errorType);
    w.set("widgetInfo", widgetInfo);
    w.set("screenWidth", screenWidth);
    w.set("screenHeight", screenHeight);
    w.set("connectivity", connectivity);
    w.set("lifecycleState", lifecycleState);
    w.set("buildMode", buildMode);
    w.set("sessionId", sessionId);
    w.set("userEmail", userEmail);
    w.set("shopName", shopName);
    w.set("resolved", resolved);
    w.set("errorHash", errorHash);
    return w.map();
}

ReadResult<ErrorLogEntry> ErrorLogEntry::fromFirestore(const QVariantMap& data, const Clock& clock)
{
    DocumentReader r(data, clock);
    ErrorLogEntry e;
    e.message = r.text("message", e.message);
    e.stackTrace = r.optionalText("stackTrace");
    e.platform = r.text("platform", e.platform);
    e.userId = r.optionalText("userId");
    e.appVersion = r.text("appVersion", e.appVersion);
    e.timestamp = r.timestamp("timestamp");
    e.severity = r.lenientEnumeration("severity", ErrorSeverity::error);
    e.screenName = r.optionalText("screenName");
    e.metadata = r.optionalMap("metadata");
    e.route = r.optionalText("route");
    e.widgetContext = r.optionalText("widgetContext");
    e.library = r.optionalText("library");
    e.errorType = r.optionalText("errorType");
    e.widgetInfo = r.optionalText("widgetInfo");
    e.screenWidth = r.optionalReal("screenWidth");
    e.screenHeight = r.optionalReal("screenHeight");
    e.connectivity = r.optionalText("connectivity");
    e.lifecycleState = r.optionalText("lifecycleState");
    e.buildMode = r.optionalText("buildMode");
    e.sessionId = r.optionalText("sessionId");
    e.userEmail = r.optionalText("userEmail");
    e.shopName = r.optionalText("shopName");
    e.resolved = r.boolean("resolved", false);
    e.errorHash = r.optionalText("errorHash");
    return r.finish(std::move(e));
}

QString ErrorLogEntry::toCopyText() const
{
    const QString rule(30, QChar(0x2501));
    Lines l;
    l.add(severityIcon(severity) + QStringLiteral(" ERROR REPORT"));
    l.add(rule);
    l.add("Severity:      ", enumName(severity));
    l.add("Platform:      ", platform);
    l.add("App Version:   ", appVersion);
    l.addIfPresent("Build Mode:    ", buildMode);
    l.addIfPresent("Session:       ", sessionId);
    l.addIfPresent("Error Hash:    ", errorHash);
    l.add("Time:          ", timestamp.toDateTime().toString(QStringLiteral("d/M/yyyy HH:mm:ss")));
    l.addIfPresent("Connectivity:  ", connectivity);
    l.addIfPresent("Lifecycle:     ", lifecycleState);
    l.add("Resolved:      ", resolved ? QStringLiteral("Yes") : QStringLiteral("No"));
    l.add(QString());
    l.add(QStringLiteral("📍 LOCATION"));
    l.addIfPresent("Route:         ", route);
    l.addIfPresent("Screen:        ", screenName);
    l.addIfPresent("Widget:        ", widgetContext);
    l.addIfPresent("Library:       ", library);
    if (screenWidth && screenHeight)
        l.add("Screen Size:   ", QString::number(qint64(*screenWidth)) + QStringLiteral("×") + QString::number(qint64(*screenHeight)));
    l.add(QString());
    l.add(QStringLiteral("💬 ERROR"));
    l.addIfPresent("Type:          ", errorType);
    l.add("Message:       ", message);
    l.add(QString());
    if (widgetInfo && !widgetInfo->isEmpty()) {
        l.add(QStringLiteral("🔧 WIDGET INFO"));
        l.add(*widgetInfo);
        l.add(QString());
    }
    if (stackTrace && !stackTrace->isEmpty()) {
        l.add(QStringLiteral("📜 STACK TRACE"));
        l.add(*stackTrace);
        l.add(QString());
    }
    if (metadata && !metadata->isEmpty()) {
        l.add(QStringLiteral("🗂️ METADATA"));
        for (auto it = metadata->cbegin(); it != metadata->cend(); ++it)
            l.add(it.key() + QStringLiteral(": ") + textForm(it.value()));
        l.add(QString());
    }
    l.add(QStringLiteral("👤 USER"));
    l.addIfPresent("Email:         ", userEmail);
    l.addIfPresent("Hotel:         ", shopName);
    l.addIfPresent("User ID:       ", userId);
    l.add(rule);
    return l.text();
}
