/*
 * Converts bills, with their payment splits and tax lines, to and from variant maps. One function,
 * writeBill, produces both written forms, the Firestore document and the transfer map, so their
 * shared fields cannot drift apart. Reading goes through DocumentReader: the static read functions
 * fill one nested record each and serve both the single-record fromMap methods and the lists
 * inside a bill.
 */
#include "domain/records/bill_model.h"

#include "domain/records/document_writer.h"

namespace {
// Local time, milliseconds always, microseconds only when there are any, no zone.
QString localIsoText(const Timestamp& moment)
{
    const qint64 micros = moment.microsecondsSinceEpoch();
    // What is left below the millisecond: 1234567 microseconds at 1234 milliseconds leaves 567.
    const qint64 extraMicros = micros - moment.millisecondsSinceEpoch() * 1000;
    QString text = moment.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Padding to three digits keeps the place value: after ".234", 7 extra microseconds must read
    // ".234007", as ".2347" would mean 700.
    if (extraMicros != 0)
        text += QStringLiteral("%1").arg(extraMicros, 3, 10, QLatin1Char('0'));
    return text;
}

// With `transfer` set the bill carries its own id and createdAt as local text; otherwise the id is
// left out, as fromFirestore receives it separately, and createdAt stays a Timestamp. The other
// fields are the same in both forms.
DocumentWriter writeBill(const BillModel& b, bool transfer)
{
    DocumentWriter w;
    if (transfer)
        w.set("id", b.id);
    w.set("billNumber", b.billNumber)
        .set("items", DocumentWriter::maps(b.items))
        .set("total", b.total)
        .set("paymentMethod", enumName(b.paymentMethod))
        .set("customerId", b.customerId)
        .set("customerName", b.customerName)
        .set("receivedAmount", b.receivedAmount);
    if (transfer)
        w.set("createdAt", localIsoText(b.createdAt));
    else
        w.set("createdAt", b.createdAt);
    // Amounts written with setIfPositive get no key at zero. They are read back with real, not
    // optionalReal, so the model does not tell a missing discount from a discount of zero.
    w.set("date", b.date)
        .setIfPresent("orderId", b.orderId)
        .setIfPresent("tableId", b.tableId)
        .setIfPresent("tableName", b.tableName)
        .setIfPresent("waiterId", b.waiterId)
        .setIfPresent("waiterName", b.waiterName)
        .setIfPresent("orderType", b.orderType)
        .setIfPositive("subtotal", b.subtotal)
        .setIfPositive("discount", b.discount)
        .setIfPresent("couponId", b.couponId)
        .setIfPresent("couponCode", b.couponCode)
        .setIfPositive("loyaltyPoints", b.loyaltyPoints)
        .setIfPositive("loyaltyDiscount", b.loyaltyDiscount);
    // Only a credit sale carries the ledger amount; without one the whole total is on credit.
    if (b.paymentMethod == PaymentMethod::udhar)
        w.set("creditAmount", b.creditAmount.value_or(b.total));
    w.setIfPositive("serviceCharge", b.serviceCharge)
        .setIfPresent("parentBillId", b.parentBillId)
        .setIfPresent("splitIndex", b.splitIndex);
    // The test is for presence, not content: a present but empty list still gets its key, so it
    // stays distinct from a bill without splits.
    if (b.paymentSplits)
        w.set("paymentSplits", DocumentWriter::maps(*b.paymentSplits));
    w.setIfPositive("cgst", b.cgst).setIfPositive("sgst", b.sgst).setIfPositive("totalTax", b.totalTax);
    if (b.gstBreakdown)
        w.set("gstBreakdown", DocumentWriter::maps(*b.gstBreakdown));
    return w;
}
}

QVariantMap PaymentSplit::toMap() const
{
    DocumentWriter w;
    w.set("method", enumName(method)).set("amount", amount).set("reference", reference);
    return w.map();
}

// Takes a reader and not a map so that the same function works for a lone split and for each entry
// of a bill's "paymentSplits". Problems are left with the reader; the returned split alone does
// not show them.
PaymentSplit PaymentSplit::read(DocumentReader& r)
{
    PaymentSplit split;
    split.method = r.enumeration("method", PaymentMethod::cash);
    split.amount = r.real("amount");
    split.reference = r.optionalText("reference");
    return split;
}

ReadResult<PaymentSplit> PaymentSplit::fromMap(const QVariantMap& map)
{
    return DocumentReader::readMap(map, &PaymentSplit::read);
}

QVariantMap GstLineItem::toMap() const
{
    DocumentWriter w;
    w.set("hsnCode", hsnCode).set("taxableAmount", taxableAmount).set("gstRate", gstRate)
        .set("cgst", cgst).set("sgst", sgst);
    return w.map();
}

GstLineItem GstLineItem::read(DocumentReader& r)
{
    GstLineItem line;
    line.hsnCode = r.text("hsnCode");
    line.taxableAmount = r.real("taxableAmount");
    line.gstRate = r.real("gstRate");
    line.cgst = r.real("cgst");
    line.sgst = r.real("sgst");
    return line;
}

ReadResult<GstLineItem> GstLineItem::fromMap(const QVariantMap& map)
{
    return DocumentReader::readMap(map, &GstLineItem::read);
}

QVariantMap BillModel::toFirestore() const
{
    return writeBill(*this, false).map();
}

QVariantMap BillModel::toMap() const
{
    return writeBill(*this, true).map();
}

// The keys depend on the bill's values, so the transfer map is built in full to find them: a bill
// with no discount has no "discount" key.
QStringList BillModel::toMapKeys() const
{
    return writeBill(*this, true).keys();
}

ReadResult<BillModel> BillModel::fromFirestore(const QString& id, const QVariantMap& data, const Clock& clock)
{
    DocumentReader r(data, clock);
    BillModel b;
    // The id comes from the argument alone; an "id" key inside the data is not looked at.
    b.id = id;
    b.billNumber = r.integer("billNumber", 0);
    b.items = r.records("items", &CartItem::read);
    b.total = r.real("total");
    b.paymentMethod = r.enumeration("paymentMethod", PaymentMethod::cash);
    b.customerId = r.optionalText("customerId");
    b.customerName = r.optionalText("customerName");
    b.receivedAmount = r.optionalReal("receivedAmount");
    b.createdAt = r.timestamp("createdAt");
    b.date = r.text("date");
    b.orderId = r.optionalText("orderId");
    b.tableId = r.optionalText("tableId");
    b.tableName = r.optionalText("tableName");
    b.waiterId = r.optionalText("waiterId");
    b.waiterName = r.optionalText("waiterName");
    b.orderType = r.optionalText("orderType");
    b.subtotal = r.real("subtotal");
    b.discount = r.real("discount");
    b.couponId = r.optionalText("couponId");
    b.couponCode = r.optionalText("couponCode");
    b.loyaltyPoints = r.truncatedInteger("loyaltyPoints", 0);
    b.loyaltyDiscount = r.real("loyaltyDiscount");
    // Read whatever the payment method is. A credit bill written without the amount comes back
    // with it set to the total, so it no longer equals the bill first saved.
    b.creditAmount = r.optionalReal("creditAmount");
    b.serviceCharge = r.real("serviceCharge");
    b.parentBillId = r.optionalText("parentBillId");
    b.splitIndex = r.optionalInteger("splitIndex");
    // Optional here, unlike "items": a missing list stays unset, and writeBill then leaves the key
    // out again.
    b.paymentSplits = r.optionalRecords("paymentSplits", &PaymentSplit::read);
    b.cgst = r.real("cgst");
    b.sgst = r.real("sgst");
    b.totalTax = r.real("totalTax");
    b.gstBreakdown = r.optionalRecords("gstBreakdown", &GstLineItem::read);
    // finish must follow the last read, since it closes the reading and hands over the bill, which
    // is moved from and must not be used afterwards.
    return r.finish(std::move(b));
}
