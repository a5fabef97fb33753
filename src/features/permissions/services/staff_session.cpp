/*
 * Keeps one staff record as compact JSON text under a single device key and reads it back, with
 * the store id passed to the model's own conversion both ways.
 */
#include "features/permissions/services/staff_session.h"

#include "core/platform/key_value_store.h"
#include "models/staff_model.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace StaffSession {

std::optional<StaffModel> read(const KeyValueStore* device, const QString& storeId)
{
    if (!device || !device->isOpen())
        return std::nullopt;
    const std::optional<QString> text = device->string(QString::fromLatin1(key));
    if (!text || text->isEmpty())
        return std::nullopt;
    const QJsonDocument json = QJsonDocument::fromJson(text->toUtf8());
    if (!json.isObject())
        return std::nullopt;
    ReadResult<StaffModel> staff = StaffModel::fromJson(json.object().toVariantMap(), storeId);
    // A record the model refuses ends as no session, just like absent text.
    if (!staff)
        return std::nullopt;
    return staff.take();
}

// Staff and store id are taken by value, so the coroutine owns them; the device is a reference and
// must outlive the write.
QCoro::Task<> write(KeyValueStore& device, StaffModel staff, QString storeId)
{
    const QString text = QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(staff.toJson(storeId))).toJson(QJsonDocument::Compact));
    co_await device.setString(QString::fromLatin1(key), text);
}

QString recordPath(const QString& storeId, const QString& staffId)
{
    return QStringLiteral("users/") + storeId + QStringLiteral("/staff/") + staffId;
}

}  // namespace StaffSession
