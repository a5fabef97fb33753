#include "desktop_share_sheet.h"

#include <stdexcept>

namespace {
constexpr auto noShareSheet = "This system has no share sheet";
}

QCoro::Task<> DesktopShareSheet::shareText(QString)
{
    throw std::runtime_error(noShareSheet);
    co_return;
}

QCoro::Task<> DesktopShareSheet::shareFiles(QList<SharedFile>, QString)
{
    throw std::runtime_error(noShareSheet);
    co_return;
}
