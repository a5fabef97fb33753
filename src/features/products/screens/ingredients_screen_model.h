#pragma once
#include "core/providers/record_list_model.h"
#include "features/products/providers/ingredients_provider.h"
#include "features/products/screens/catalogue_page_model.h"
#include "models/ingredient_model.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

// One ingredient as its card shows it.
struct IngredientRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString unitSymbol MEMBER unitSymbol)
    Q_PROPERTY(QString stockText MEMBER stockText)
    Q_PROPERTY(QString priceText MEMBER priceText)
    Q_PROPERTY(bool low MEMBER low)
public:
    QString id;
    QString name;
    QString unitSymbol;
    QString stockText;   // "Stock: 2.0 kg ⚠️ LOW"
    QString priceText;   // "₹40.0/kg"
    bool low = false;

    static IngredientRow of(const IngredientModel& ingredient);
    friend bool operator==(const IngredientRow&, const IngredientRow&) = default;
};

Q_DECLARE_METATYPE(IngredientRow)

// "/ingredients": the store's ingredients by name with their stock and price, an add sheet,
// a stock dialog and a delete dialog. Writes are not waited for: the sheet or dialog closes at
// once and a refused or failed write shows its error in red.
class IngredientsScreenModel : public CataloguePageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* ingredients READ ingredients CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY statusChanged)
    Q_PROPERTY(bool deniedByStore READ deniedByStore NOTIFY statusChanged)
public:
    static inline const QString ownRoute = QStringLiteral("/ingredients");

    explicit IngredientsScreenModel(QObject* parent = nullptr);
    explicit IngredientsScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~IngredientsScreenModel() override;

    RecordListModel* ingredients() { return &m_rows; }
    const QList<IngredientRow>& shownIngredients() const { return m_rows.records(); }
    // What the page shows in place of the list: the load failure or "No ingredients yet".
    QString notice() const;
    // The store refused to let the list be read: the page shows the view denial.
    bool deniedByStore() const;

    // The unit picker's labels, in table order.
    Q_INVOKABLE static QStringList unitLabels();
    // "Price per kg", "Price per pcs", … for the unit at `unitIndex`.
    Q_INVOKABLE static QString priceLabel(int unitIndex);
    Q_INVOKABLE static QString deleteQuestion(const QString& name);

    // Each opening reads the rights again; without the right it says so and answers false.
    Q_INVOKABLE bool mayAdd();
    Q_INVOKABLE bool mayUpdateStock();
    Q_INVOKABLE bool mayDelete();

    // "Add": true when the sheet is to close (the write has started); false, with nothing
    // said, for a blank name or a price that is no figure or below 0. A stock that is no
    // figure counts as 0.
    Q_INVOKABLE bool addIngredient(const QString& name, const QString& stockText, int unitIndex,
                                   const QString& priceText);
    // The stock dialog's texts for one ingredient.
    Q_INVOKABLE QString stockDialogTitle(const QString& id) const;
    Q_INVOKABLE QString currentStockText(const QString& id) const;
    Q_INVOKABLE QString stockInput(const QString& id) const;
    Q_INVOKABLE QString newStockLabel(const QString& id) const;
    // "Update": true when the dialog is to close; false when the figure does not read.
    Q_INVOKABLE bool updateStock(const QString& id, const QString& stockText);
    Q_INVOKABLE void deleteIngredient(const QString& id);

private:
    void attach(const ServiceSet* services) override;
    void showIngredients();
    std::optional<IngredientModel> find(const QString& id) const;
    const IngredientService* service() const;

    ProviderHandle<IngredientsProvider> m_list;
    RecordList<IngredientRow> m_rows;
};
