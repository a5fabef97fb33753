/*
 * Defines one guest's feedback as a plain value that converts to and from a stored map and can be
 * read from QML. The order, bill, contact details and comments are optional and reach QML through
 * getters that turn them into a QVariant, while the three ratings and the creation time are bound
 * directly.
 */
#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// A guest's ratings of a visit, 1 to 5 each as the guest page gives them.
struct FeedbackModel
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QVariant orderId READ qmlOrderId)
    Q_PROPERTY(QVariant billId READ qmlBillId)
    Q_PROPERTY(QVariant customerName READ qmlCustomerName)
    Q_PROPERTY(QVariant customerPhone READ qmlCustomerPhone)
    Q_PROPERTY(double foodRating MEMBER foodRating)
    Q_PROPERTY(double serviceRating MEMBER serviceRating)
    Q_PROPERTY(double ambianceRating MEMBER ambianceRating)
    Q_PROPERTY(QVariant comments READ qmlComments)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
public:
    QString id;
    std::optional<QString> orderId;
    std::optional<QString> billId;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    // Zero lies below the 1 to 5 of the guest page, so a default-built record does not look like a
    // given rating.
    double foodRating = 0;
    double serviceRating = 0;
    double ambianceRating = 0;
    std::optional<QString> comments;
    Timestamp createdAt;

    QVariantMap toFirestore() const;
    static ReadResult<FeedbackModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                   const Clock& clock = Clock::system());

    QVariant qmlOrderId() const { return qmlOptional(orderId); }
    QVariant qmlBillId() const { return qmlOptional(billId); }
    QVariant qmlCustomerName() const { return qmlOptional(customerName); }
    QVariant qmlCustomerPhone() const { return qmlOptional(customerPhone); }
    QVariant qmlComments() const { return qmlOptional(comments); }

    // Equality covers the id too, so the same ratings under two ids are different records.
    friend bool operator==(const FeedbackModel&, const FeedbackModel&) = default;
};

Q_DECLARE_METATYPE(FeedbackModel)
