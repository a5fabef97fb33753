#pragma once
#include "core/providers/record_list_model.h"
#include "features/products/providers/available_combos_provider.h"
#include "features/products/screens/catalogue_page_model.h"
#include "features/products/screens/combo_form_model.h"

#include <memory>
#include <QtQml/qqmlregistration.h>

// "/combos": every combo of the store, newest first, with its switch, edit and delete, and the
// form that makes or changes one. Writes are not waited for on screen; a refused or failed one
// shows in red. The status is the list's: loading, failed, empty, ready.
class ComboBuilderScreenModel : public CataloguePageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* combos READ combos CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY statusChanged)
    Q_PROPERTY(ComboFormModel* form READ form NOTIFY formChanged)
public:
    explicit ComboBuilderScreenModel(QObject* parent = nullptr);
    explicit ComboBuilderScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~ComboBuilderScreenModel() override;

    RecordListModel* combos() { return &m_combos; }
    const QList<ComboModel>& shownCombos() const { return m_combos.records(); }
    // "Error: " and the error, or "No combos yet. Create your first combo meal!"; else empty.
    QString notice() const;

    // "3 items • ₹299".
    Q_INVOKABLE static QString subtitle(const QVariant& combo);

    Q_INVOKABLE void setAvailable(const QString& comboId, bool available);
    Q_INVOKABLE void deleteCombo(const QString& comboId);

    ComboFormModel* form() const { return m_form.get(); }
    // An empty id opens the form for a new combo.
    Q_INVOKABLE void openForm(const QString& comboId);
    // Saves what the form holds; false, leaving it open, when it holds no name or no price.
    Q_INVOKABLE bool saveForm();
    Q_INVOKABLE void closeForm();

signals:
    void formChanged();

private:
    void attach(const ServiceSet* services) override;
    const ComboService& service() const;

    ProviderHandle<CombosStreamProvider> m_list;
    RecordList<ComboModel> m_combos;
    std::unique_ptr<ComboFormModel> m_form;
};
