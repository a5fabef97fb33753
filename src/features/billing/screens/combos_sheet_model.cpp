#include "features/billing/screens/combos_sheet_model.h"

#include "app/app_context.h"
#include "features/billing/providers/cart_provider.h"
#include "models/record_qml.h"

CombosSheetModel::CombosSheetModel(AppContext& context, QObject* parent)
    : QObject(parent), m_context(context), m_cart(context.cart())
{
}

void CombosSheetModel::open()
{
    if (m_combos)
        return;
    m_combos = m_context.providers().watch<AvailableCombosProvider>();
    connect(m_combos.get(), &ProviderBase::changed, this, &CombosSheetModel::changed);
    emit changed();
}

void CombosSheetModel::close()
{
    if (!m_combos)
        return;
    disconnect(m_combos.get(), nullptr, this, nullptr);
    m_combos = {};
    emit changed();
}

bool CombosSheetModel::busy() const
{
    return m_combos && !m_combos->hasError() && !m_combos->hasValue();
}

QString CombosSheetModel::message() const
{
    if (!m_combos || busy())
        return QString();
    if (m_combos->hasError())
        return QStringLiteral("Error: ") + m_combos->errorText();
    return m_combos->value().isEmpty() ? noCombosText : QString();
}

QList<ComboModel> CombosSheetModel::shown() const
{
    return m_combos && m_combos->hasValue() && !m_combos->hasError() ? m_combos->value() : QList<ComboModel>();
}

QList<TillSheetRow> CombosSheetModel::rows() const
{
    QList<TillSheetRow> rows;
    for (const ComboModel& combo : shown())
        rows.append(TillSheetRow::ofCombo(combo));
    return rows;
}

QVariantList CombosSheetModel::rowsForQml() const
{
    return qmlList(rows());
}

bool CombosSheetModel::pick(const QString& comboId)
{
    for (const ComboModel& combo : shown()) {
        if (combo.id != comboId)
            continue;
        CartItem line;
        line.productId = combo.id;
        line.name = combo.name;
        line.price = combo.price;
        line.quantity = 1;
        line.unit = comboUnit;
        m_cart.addCartItem(line);
        return true;
    }
    return false;
}
