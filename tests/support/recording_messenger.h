#pragma once
#include "core/services/snack_bar_messenger.h"

#include <QList>
#include <QStringList>

// A page's snack-bar host that keeps every message it was asked to show.
class RecordingMessenger final : public SnackBarMessenger
{
    Q_OBJECT
public:
    QList<SnackBarMessage> shown;
    QStringList texts;

    void showSnackBar(const SnackBarMessage& message) override
    {
        shown.append(message);
        texts << message.text;
    }
};
