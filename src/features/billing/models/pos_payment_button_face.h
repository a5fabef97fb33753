#pragma once
#include "domain/records/payment_method.h"

#include <QColor>
#include <QObject>
#include <QString>

// The desktop cart panel's tile of one payment method: its label, its Material icon and its
// colour.
struct PosPaymentButtonFace
{
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QColor color MEMBER color)
public:
    QString label;
    QString icon;
    QColor color;

    static PosPaymentButtonFace of(PaymentMethod method);
};
Q_DECLARE_METATYPE(PosPaymentButtonFace)
