/*
 * Turns monitoring data into display values for a health card, a strip of daily error counts and a
 * list of grouped errors, and carries out copy, resolve and clean-up. Attaching stores the
 * services and starts three separate reads; each callback keeps its result or error beside its own
 * status and emits changed. The display values are worked out on demand from the stored data and
 * the filters, so a filter change needs no new read. Copy and resolve take an index into the
 * filtered list, and a successful resolve or clean-up loads the groups again.
 */
#include "features/super_admin/screens/errors_screen_model.h"

#include "core/modules/service_set.h"
#include "core/platform/clipboard.h"
#include "core/utils/clock.h"
#include "features/super_admin/models/monitoring_formats.h"
#include "features/super_admin/services/monitoring_service.h"

namespace F = MonitoringFormats;

namespace {

// The enum value is the index into the names table, so the names must stand in the order of the
// enumerators. The same text is what shownGroups() compares with the chosen severity, so a renamed
// entry changes the filter too.
QString severityName(ErrorSeverity severity)
{
    return QString::fromLatin1(EnumTraits<ErrorSeverity>::names[size_t(severity)]);
}

QString severityColour(ErrorSeverity severity)
{
    // There is no default branch, so a compiler that checks enum switches can point out a new
    // severity. Warning, and a value outside the enumerators, falls through to the amber after the
    // switch.
    switch (severity) {
    case ErrorSeverity::critical:
        return F::red;
    case ErrorSeverity::error:
        return F::orange;
    case ErrorSeverity::warning:
        break;
    }
    return F::amber;
}

QString severityIcon(ErrorSeverity severity)
{
    switch (severity) {
    case ErrorSeverity::critical:
        return QStringLiteral("error");
    case ErrorSeverity::error:
        return QStringLiteral("warning");
    case ErrorSeverity::warning:
        break;
    }
    return QStringLiteral("info");
}

// The match is exact and case-sensitive: "android" gets the green mark, while "Android" or an
// empty text gets the grey unknown one.
QVariantMap platformMark(const QString& platform)
{
    if (platform == QLatin1String("android"))
        return {{"icon", "android"}, {"colour", F::green}};
    if (platform == QLatin1String("web"))
        return {{"icon", "language"}, {"colour", F::blue}};
    if (platform == QLatin1String("windows"))
        return {{"icon", "desktop_windows"}, {"colour", "#3949AB"}};
    return {{"icon", "device_unknown"}, {"colour", F::grey}};
}

QString stamp(const Timestamp& at)
{
    const QDateTime local = at.toDateTime();
    return F::monthDay(local) + QLatin1Char(' ') + F::clockTime(local);
}

// A missing value and an empty one are treated alike: the row is left out, so the details hold no
// labels without text.
void addRow(QVariantList& rows, const char* icon, const char* label, const std::optional<QString>& value)
{
    if (value && !value->isEmpty())
        rows.append(QVariantMap{{"icon", icon}, {"label", label}, {"value", *value}});
}

}

ErrorsScreenModel::ErrorsScreenModel(QObject* parent) : ScreenModel(parent)
{
    // The other constructor delegates to this one, so the snack bar is already connected when
    // attachTo() runs there.
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

ErrorsScreenModel::ErrorsScreenModel(const ServiceSet& services, QObject* parent) : ErrorsScreenModel(parent)
{
    attachTo(&services);
}

void ErrorsScreenModel::attach(const ServiceSet* services)
{
    // A null set leaves the pointers as they are and starts no read.
    if (!services)
        return;
    m_service = &services->get<const MonitoringService>();
    m_clock = &services->get<Clock>();
    // Kept as a pointer that copy() tests before use, so the page works without a clipboard. The
    // service and the clock are taken as references and have to be in the set.
    m_clipboard = services->find<Clipboard>();
    refresh();
}

void ErrorsScreenModel::refresh()
{
    // loadGroups() and loadDays() use m_service without testing it, so each of their callers has
    // to make sure it is set, as this check does.
    if (!m_service)
        return;
    // The health card goes back to Loading on every refresh, unlike the two lists, which do so
    // only while they are empty. The old summary stays in m_health until a new one arrives.
    m_healthStatus = Status::Loading;
    emit changed();
    run(
        m_service->getHealthSummary(),
        [this](const QVariantMap& summary) {
            m_health = summary;
            m_healthStatus = Status::Ready;
            emit changed();
        },
        [this](const QString& error) {
            // m_health is not cleared here, so healthy() and healthLine() still answer from the
            // last summary. healthStatus has to be read first to know whether they count.
            m_healthStatus = Status::Failed;
            m_healthError = QStringLiteral("Health: ") + error;
            emit changed();
        });
    loadDays();
    loadGroups();
}

void ErrorsScreenModel::loadGroups()
{
    // Loading is set only when there is nothing to show, so the reload after a resolve keeps the
    // present cards up until the new list arrives.
    if (m_groups.isEmpty())
        setStatus(Status::Loading);
    run(
        m_service->getGroupedErrors(),
        [this](const QList<GroupedError>& groups) {
            m_groups = groups;
            setStatus(Status::Ready);
            emit changed();
        },
        [this](const QString& error) {
            setStatus(Status::Failed, QStringLiteral("Errors: ") + error);
            emit changed();
        });
}

void ErrorsScreenModel::loadDays()
{
    if (m_days.isEmpty())
        m_trendStatus = Status::Loading;
    run(
        m_service->getDailyErrorCounts(),
        [this](const QList<DailyErrorCount>& days) {
            m_days = days;
            // Sorting here gives days() its oldest-first order whatever order the service answers
            // in.
            std::sort(m_days.begin(), m_days.end(), [](const auto& a, const auto& b) { return a.day < b.day; });
            m_trendStatus = Status::Ready;
            emit changed();
        },
        [this](const QString& error) {
            m_trendStatus = Status::Failed;
            m_trendError = QStringLiteral("Uptime: ") + error;
            emit changed();
        });
}

// Only the exact text "healthy" counts. Before the first summary the map has no status, reads as
// "unknown" and gives false.
bool ErrorsScreenModel::healthy() const
{
    return m_health.value(QStringLiteral("status"), QStringLiteral("unknown")).toString() == QLatin1String("healthy");
}

QString ErrorsScreenModel::healthLine() const
{
    // A missing or null figure becomes "?" rather than 0, which would pass for a real count. A
    // summary with only uptimeHours 24 gives "Uptime: 24h · Errors (24h): ?".
    const auto figure = [this](const char* key) {
        const QVariant value = m_health.value(QLatin1String(key));
        return value.isValid() && !value.isNull() ? QString::number(value.toLongLong()) : QStringLiteral("?");
    };
    return QStringLiteral("Uptime: ") + figure("uptimeHours") + QStringLiteral("h · Errors (24h): ")
         + figure("recentErrorCount");
}

QVariantList ErrorsScreenModel::days() const
{
    QVariantList bars;
    for (const DailyErrorCount& day : m_days)
        bars.append(QVariantMap{{"colour", F::dayColour(day.count)}, {"tip", F::dayTip(day.day, day.count)}});
    return bars;
}

QString ErrorsScreenModel::shareText() const
{
    QList<qint64> counts;
    for (const DailyErrorCount& day : m_days)
        counts.append(day.count);
    // Rounded to one decimal, so a share of 96.67 reads "96.7%". shareColour() starts from the
    // same counts, which keeps the text and its colour in step.
    return QString::number(F::errorFreeShare(counts), 'f', 1) + QLatin1Char('%');
}

QString ErrorsScreenModel::shareColour() const
{
    QList<qint64> counts;
    for (const DailyErrorCount& day : m_days)
        counts.append(day.count);
    return F::shareColour(F::errorFreeShare(counts));
}

// Filters by the latest entry alone, so the platform, severity or resolved state of older
// occurrences in a group plays no part. The order of m_groups is kept. groups(), copy() and
// resolve() all go through here, which is what makes a card's index valid for the actions: with
// the second of four groups filtered out, index 1 is the third.
QList<GroupedError> ErrorsScreenModel::shownGroups() const
{
    QList<GroupedError> shown;
    for (const GroupedError& group : m_groups) {
        const ErrorLogEntry& entry = group.latestEntry;
        if (!m_platform.isEmpty() && entry.platform != m_platform)
            continue;
        if (!m_severity.isEmpty() && severityName(entry.severity) != m_severity)
            continue;
        if (m_hideResolved && entry.resolved)
            continue;
        shown.append(group);
    }
    return shown;
}

QVariantList ErrorsScreenModel::groups() const
{
    // One moment is taken for the whole list, so the ages on the cards agree with each other. The
    // system time stands in while no clock is attached.
    const QDateTime now = m_clock ? m_clock->nowDateTime() : QDateTime::currentDateTime();
    QVariantList views;
    for (const GroupedError& group : shownGroups())
        views.append(groupView(group, now));
    return views;
}

// Static and built from its arguments alone, so it can be called without a model. The count and
// the first and last times come from the group, the other details from its latest entry.
QVariantMap ErrorsScreenModel::groupView(const GroupedError& group, const QDateTime& now)
{
    const ErrorLogEntry& e = group.latestEntry;
    QVariantList rows;
    // A single occurrence gets no such row. The count fills %1 first, then the two-argument arg()
    // fills %2 and %3 in one pass, so a percent sign in the first time can't be taken for a place
    // marker.
    if (group.count > 1)
        rows.append(QVariantMap{{"icon", "repeat"},
                                {"label", "Occurrences"},
                                {"value", QStringLiteral("%1 times · First: %2 · Last: %3")
                                              .arg(group.count)
                                              .arg(stamp(group.firstSeen), stamp(group.lastSeen))}});
    addRow(rows, "alt_route", "Route", e.route);
    addRow(rows, "widgets", "Widget", e.widgetContext);
    addRow(rows, "code", "Library", e.library);
    // Both sides are needed, since half a size says nothing. The casts drop any fraction, so 411.4
    // by 890.9 would read "411×890".
    if (e.screenWidth && e.screenHeight)
        addRow(rows, "aspect_ratio", "Screen",
               QStringLiteral("%1×%2").arg(qint64(*e.screenWidth)).arg(qint64(*e.screenHeight)));
    addRow(rows, "wifi", "Connectivity", e.connectivity);
    addRow(rows, "sync", "Lifecycle", e.lifecycleState);
    addRow(rows, "build", "Build", e.buildMode);
    addRow(rows, "fingerprint", "Session", e.sessionId);
    // Appended directly rather than through addRow(), so the message row is there even when the
    // text is empty. It holds the full text, while the title below takes only the first line.
    rows.append(QVariantMap{{"icon", "message"}, {"label", "Message"}, {"value", e.message}});
    QStringList subtitle{e.platform.toUpper()};
    const QVariantMap mark = platformMark(e.platform);
    // Absent optional texts become empty strings, so the view finds every key. A count of 1 gives
    // an empty badge and "Mark Resolved"; a count of 5 gives "×5" and "Resolve All (5)". One of
    // the email, shop name or user id is enough for hasUser.
    return {{"title", e.message.section(QLatin1Char('\n'), 0, 0)},
            {"count", group.count},
            {"badge", group.count >= 2 ? QStringLiteral("×%1").arg(group.count) : QString()},
            {"severityColour", severityColour(e.severity)},
            {"severityIcon", severityIcon(e.severity)},
            {"platformIcon", mark.value("icon")},
            {"platformColour", mark.value("colour")},
            {"platform", e.platform.toUpper()},
            {"route", e.route.value_or(QString())},
            {"timeAgo", F::errorTimeAgo(group.lastSeen.toDateTime(), now)},
            {"affectedUsers", group.affectedUsers},
            {"errorType", e.errorType.value_or(QString())},
            {"rows", rows},
            {"widgetInfo", e.widgetInfo.value_or(QString())},
            {"stackTrace", e.stackTrace.value_or(QString())},
            {"hasUser", e.userEmail || e.shopName || e.userId},
            {"userEmail", e.userEmail.value_or(QString())},
            {"shopName", e.shopName.value_or(QString())},
            {"userId", e.userId.value_or(QString())},
            {"resolved", e.resolved},
            {"resolveText", group.count < 2 ? QStringLiteral("Mark Resolved") : QStringLiteral("Resolve All (%1)").arg(group.count)},
            {"newestTime", F::fullDate(e.timestamp.toDateTime()) + QLatin1Char(' ') + F::clockTime(e.timestamp.toDateTime())}};
}

QString ErrorsScreenModel::resolvedChipText() const
{
    return m_hideResolved ? QStringLiteral("Hide Resolved") : QStringLiteral("Show All");
}

QString ErrorsScreenModel::emptyHint() const
{
    return m_hideResolved ? QStringLiteral("Try showing resolved errors") : QStringLiteral("All clear!");
}

// Unlike chooseSeverity(), choosing the same platform twice keeps it; an empty text lifts the
// filter.
void ErrorsScreenModel::choosePlatform(const QString& platform)
{
    m_platform = platform;
    emit changed();
}

void ErrorsScreenModel::chooseSeverity(const QString& severity)
{
    m_severity = m_severity == severity ? QString() : severity;
    emit changed();
}

void ErrorsScreenModel::toggleResolved()
{
    m_hideResolved = !m_hideResolved;
    emit changed();
}

void ErrorsScreenModel::copy(int index)
{
    // The index counts in the list as the filters stand now. An index outside it, or no clipboard,
    // ends the call without a message.
    const QList<GroupedError> shown = shownGroups();
    if (index < 0 || index >= shown.size() || !m_clipboard)
        return;
    m_clipboard->setText(shown.at(index).latestEntry.toCopyText());
    say(QStringLiteral("Error report copied to clipboard"), SnackBarTone::success, 2000);
}

void ErrorsScreenModel::resolve(int index)
{
    const QList<GroupedError> shown = shownGroups();
    if (index < 0 || index >= shown.size() || !m_service)
        return;
    // Copied out of the local list, and by value into the lambdas below, because the reads replace
    // m_groups and this list ends with the call.
    const GroupedError group = shown.at(index);
    const auto failed = [this](const QString& error) { say(QStringLiteral("Could not resolve: ") + error, SnackBarTone::error); };
    if (group.count >= 2) {
        // Decides the wording only: with a hash the message gives the number the service returns,
        // without one it says a plain "Marked as resolved". It is noted now because the callback
        // no longer has the group.
        const bool byHash = group.latestEntry.errorHash.has_value();
        run(
            QStringLiteral("resolve:") + group.latestId, [this, group] { return m_service->resolveGroup(group); },
            [this, byHash](int resolved) {
                say(byHash ? QStringLiteral("Resolved %1 errors").arg(resolved) : QStringLiteral("Marked as resolved"),
                    SnackBarTone::success);
                // The groups are read again instead of being altered here, so the resolved marks
                // come from the service. The health card and the daily strip are not reloaded.
                loadGroups();
            },
            failed);
        return;
    }
    // A single occurrence is marked by its id. The key is formed as in the branch above, so a
    // group has the same key whichever way it is resolved.
    run(
        QStringLiteral("resolve:") + group.latestId, [this, group] { return m_service->markResolved(group.latestId); },
        [this] {
            say(QStringLiteral("Marked as resolved"), SnackBarTone::success);
            loadGroups();
        },
        failed);
}

void ErrorsScreenModel::cleanUp()
{
    if (!m_service)
        return;
    run(
        QStringLiteral("cleanUp"), [this] { return m_service->deleteOldLogs(); },
        [this](int deleted) {
            say(QStringLiteral("Deleted %1 old error logs").arg(deleted), SnackBarTone::success);
            // Deleting logs can change both the groups and the daily counts, so both are loaded
            // again.
            loadGroups();
            loadDays();
        },
        [this](const QString& error) { say(QStringLiteral("Clean-up failed: ") + error, SnackBarTone::error); });
}
