#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QObject>

// The printer built into Sunmi point-of-sale devices: bound once, then fed raw ESC/POS bytes.
// Devices without one answer isAvailable() false and refuse to print.
class SunmiPrinting : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<bool> isAvailable() = 0;
    virtual QCoro::Task<> bind() = 0;
    // Throws when the bytes could not be handed to the printer.
    virtual QCoro::Task<> printRawData(QByteArray bytes) = 0;
};
