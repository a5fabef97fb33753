#pragma once
#include "core/platform/file_picker.h"

// The desktop's own open and save dialogs, shown without blocking the event loop.
class DesktopFilePicker final : public FilePicker
{
    Q_OBJECT
public:
    using FilePicker::FilePicker;

    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName, QStringList extensions,
                                                  QByteArray bytes) override;
};
