/*
 * Turns a payroll payment into a document map and back. The id is left out of the map and handed
 * in separately on reading, and createdAt is written but not read, as the record has no field for
 * it.
 */
#include "models/payroll_payment_model.h"

#include "core/data/db/app_field_value.h"
#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

QVariantMap PayrollPaymentModel::toFirestore(const Database& target) const
{
    DocumentWriter w;
    w.set("staffId", staffId)
        .set("staffName", staffName)
        .set("type", enumName(type))
        .set("amount", amount)
        .set("paidThrough", paidThrough)
        .set("paidOn", paidOn)
        .set("salaryMonth", salaryMonth)
        .set("createdAt", AppFieldValue::serverTimestamp(target));
    return w.map();
}

ReadResult<PayrollPaymentModel> PayrollPaymentModel::fromFirestore(const QString& id, const QVariantMap& data,
                                                                   const Clock& clock)
{
    DocumentReader r(data, clock);
    PayrollPaymentModel p;
    p.id = id;
    p.staffId = r.text("staffId");
    p.staffName = r.text("staffName");
    // Any stored value that is no type name, whatever its kind, is a salary.
    p.type = r.lenientEnumeration("type", PayrollPaymentType::salary);
    p.amount = r.real("amount");
    // The fallback is the record's own initial value, "Cash", so that default is kept in one
    // place.
    p.paidThrough = r.text("paidThrough", p.paidThrough);
    p.paidOn = r.timestamp("paidOn");
    // paidOn must be read before this line, because a missing month is derived from it.
    p.salaryMonth = r.optionalTimestamp("salaryMonth").value_or(monthStart(p.paidOn));
    return r.finish(std::move(p));
}

Timestamp PayrollPaymentModel::monthStart(const Timestamp& moment)
{
    // Only year and month survive: 17 March, 14:30 becomes 1 March, 00:00. A QDateTime built from
    // just a date and a time is in local time.
    const QDate day = moment.toDateTime().date();
    return Timestamp::fromDateTime(QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0)));
}
