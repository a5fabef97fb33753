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
};
