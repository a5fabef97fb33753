#pragma once
#include "models/attendance_model.h"
#include "models/payroll_payment_model.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The texts the attendance and payroll pieces show, for QML; records come as the gadgets the
// view-models hand out.
class AttendanceText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // "9:05 AM"; "-" for no time.
    Q_INVOKABLE static QString clockTime(const QVariant& moment);
    // "2025-03-05" of a record's day.
    Q_INVOKABLE static QString dayKeyOf(const QVariant& date);
    Q_INVOKABLE static QString dayHeading(const QString& dayKey);
    Q_INVOKABLE static QString dayGroupHeading(const QString& dayKey);
    Q_INVOKABLE static QString longDate(const QDateTime& day);
    Q_INVOKABLE static QString workedLabel(const QVariant& record);
    Q_INVOKABLE static QString duration(const QVariant& record);
    // "HH:MM" of the records' closed time.
    Q_INVOKABLE static QString dayTotal(const QVariantList& records);
    // "-", "Inside" or "Outside" for the record's clock-in (or clock-out).
    Q_INVOKABLE static QString locationOf(const QVariant& record, bool clockIn);
    Q_INVOKABLE static QString timeRow(const QVariant& moment);
    // "05 Mar 2025".
    Q_INVOKABLE static QString paymentDate(const QVariant& moment);
    // One "- Rs. 500.00 advance on 05 Mar 2025" per advance, for a salary only.
    Q_INVOKABLE static QStringList advanceLines(const QVariant& payment, const QVariantList& advances);

    // The register balance editor's preview lines of its four fields.
    Q_INVOKABLE static QStringList registerPreview(const QString& opening, const QString& closing,
                                                   const QString& cashIn, const QString& expenses);

    static QStringList advanceLines(const PayrollPaymentModel& payment, const QList<PayrollPaymentModel>& advances);
};
