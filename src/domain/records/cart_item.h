#pragma once
#include "domain/records/document_reader.h"
#include "domain/records/read_result.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

// One line of a cart and of a stored bill. The line amount is price × quantity; the record
// takes any integer quantity (the cart keeps it within 1 to 9999).
struct CartItem
{
    Q_GADGET
    Q_PROPERTY(QString productId MEMBER productId)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(double price MEMBER price)
    Q_PROPERTY(qint64 quantity MEMBER quantity)
    Q_PROPERTY(QString unit MEMBER unit)
public:
    QString productId;
    QString name;
    double price = 0;
    qint64 quantity = 1;
    QString unit = QStringLiteral("pcs");

    QVariantMap toMap() const;
    static ReadResult<CartItem> fromMap(const QVariantMap& map);
    static CartItem read(DocumentReader& reader);

    CartItem copyWith(qint64 newQuantity) const;

    friend bool operator==(const CartItem&, const CartItem&) = default;
};

Q_DECLARE_METATYPE(CartItem)
