#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The one input filter of an amount field in rupees: only the leading part of the text that
// reads as digits, at most one decimal point and at most two decimals stays.
class CurrencyInput : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE static QString filter(const QString& text);
    // The stricter filter of the ledger's credit and payment amounts: the leading run of one or
    // more digits, an optional point and at most two decimals; empty when it does not begin
    // with a digit ("12.345" gives "12.34", ".5" and letters give nothing).
    Q_INVOKABLE static QString leadingAmount(const QString& text);
};
