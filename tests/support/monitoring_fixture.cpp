/*
 * Builds error logs, app starts, screen and network timings and usage records around a given
 * moment and stores them in a local cloud. fill() gathers them as path and data pairs in one list;
 * nothing reaches the store until commitAll() sends that list in batches at the end. bulkOn()
 * decides how many bulk entries each day gets, for fill() and for callers that need the same daily
 * totals.
 */
#include "support/monitoring_fixture.h"

#include "store/document_store_thread.h"

#include "core/services/diagnostics/error_fingerprint.h"
#include "support/database_test_support.h"

#include <QDateTime>
#include <algorithm>

namespace MonitoringFixture {

namespace {

QVariant at(const QDateTime& moment)
{
    return QVariant::fromValue(Timestamp::fromDateTime(moment));
}

// 3600e6 is the microseconds in an hour. Hours may be fractions: 0.25 gives a moment 900,000,000
// microseconds before now.
QVariant hoursBefore(Timestamp now, double hours)
{
    return QVariant::fromValue(Timestamp::fromMicroseconds(now.microsecondsSinceEpoch() - qint64(hours * 3600e6)));
}

QVariantMap logEntry(const QString& message, const QVariant& when, const QString& severity, const QString& platform)
{
    return {{"message", message}, {"timestamp", when}, {"severity", severity}, {"platform", platform},
            {"resolved", false},  {"appVersion", "2.4.0"}};
}

void commitAll(LocalCloud& cloud, const QList<std::pair<QString, QVariantMap>>& documents)
{
    // mid() stops at the end of the list, so the last batch may be short: the 5481 documents of
    // fill() go out as ten commits of 500 and one of 481.
    for (qsizetype start = 0; start < documents.size(); start += 500) {
        CommitRequest request;
        for (const auto& [path, data] : documents.mid(start, 500))
            request.writes.append(WriteOperation::set(path, data, {}));
        awaitTask(cloud.store()->commit(request));
    }
}

}

int bulkOn(int back)
{
    // The remainder goes to the most recent days, one each: 5001 / 30 is 166 with 21 left over, so
    // days 0 to 20 get 167 and days 21 to 29 get 166. The shares add up to bulkEntries only over
    // those 30 days.
    return bulkEntries / 30 + (back < bulkEntries % 30 ? 1 : 0);
}

void fill(LocalCloud& cloud, Timestamp now)
{
    QList<std::pair<QString, QVariantMap>> documents;
    const QDateTime clockTime = now.toDateTime();
    const QDate today = clockTime.date();
    // A day's bulk stands at 09:00, before the other entries; today's never after the clock, so
    // before 09:00 (or within the others' hours) it is earlier today, and spaced by milliseconds.
    const QDateTime todaysBulk = [&] {
        // At 15:00 this gives 09:00; at 11:00 it gives 07:00, which is still earlier than the
        // oldest payment entry, 2.5 hours back.
        const QDateTime early = std::min(QDateTime(today, QTime(9, 0)), clockTime.addSecs(-4 * 3600));
        if (early.date() == today)
            return early;
        // Four hours back fell on yesterday, so the bulk takes the middle of the time since
        // midnight: 01:00 when it is 02:00.
        const QDateTime midnight(today, QTime(0, 0));
        return midnight.addMSecs(midnight.msecsTo(clockTime) / 2);
    }();
    const QString bulkHash = errorFingerprint(QStringLiteral("Sync retry 1"));
    for (int back = 0; back < 30; ++back) {
        for (int i = 0; i < bulkOn(back); ++i) {
            // A second apart, 167 entries reach from 09:00 back to 08:57:14. Today's start may lie
            // close to midnight, so its entries are a millisecond apart and span only 166.
            const QDateTime when = back == 0 ? todaysBulk.addMSecs(-i) : QDateTime(today.addDays(-back), QTime(9, 0)).addSecs(-i);
            QVariantMap entry = logEntry(QStringLiteral("Sync retry %1").arg(i), at(when), "warning", "android");
            entry.insert("resolved", true);
            entry.insert("errorHash", bulkHash);
            documents.append({QStringLiteral("error_logs/bulk_%1_%2").arg(back).arg(i), entry});
        }
    }
    const QString paymentHash = errorFingerprint(paymentMessage);
    for (int i = 0; i < 3; ++i) {
        // The stored hash is that of the message alone, without the location line added here.
        QVariantMap entry = logEntry(paymentMessage + "\nat Checkout.qml:12", hoursBefore(now, 0.5 + i), "critical", "windows");
        entry.insert("errorHash", paymentHash);
        entry.insert("userId", i == 1 ? "u2" : "u1");
        entry.insert("resolved", i == 2);
        entry.insert("errorType", "StateError");
        documents.append({QStringLiteral("error_logs/payment_%1").arg(i), entry});
    }
    for (int i = 0; i < 2; ++i)
        documents.append({QStringLiteral("error_logs/printer_%1").arg(i), logEntry(printerMessage, hoursBefore(now, 1 + i), "error", "web")});
    QVariantMap image = logEntry(imageMessage, hoursBefore(now, 0.25), "warning", "android");
    image.insert({{"errorHash", errorFingerprint(imageMessage)}, {"route", "/products"}, {"widgetContext", "ProductCard"},
                  {"library", "qml"}, {"screenWidth", 1280.0}, {"screenHeight", 720.0}, {"connectivity", "wifi"},
                  {"lifecycleState", "resumed"}, {"buildMode", "release"}, {"sessionId", "0905-0a1f"},
                  {"stackTrace", "<b>at</b> ProductCard.qml:40"}, {"widgetInfo", "ProductCard 2"},
                  {"userEmail", "cook@quelmo.example"}, {"shopName", "<i>Cook's</i> Corner"}, {"userId", "u3"}});
    documents.append({QStringLiteral("error_logs/image_0"), image});
    // 719.5 hours is half an hour short of 30 days. With now at 15:00 on 16 December this falls on
    // 16 November, the day before the oldest bulk day.
    documents.append({QStringLiteral("error_logs/cutoff_day"),
                      logEntry("On the cut-off day", hoursBefore(now, 30 * 24 - 0.5), "error", "web")});
    for (int i = 0; i < oldEntries; ++i)
        documents.append({QStringLiteral("error_logs/old_%1").arg(i), logEntry("Old failure", hoursBefore(now, 40 * 24), "error", "web")});

    for (int i = 1; i <= 4; ++i)
        documents.append({QStringLiteral("app_health/start_%1").arg(i),
                          {{"timestamp", hoursBefore(now, i)}, {"userId", QStringLiteral("u%1").arg(i)},
                           {"startupTimeMs", qint64(1000 * i)}, {"platform", "windows"}}});
    // At 25 hours this lies just outside the last 24, and it has no startup time or platform.
    documents.append({QStringLiteral("app_health/yesterday"), {{"timestamp", hoursBefore(now, 25)}, {"userId", "u9"}}});
    // The load is part of the path, so the two BillingScreen records stay separate documents; they
    // average 700 ms.
    for (const auto& [screen, load] : {std::pair{"BillingScreen", 650}, {"KhataScreen", 120}, {"BillingScreen", 750}})
        documents.append({QStringLiteral("screen_performance/%1_%2").arg(screen).arg(load),
                          {{"timestamp", hoursBefore(now, 2)}, {"screenName", screen}, {"loadTimeMs", qint64(load)}}});
    // Two of the types differ only in letter case; taken together they average 200 ms with one
    // failure in two.
    for (const auto& [type, latency, success] :
         {std::tuple{"firestore", 180, true}, {"FireStore", 220, false}, {"auth", 90, true}})
        documents.append({QStringLiteral("network_metrics/%1_%2").arg(type).arg(latency),
                          {{"timestamp", hoursBefore(now, 3)}, {"type", type}, {"latencyMs", qint64(latency)}, {"success", success}}});
    documents.append({QStringLiteral("user_usage/store_01"),
                      {{"email", "store01@example.in"}, {"estimatedCost", 0.5}, {"firestoreReads", qint64(250000)},
                       {"networkEgressBytes", qint64(1073741824)}}});
    documents.append({QStringLiteral("user_usage/ops"),
                      {{"email", "ops@quelmo.example"}, {"isAdmin", true}, {"estimatedCost", 0.1}, {"firestoreWrites", qint64(1000)}}});
    commitAll(cloud, documents);
}

}
