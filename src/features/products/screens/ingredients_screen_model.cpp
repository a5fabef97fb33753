/*
 * Shows the ingredient list as rows of ready-made texts and starts the writes that add, restock
 * and delete ingredients. Provider changes pass through showIngredients, which sorts errors into
 * user texts and maps each record to a row. Dialog texts and stock updates look the ingredient up
 * by id in the provider's current value, not in the rows. The writing methods check their input
 * first, then hand a coroutine to startWrite; a true result means the write was started, not that
 * it was stored.
 */
#include "features/products/screens/ingredients_screen_model.h"

#include "core/modules/service_set.h"
#include "core/data/db/database_error.h"
#include "core/utils/identifiers.h"
#include "features/products/models/stock_figures.h"
#include "core/utils/validators.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "features/products/services/ingredient_service.h"

namespace {
// The ingredient is taken by value and lives in the coroutine frame until the service is done,
// while the service is a bare pointer that must outlive the write.
QCoro::Task<> createdIngredient(const IngredientService* service, IngredientModel ingredient)
{
    co_await service->createIngredient(std::move(ingredient));
}

QCoro::Task<> updatedIngredient(const IngredientService* service, IngredientModel ingredient)
{
    co_await service->updateIngredient(std::move(ingredient));
}

QCoro::Task<> deletedIngredient(const IngredientService* service, QString id)
{
    co_await service->deleteIngredient(std::move(id));
}

IngredientUnit unitAt(int index)
{
    constexpr auto names = EnumTraits<IngredientUnit>::names;
    // An index out of range, such as -1 for no choice, becomes kg. The sign is tested first
    // because -1 cast to size_t would be a huge number. The plain cast relies on the enum's values
    // counting up from 0.
    return index >= 0 && std::size_t(index) < names.size() ? IngredientUnit(index) : IngredientUnit::kg;
}

// An exception_ptr can be examined only by rethrowing it. A null pointer or an exception of
// another type gives none.
std::optional<DatabaseError> databaseErrorOf(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const DatabaseError& e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}
}  // namespace

IngredientRow IngredientRow::of(const IngredientModel& ingredient)
{
    IngredientRow row;
    row.id = ingredient.id;
    row.name = ingredient.name;
    row.unitSymbol = ingredient.unitSymbol();
    // A stock equal to the minimum already counts as low: 5 against a minimum of 5 is marked, 5.1
    // is not.
    row.low = ingredient.currentStock <= ingredient.minLevel;
    row.stockText = QStringLiteral("Stock: ") + StockFigures::oneDecimal(ingredient.currentStock) + QLatin1Char(' ') +
                    row.unitSymbol + (row.low ? QStringLiteral(" ⚠️ LOW") : QString());
    row.priceText = QStringLiteral("₹") + StockFigures::oneDecimal(ingredient.costPerUnit) + QLatin1Char('/') +
                    row.unitSymbol;
    return row;
}

IngredientsScreenModel::IngredientsScreenModel(QObject* parent) : CataloguePageModel(ownRoute, parent) {}

IngredientsScreenModel::IngredientsScreenModel(const ServiceSet& services, QObject* parent) : IngredientsScreenModel(parent)
{
    attachTo(&services);
}

IngredientsScreenModel::~IngredientsScreenModel() = default;

void IngredientsScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    followRights(*services);
    m_list = services->get<ProviderScope>().watch<IngredientsProvider>();
    connect(m_list.get(), &ProviderBase::changed, this, &IngredientsScreenModel::showIngredients);
    // The first fill is done by hand, since the connection reports only changes that come after
    // it.
    showIngredients();
}

void IngredientsScreenModel::showIngredients()
{
    QString failure;
    // Three cases: an error from outside the database shows its own text after "Error: ", a
    // refused permission shows the denied text, and other database errors show their message or a
    // general line when it is empty. Without an error the text stays empty.
    if (m_list->hasError()) {
        const std::optional<DatabaseError> database = databaseErrorOf(m_list->error());
        if (!database)
            failure = QStringLiteral("Error: ") + m_list->errorText();
        else if (database->kind() == DatabaseError::Kind::PermissionDenied)
            failure = deniedText();
        else
            failure = database->message().isEmpty() ? QStringLiteral("Unable to load ingredients.") : database->message();
    }
    showList(*m_list, m_rows, &IngredientRow::of, failure);
}

QString IngredientsScreenModel::notice() const
{
    // The failed text comes complete from showIngredients, so no prefix is added here.
    if (status() == Status::Failed)
        return errorText();
    return status() == Status::Empty ? QStringLiteral("No ingredients yet") : QString();
}

bool IngredientsScreenModel::deniedByStore() const
{
    // The null check covers calls made before attach, when there is no provider to ask.
    if (status() != Status::Failed || !m_list)
        return false;
    const std::optional<DatabaseError> database = databaseErrorOf(m_list->error());
    // The error is classified again because the status keeps only that loading failed, not why.
    return database && database->kind() == DatabaseError::Kind::PermissionDenied;
}

QStringList IngredientsScreenModel::unitLabels()
{
    QStringList labels;
    // The position in this list is the unit index that priceLabel and addIngredient receive, so
    // its order must match the enum's. The labels are read as UTF-8 to keep signs outside ASCII
    // intact.
    for (const char* label : EnumTraits<IngredientUnit>::labels)
        labels.append(QString::fromUtf8(label));
    return labels;
}

QString IngredientsScreenModel::priceLabel(int unitIndex)
{
    return QStringLiteral("Price per ") + enumSymbol(unitAt(unitIndex));
}

QString IngredientsScreenModel::deleteQuestion(const QString& name)
{
    return QStringLiteral("Are you sure you want to delete \"") + name + QStringLiteral("\"?");
}

bool IngredientsScreenModel::mayAdd()
{
    return allowed(PermissionAction::create);
}

bool IngredientsScreenModel::mayUpdateStock()
{
    return allowed(PermissionAction::update);
}

bool IngredientsScreenModel::mayDelete()
{
    return allowed(PermissionAction::delete_);
}

const IngredientService* IngredientsScreenModel::service() const
{
    // Dereferences services(), so callers check that it is set before they start a write.
    return &services()->get<const IngredientService>();
}

std::optional<IngredientModel> IngredientsScreenModel::find(const QString& id) const
{
    if (!m_list)
        return std::nullopt;
    // Searches the provider's value and returns a copy, which stays valid when the list is
    // replaced.
    for (const IngredientModel& ingredient : m_list->value()) {
        if (ingredient.id == id)
            return ingredient;
    }
    return std::nullopt;
}

bool IngredientsScreenModel::addIngredient(const QString& name, const QString& stockText, int unitIndex,
                                           const QString& priceText)
{
    const QString trimmed = name.trimmed();
    const std::optional<double> price = Validators::readDecimal(priceText);
    // A price must be readable and not negative; 0 is accepted. A refusal returns false before
    // anything is written.
    if (!services() || trimmed.isEmpty() || !price || *price < 0)
        return false;
    IngredientModel ingredient;
    ingredient.id = generateSafeId(QStringLiteral("ing"), services()->get<Clock>());
    ingredient.name = trimmed;
    ingredient.unit = unitAt(unitIndex);
    // Unlike the price, an empty or unreadable stock is no reason to refuse and counts as 0.
    ingredient.currentStock = Validators::readDecimal(stockText).value_or(0);
    // With a minimum of 0, the ingredient is marked low once its stock reaches 0, so one added
    // without stock starts out low.
    ingredient.minLevel = 0;
    ingredient.costPerUnit = *price;
    ingredient.createdAt = services()->get<Clock>().now();
    // The lambda moves the ingredient out, so it is good for a single call.
    startWrite(QStringLiteral("addIngredient"), [&] { return createdIngredient(service(), std::move(ingredient)); });
    return true;
}

QString IngredientsScreenModel::stockDialogTitle(const QString& id) const
{
    // An id no longer in the list falls back to a default ingredient here and in the next three
    // texts, so an open dialog still gets a string.
    return QStringLiteral("Update Stock — ") + find(id).value_or(IngredientModel{}).name;
}

QString IngredientsScreenModel::currentStockText(const QString& id) const
{
    const IngredientModel ingredient = find(id).value_or(IngredientModel{});
    return QStringLiteral("Current: ") + StockFigures::oneDecimal(ingredient.currentStock) + QLatin1Char(' ') +
           ingredient.unitSymbol();
}

QString IngredientsScreenModel::stockInput(const QString& id) const
{
    return StockFigures::oneDecimal(find(id).value_or(IngredientModel{}).currentStock);
}

QString IngredientsScreenModel::newStockLabel(const QString& id) const
{
    return QStringLiteral("New Stock (") + find(id).value_or(IngredientModel{}).unitSymbol() + QLatin1Char(')');
}

bool IngredientsScreenModel::updateStock(const QString& id, const QString& stockText)
{
    const std::optional<double> stock = Validators::readDecimal(stockText);
    const std::optional<IngredientModel> ingredient = find(id);
    // The ingredient may have left the list while the dialog was open; then nothing is written and
    // the result is false.
    if (!stock || !ingredient || !services())
        return false;
    // The typed figure is the new stock itself, not an amount to add: with 12 in stock, entering 5
    // gives 5. The copy starts from the ingredient as the list holds it now, and the key carries
    // the id to tell ingredients apart.
    startWrite(QStringLiteral("updateStock/") + id,
               [&] { return updatedIngredient(service(), ingredient->copyWith(*stock, services()->get<Clock>())); });
    return true;
}

void IngredientsScreenModel::deleteIngredient(const QString& id)
{
    // The id goes to the service without a lookup, so it need not be in the list any more.
    if (services())
        startWrite(QStringLiteral("delete/") + id, [&] { return deletedIngredient(service(), id); });
}
