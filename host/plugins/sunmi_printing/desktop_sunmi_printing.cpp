#include "desktop_sunmi_printing.h"

#include <stdexcept>

QCoro::Task<bool> DesktopSunmiPrinting::isAvailable()
{
    co_return false;
}

QCoro::Task<> DesktopSunmiPrinting::bind()
{
    co_return;
}

QCoro::Task<> DesktopSunmiPrinting::printRawData(QByteArray)
{
    throw std::runtime_error("This device has no built-in printer");
    co_return;
}
