/*
 * Keeps a watch on the available combos between open() and close() and turns its state into the
 * sheet's status, notice and rows. Each provider change runs follow(), which sets the status
 * before it emits changed(), so whoever listens reads the new state. Listing and picking both go
 * through shown(), so a combo can be added only while it is listed.
 */
#include "features/billing/screens/combos_sheet_model.h"

#include "core/modules/service_set.h"
#include "features/billing/providers/cart_provider.h"
#include "domain/records/record_qml.h"
#include "core/providers/provider_scope.h"

CombosSheetModel::CombosSheetModel(const ServiceSet& services, QObject* parent)
    : ScreenModel(parent), m_services(services), m_cart(services.get<CartNotifier>())
{
    setStatus(Status::Ready);
    attachTo(&services);
}

void CombosSheetModel::open()
{
    // A second pass while open would connect follow() once more.
    if (m_combos)
        return;
    m_combos = m_services.get<ProviderScope>().watch<AvailableCombosProvider>();
    connect(m_combos.get(), &ProviderBase::changed, this, &CombosSheetModel::follow);
    // The provider may already hold a list or an error, for which no further signal need come, so
    // its state is read at once.
    follow();
}

void CombosSheetModel::close()
{
    if (!m_combos)
        return;
    // Cut before the handle is dropped, while it still gives the sender.
    disconnect(m_combos.get(), nullptr, this, nullptr);
    m_combos = {};
    follow();
}

void CombosSheetModel::follow()
{
    // The error is tested before the value, so a list left over from before a failure counts as
    // failed; shown() keeps the same rule.
    if (!m_combos)
        setStatus(Status::Ready);
    else if (m_combos->hasError())
        setStatus(Status::Failed, m_combos->errorText());
    else if (!m_combos->hasValue())
        setStatus(Status::Loading);
    else
        setStatus(m_combos->value().isEmpty() ? Status::Empty : Status::Ready);
    emit changed();
}

QString CombosSheetModel::notice() const
{
    switch (status()) {
    case Status::Failed:
        return QStringLiteral("Error: ") + errorText();
    case Status::Empty:
        return noCombosText;
    case Status::Loading:
    case Status::Ready:
        break;
    }
    return QString();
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
