/*
 * Holds a completed sale as a value record, with the tenders and tax lines that belong to it, and
 * exposes it to QML. Stored data comes in through fromFirestore, which hands back a ReadResult, so
 * a failed read is told apart from a bill; toFirestore and toMap lead out again in two forms. The
 * fields are independent of one another: changing items or discount leaves total and the tax sums
 * as they were, so the code that fills a bill has to keep them in agreement.
 */
#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/cart_item.h"
#include "domain/records/payment_method.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// One tender of a bill paid in parts.
struct PaymentSplit
{
    // Q_GADGET ends in a private section, so the later public: is needed even in a struct. A
    // MEMBER property can also be assigned through the meta-object, one with READ alone cannot.
    Q_GADGET
    Q_PROPERTY(QString method READ methodName)
    Q_PROPERTY(double amount MEMBER amount)
    Q_PROPERTY(QVariant reference READ qmlReference)
public:
    PaymentMethod method = PaymentMethod::cash;
    double amount = 0;
    // Unset is distinct from an empty text, and the two compare unequal.
    std::optional<QString> reference;

    QVariantMap toMap() const;
    static ReadResult<PaymentSplit> fromMap(const QVariantMap& map);
    // Returns a plain record, with errors left in the reader, so the caller has to check the
    // reader before using the result. The signature fits readMap and optionalRecords of
    // DocumentReader; the latter passes a reader that knows the element's path.
    static PaymentSplit read(DocumentReader& reader);

    QString methodName() const { return enumName(method); }
    QVariant qmlReference() const { return qmlOptional(reference); }

    // Compares the doubles exactly, so amounts of 0.1 + 0.2 and 0.3 count as different.
    friend bool operator==(const PaymentSplit&, const PaymentSplit&) = default;
};

// One tax line of a bill, per HSN code.
struct GstLineItem
{
    Q_GADGET
    Q_PROPERTY(QString hsnCode MEMBER hsnCode)
    Q_PROPERTY(double taxableAmount MEMBER taxableAmount)
    Q_PROPERTY(double gstRate MEMBER gstRate)
    Q_PROPERTY(double cgst MEMBER cgst)
    Q_PROPERTY(double sgst MEMBER sgst)
public:
    QString hsnCode;
    double taxableAmount = 0;
    double gstRate = 0;
    double cgst = 0;
    double sgst = 0;

    QVariantMap toMap() const;
    static ReadResult<GstLineItem> fromMap(const QVariantMap& map);
    static GstLineItem read(DocumentReader& reader);

    friend bool operator==(const GstLineItem&, const GstLineItem&) = default;
};

// One completed sale. Amounts are rupees, unrounded.
struct BillModel
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(qint64 billNumber MEMBER billNumber)
    Q_PROPERTY(QVariantList items READ qmlItems)
    Q_PROPERTY(double total MEMBER total)
    Q_PROPERTY(QString paymentMethod READ paymentMethodName)
    Q_PROPERTY(QVariant customerId READ qmlCustomerId)
    Q_PROPERTY(QVariant customerName READ qmlCustomerName)
    Q_PROPERTY(QVariant receivedAmount READ qmlReceivedAmount)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
    Q_PROPERTY(QString date MEMBER date)
    Q_PROPERTY(QVariant orderId READ qmlOrderId)
    Q_PROPERTY(QVariant tableId READ qmlTableId)
    Q_PROPERTY(QVariant tableName READ qmlTableName)
    Q_PROPERTY(QVariant waiterId READ qmlWaiterId)
    Q_PROPERTY(QVariant waiterName READ qmlWaiterName)
    Q_PROPERTY(QVariant orderType READ qmlOrderType)
    Q_PROPERTY(double subtotal MEMBER subtotal)
    Q_PROPERTY(double discount MEMBER discount)
    Q_PROPERTY(QVariant couponId READ qmlCouponId)
    Q_PROPERTY(QVariant couponCode READ qmlCouponCode)
    Q_PROPERTY(qint64 loyaltyPoints MEMBER loyaltyPoints)
    Q_PROPERTY(double loyaltyDiscount MEMBER loyaltyDiscount)
    Q_PROPERTY(QVariant creditAmount READ qmlCreditAmount)
    Q_PROPERTY(double serviceCharge MEMBER serviceCharge)
    Q_PROPERTY(QVariant parentBillId READ qmlParentBillId)
    Q_PROPERTY(QVariant splitIndex READ qmlSplitIndex)
    Q_PROPERTY(QVariant paymentSplits READ qmlPaymentSplits)
    Q_PROPERTY(double cgst MEMBER cgst)
    Q_PROPERTY(double sgst MEMBER sgst)
    Q_PROPERTY(double totalTax MEMBER totalTax)
    Q_PROPERTY(QVariant gstBreakdown READ qmlGstBreakdown)
public:
    // fromFirestore receives this apart from the data map.
    QString id;
    qint64 billNumber = 0;
    QList<CartItem> items;
    double total = 0;
    PaymentMethod paymentMethod = PaymentMethod::cash;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    // Unset differs from a recorded 0, which a plain double could not express.
    std::optional<double> receivedAmount;
    Timestamp createdAt;
    QString date;
    std::optional<QString> orderId;
    std::optional<QString> tableId;
    std::optional<QString> tableName;
    std::optional<QString> waiterId;
    std::optional<QString> waiterName;
    std::optional<QString> orderType;
    double subtotal = 0;
    double discount = 0;
    std::optional<QString> couponId;
    std::optional<QString> couponCode;
    qint64 loyaltyPoints = 0;
    double loyaltyDiscount = 0;
    std::optional<double> creditAmount;
    double serviceCharge = 0;
    std::optional<QString> parentBillId;
    std::optional<qint64> splitIndex;
    // No list and an empty list are two states here, and == tells them apart.
    std::optional<QList<PaymentSplit>> paymentSplits;
    double cgst = 0;
    double sgst = 0;
    double totalTax = 0;
    std::optional<QList<GstLineItem>> gstBreakdown;

    // The document form, written with set.
    QVariantMap toFirestore() const;
    // The transfer form (reward-bill function, JSON backup): "id" first and "createdAt" as
    // local ISO text.
    QVariantMap toMap() const;
    // The transfer form's keys in written order, "id" first; a map does not keep it, the JSON
    // backup does.
    QStringList toMapKeys() const;

    // The clock is a parameter because DocumentReader::timestamp takes the present moment from it
    // when a stored time is missing; passing a fixed clock makes such a read repeatable.
    static ReadResult<BillModel> fromFirestore(const QString& id, const QVariantMap& data,
                                               const Clock& clock = Clock::system());

    QString paymentMethodName() const { return enumName(paymentMethod); }
    // Runs the conversion again on each access to the property, so a loop in QML should fetch the
    // list once and keep it.
    QVariantList qmlItems() const { return qmlList(items); }
    QVariant qmlCustomerId() const { return qmlOptional(customerId); }
    QVariant qmlCustomerName() const { return qmlOptional(customerName); }
    QVariant qmlReceivedAmount() const { return qmlOptional(receivedAmount); }
    QVariant qmlOrderId() const { return qmlOptional(orderId); }
    QVariant qmlTableId() const { return qmlOptional(tableId); }
    QVariant qmlTableName() const { return qmlOptional(tableName); }
    QVariant qmlWaiterId() const { return qmlOptional(waiterId); }
    QVariant qmlWaiterName() const { return qmlOptional(waiterName); }
    QVariant qmlOrderType() const { return qmlOptional(orderType); }
    QVariant qmlCouponId() const { return qmlOptional(couponId); }
    QVariant qmlCouponCode() const { return qmlOptional(couponCode); }
    QVariant qmlCreditAmount() const { return qmlOptional(creditAmount); }
    QVariant qmlParentBillId() const { return qmlOptional(parentBillId); }
    QVariant qmlSplitIndex() const { return qmlOptional(splitIndex); }
    QVariant qmlPaymentSplits() const { return qmlOptionalList(paymentSplits); }
    QVariant qmlGstBreakdown() const { return qmlOptionalList(gstBreakdown); }

    // Compares items and the nested lists element by element in order, so two bills with the same
    // lines in another order differ.
    friend bool operator==(const BillModel&, const BillModel&) = default;
};

// Lets the records travel inside a QVariant, the element type of the lists handed to QML. The
// macro needs complete types and has to stand outside any namespace.
Q_DECLARE_METATYPE(PaymentSplit)
Q_DECLARE_METATYPE(GstLineItem)
Q_DECLARE_METATYPE(BillModel)
