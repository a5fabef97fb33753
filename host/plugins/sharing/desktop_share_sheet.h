#pragma once
#include "core/platform/share_sheet.h"

// Desktops have no share sheet: every share fails saying so, and the caller shows the failure.
class DesktopShareSheet final : public ShareSheet
{
    Q_OBJECT
public:
    using ShareSheet::ShareSheet;

    bool hasSheet() const override { return false; }
    QCoro::Task<> shareText(QString text) override;
    QCoro::Task<> shareFiles(QList<SharedFile> files, QString text) override;
};
