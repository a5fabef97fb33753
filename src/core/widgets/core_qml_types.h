#pragma once
#include "core/providers/record_list_model.h"
#include "core/services/snack_bar_messenger.h"

#include <QtQml/qqml.h>

// Types of the core libraries that view-models hand to QML as property values. Declared here,
// as the library beside them has no QML module, so the QML tools know their properties and
// screens may hold one by type.
struct RecordListModelForeign
{
    Q_GADGET
    QML_FOREIGN(RecordListModel)
    QML_ANONYMOUS
};

struct SnackBarMessengerForeign
{
    Q_GADGET
    QML_FOREIGN(SnackBarMessenger)
    QML_ANONYMOUS
};
