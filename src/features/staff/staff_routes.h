/*
 * Gives C++ and QML one shared spelling of the staff feature's paths. Each path is a static
 * function, which the descriptors in StaffModule call directly, and a constant property of the
 * same name reads it for QML. A new path needs both, plus a descriptor that routes it.
 */
#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The staff feature's paths, named once: its descriptors route them and screens go to them
// (`Navigator.go(StaffRoutes.staff)`); `module` is the QML module holding its screens.
class StaffRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString staff READ staff CONSTANT)
    Q_PROPERTY(QString myProfile READ myProfile CONSTANT)
    Q_PROPERTY(QString attendance READ attendance CONSTANT)
    Q_PROPERTY(QString myAttendance READ myAttendance CONSTANT)
    Q_PROPERTY(QString shifts READ shifts CONSTANT)
    Q_PROPERTY(QString cashRegister READ cashRegister CONSTANT)
    Q_PROPERTY(QString cashRegisterRecord READ cashRegisterRecord CONSTANT)
    Q_PROPERTY(QString cashRegisterHistory READ cashRegisterHistory CONSTANT)
    Q_PROPERTY(QString permissions READ permissions CONSTANT)
    Q_PROPERTY(QString myShift READ myShift CONSTANT)
    Q_PROPERTY(QString myCashRegister READ myCashRegister CONSTANT)
    Q_PROPERTY(QString payroll READ payroll CONSTANT)
    Q_PROPERTY(QString myPayroll READ myPayroll CONSTANT)
    Q_PROPERTY(QString attendanceDetail READ attendanceDetail CONSTANT)
    Q_PROPERTY(QString staffLogin READ staffLogin CONSTANT)
public:
    using QObject::QObject;

    // Plain C++ constant without a property, so QML can't read it; the descriptors pass it as
    // their `module`.
    static constexpr auto module = "features.staff";

    static QString staff() { return QStringLiteral("/staff"); }
    static QString myProfile() { return QStringLiteral("/my-profile"); }
    static QString attendance() { return QStringLiteral("/attendance"); }
    static QString myAttendance() { return QStringLiteral("/my-attendance"); }
    static QString shifts() { return QStringLiteral("/shifts"); }
    static QString cashRegister() { return QStringLiteral("/cash-register"); }
    // Opened without a record, this path shows the register overview instead.
    static QString cashRegisterRecord() { return QStringLiteral("/cash-register/record"); }
    static QString cashRegisterHistory() { return QStringLiteral("/cash-register/history"); }
    static QString permissions() { return QStringLiteral("/staff/permissions"); }
    // The person's own shift, register and payroll paths sit below /my-attendance, apart from the
    // store-wide ones with similar names.
    static QString myShift() { return QStringLiteral("/my-attendance/shift"); }
    static QString myCashRegister() { return QStringLiteral("/my-attendance/cash-register"); }
    static QString payroll() { return QStringLiteral("/staff/payroll"); }
    static QString myPayroll() { return QStringLiteral("/my-attendance/payroll"); }
    // Needs the staff member's four texts from the navigation; typed in alone, it ends at the
    // staff list.
    static QString attendanceDetail() { return QStringLiteral("/staff/attendance-detail"); }
    // The one path whose descriptor sets no shell.
    static QString staffLogin() { return QStringLiteral("/staff-login"); }
};
