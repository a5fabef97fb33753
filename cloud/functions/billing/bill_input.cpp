/*
 * Turns one bill of a call into a BillModel, or throws INVALID_ARGUMENT through invalid(). The id
 * and creation time are taken out of the JSON and checked here; the remaining fields are judged by
 * BillModel::fromFirestore.
 */
#include "functions/billing/bill_input.h"
#include "functions/auth/function_input.h"

FunctionError BillInput::invalid(const QString& message)
{
    return FunctionError(QStringLiteral("INVALID_ARGUMENT"), message);
}

BillModel BillInput::requireBill(const QJsonObject& sent, const QString& name, const Clock& clock)
{
    const QString id = FunctionInput::documentId(sent, "id");
    QVariantMap fields = sent.toVariantMap();
    // The id is passed to the model on its own, so it is not also left among the fields.
    fields.remove(QStringLiteral("id"));
    const QJsonValue createdAt = sent.value(QLatin1String("createdAt"));
    const std::optional<Timestamp> created =
        createdAt.isString() ? Timestamp::fromIsoString(createdAt.toString()) : std::nullopt;
    // Missing, not a text and unparsable all end here as no time.
    if (!created)
        throw invalid(QStringLiteral("\"%1.createdAt\" must be a time.").arg(name));
    // Replaces the ISO text with a Timestamp, the form handed to fromFirestore.
    fields.insert(QStringLiteral("createdAt"), QVariant::fromValue(*created));
    ReadResult<BillModel> read = BillModel::fromFirestore(id, fields, clock);
    if (!read)
        throw invalid(read.error());
    BillModel bill = read.take();
    // Both name documents the rules read and write.
    for (const std::optional<QString>& named : {bill.customerId, bill.couponId}) {
        // An absent or empty id means no customer or offer and passes.
        if (named && !named->isEmpty() && !FunctionInput::isDocumentId(*named))
            throw invalid(QStringLiteral("\"%1\" names a customer or an offer that is no document.").arg(name));
    }
    return bill;
}
