#pragma once
#include "core/platform/clipboard.h"

// The desktop's clipboard through the application's QClipboard.
class QtClipboard final : public Clipboard
{
    Q_OBJECT
public:
    using Clipboard::Clipboard;

    void setText(const QString& text) override;
    QString text() const override;
};
