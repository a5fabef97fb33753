#pragma once
#include <QCoroTask>
#include <QString>
#include <optional>

class KeyValueStore;
struct StaffModel;

// The PIN staff member signed in on this device, as the device's key-value store holds it.
namespace StaffSession {

inline constexpr auto key = "logged_in_staff_session";

// The session when it was opened in `storeId`; none when the device store is not open, holds
// nothing under the key, or holds a text that cannot be read as a staff record. The record is
// the copy taken at sign-in: callers that decide rights check it against the live record.
std::optional<StaffModel> read(const KeyValueStore* device, const QString& storeId);

// Keeps the staff member as the device's session in `storeId`; no PIN material is stored.
QCoro::Task<> write(KeyValueStore& device, StaffModel staff, QString storeId);

// users/{storeId}/staff/{staffId}, where the live record lies.
QString recordPath(const QString& storeId, const QString& staffId);

}  // namespace StaffSession
