#pragma once
#include <QString>

// The permission modules: the routes rights are granted on, each a row of the permission
// configuration. A screen's descriptor folds its paths onto one of these, never onto free text,
// and the catalogue's test fails for a module the configuration does not hold.
namespace PermissionModules {

inline const QString billing = QStringLiteral("/billing");
inline const QString products = QStringLiteral("/products");
inline const QString dashboard = QStringLiteral("/dashboard");
inline const QString bills = QStringLiteral("/bills");
inline const QString qrMenu = QStringLiteral("/qr-menu");
inline const QString kitchen = QStringLiteral("/kitchen");
inline const QString tables = QStringLiteral("/tables");
inline const QString khata = QStringLiteral("/khata");
inline const QString staff = QStringLiteral("/staff");
inline const QString myAttendance = QStringLiteral("/my-attendance");
inline const QString cashRegister = QStringLiteral("/cash-register");
inline const QString vendors = QStringLiteral("/vendors");
inline const QString wastage = QStringLiteral("/wastage");
inline const QString cleanliness = QStringLiteral("/cleanliness");
inline const QString coupons = QStringLiteral("/coupons");
inline const QString feedback = QStringLiteral("/feedback");
inline const QString reports = QStringLiteral("/reports");
inline const QString events = QStringLiteral("/events");
inline const QString settings = QStringLiteral("/settings");
inline const QString hardwareSettings = QStringLiteral("/settings/hardware");

}
