#pragma once
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// One write of the retry queue in its stored form: a JSON object under "write_retry_queue".
struct QueuedWrite
{
    // The kinds of write replayed, stored by their names ("set", "update", "delete"). Not the
    // engine's WriteOperation, which is one write on its way to a store.
    enum class Operation { set, update, remove };
    static QString operationName(Operation operation);

    QString collection;     // the collection's full path
    QString docId;
    Operation operation = Operation::set;
    std::optional<QVariantMap> data;
    int attempts = 0;
    QDateTime lastAttempt;  // local time

    // Fails with std::invalid_argument when a required field is missing or of another kind;
    // a missing or unreadable "lastAttempt" takes `readAt`.
    static QueuedWrite fromJson(const QJsonObject& json, const QDateTime& readAt);
    QJsonObject toJson() const;

    friend bool operator==(const QueuedWrite&, const QueuedWrite&) = default;
};
