#pragma once
#include "core/data/db/field_transform.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// An open credit bill of a customer, as a payment may be allocated to it.
struct LoyaltyCreditBill
{
    QString id;
    qint64 billNumber = 0;
    double remaining = 0;

    // The credit part of a stored bill: its "creditAmount", its total when it has none. A
    // part-credit bill is owed only what was given on credit.
    static double creditOf(const QVariantMap& bill);
    // What was collected against it so far, in the keys of the database `form` keeps.
    static double collectedOf(const QVariantMap& bill, FieldTransform::Form form);
    // The open bill a stored credit bill gives; none once less than a paisa remains.
    static std::optional<LoyaltyCreditBill> ofBill(const QString& id, const QVariantMap& bill, FieldTransform::Form form);

    friend bool operator==(const LoyaltyCreditBill&, const LoyaltyCreditBill&) = default;
};
