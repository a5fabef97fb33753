#pragma once
#include "models/combo_model.h"
#include "models/product_model.h"

#include <QObject>
#include <QString>

// One row of the till's specials or combos sheet: the round badge, the name and the line
// below it. The id is what a tap picks.
struct TillSheetRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString badge MEMBER badge)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
public:
    QString id;
    QString badge;
    QString name;
    QString subtitle;

    // The dietary symbol, else "⭐"; "₹" and the whole-rupee price.
    static TillSheetRow ofSpecial(const ProductModel& product);
    // The dietary symbol, else "🍽️"; "3 items • ₹299", with no singular form.
    static TillSheetRow ofCombo(const ComboModel& combo);

    friend bool operator==(const TillSheetRow&, const TillSheetRow&) = default;
};
Q_DECLARE_METATYPE(TillSheetRow)
