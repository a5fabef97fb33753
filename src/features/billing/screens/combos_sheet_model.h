#pragma once
#include "core/providers/provider_base.h"
#include "core/widgets/screen_model.h"
#include "features/billing/models/till_sheet_row.h"
#include "features/products/providers/available_combos_provider.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class CartNotifier;

// The till's combos sheet: follows the available combos while it is open, and adds a picked
// combo to the one cart as a line of its own (the combo's id, name and price, unit "combo").
// Open, it is loading until the first list, failed with the list's error, empty when the store
// offers none, else ready; closed, it is ready with nothing listed.
class CombosSheetModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the till's product side.")
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rowsForQml NOTIFY changed)
public:
    static inline const QString noCombosText = QStringLiteral("No combos available");
    static inline const QString comboUnit = QStringLiteral("combo");

    explicit CombosSheetModel(const ServiceSet& services, QObject* parent = nullptr);

    // Watches the combos until close(); nobody else holding them, they are let go then.
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    bool isOpen() const { return bool(m_combos); }

    // Open and waiting for the first list.
    bool busy() const { return status() == Status::Loading; }
    // What the sheet says instead of rows: "Error: " and the error, "No combos available", or
    // empty while loading or listing.
    QString notice() const;
    QList<TillSheetRow> rows() const;
    QVariantList rowsForQml() const;

    // One more of the listed combo in the cart; false when the list shows no such combo.
    Q_INVOKABLE bool pick(const QString& comboId);

signals:
    void changed();

private:
    void attach(const ServiceSet*) override {}
    void follow();
    QList<ComboModel> shown() const;

    const ServiceSet& m_services;
    CartNotifier& m_cart;
    ProviderHandle<AvailableCombosProvider> m_combos;
};
