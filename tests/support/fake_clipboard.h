#pragma once
#include "core/platform/clipboard.h"

#include <QStringList>

// A clipboard that keeps what was copied, in order.
class FakeClipboard final : public Clipboard
{
    Q_OBJECT
public:
    using Clipboard::Clipboard;

    void setText(const QString& text) override { copied.append(text); }
    QString text() const override { return copied.isEmpty() ? QString() : copied.last(); }

    QStringList copied;
};
