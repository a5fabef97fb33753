#pragma once
#include "core/platform/sunmi_printing.h"

// A desktop has no built-in printer: it is never available, binding does nothing and a raw
// print fails.
class DesktopSunmiPrinting final : public SunmiPrinting
{
    Q_OBJECT
public:
    using SunmiPrinting::SunmiPrinting;

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<> bind() override;
    QCoro::Task<> printRawData(QByteArray bytes) override;
};
