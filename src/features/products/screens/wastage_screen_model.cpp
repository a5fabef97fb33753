#include "features/products/screens/wastage_screen_model.h"

#include "core/modules/service_set.h"
#include "core/utils/formatters.h"
#include "core/utils/identifiers.h"
#include "features/products/models/stock_figures.h"
#include "core/utils/validators.h"
#include "features/products/services/wastage_service.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"

namespace {
QCoro::Task<> loggedWastage(const WastageService* service, WastageModel entry)
{
    co_await service->logWastage(std::move(entry));
}

WastageReason reasonAt(int index)
{
    constexpr auto names = EnumTraits<WastageReason>::names;
    return index >= 0 && std::size_t(index) < names.size() ? WastageReason(index) : WastageReason::expired;
}
}  // namespace

WastageRow WastageRow::of(const WastageModel& entry)
{
    WastageRow row;
    row.id = entry.id;
    row.emoji = entry.reasonEmoji();
    row.name = entry.ingredientName;
    row.subtitle = entry.reasonLabel() + QStringLiteral(" • ") + StockFigures::shortestDecimal(entry.quantity) +
                   QLatin1Char(' ') + entry.unitName() + QStringLiteral(" • ") + Formatters::dayMonthYear(entry.date);
    row.costText = Formatters::wholeRupees(entry.estimatedCost);
    return row;
}

WastageScreenModel::WastageScreenModel(QObject* parent) : CataloguePageModel(ownRoute, parent) {}

WastageScreenModel::WastageScreenModel(const ServiceSet& services, QObject* parent) : WastageScreenModel(parent)
{
    attachTo(&services);
}

WastageScreenModel::~WastageScreenModel() = default;

void WastageScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    followRights(*services);
    m_list = services->get<ProviderScope>().watch<WastageProvider>();
    connect(m_list.get(), &ProviderBase::changed, this, &WastageScreenModel::showEntries);
    showEntries();
}

void WastageScreenModel::showEntries()
{
    showList(*m_list, m_rows, &WastageRow::of);
}

QString WastageScreenModel::notice() const
{
    return listNotice(QStringLiteral("No wastage recorded"));
}

QStringList WastageScreenModel::reasonChoices()
{
    QStringList choices;
    for (std::size_t i = 0; i < EnumTraits<WastageReason>::names.size(); ++i) {
        const auto reason = WastageReason(i);
        choices.append(enumEmoji(reason) + QLatin1Char(' ') + enumLabel(reason));
    }
    return choices;
}

bool WastageScreenModel::mayLog()
{
    return allowed(PermissionAction::create);
}

void WastageScreenModel::logWastage(const QString& name, const QString& quantityText, const QString& costText,
                                    const QString& notes, int reasonIndex)
{
    if (submitting() || !services() || !mayLog())
        return;
    const QString trimmed = name.trimmed();
    const std::optional<double> quantity = Validators::readDecimal(quantityText);
    if (trimmed.isEmpty() || !quantity || *quantity <= 0) {
        say(QStringLiteral("Name and quantity are required"));
        return;
    }
    const ServiceSet* app = services();
    WastageModel entry;
    entry.id = generateSafeId(QStringLiteral("wastage"), app->get<Clock>());
    entry.ingredientName = trimmed;
    entry.quantity = *quantity;
    entry.unit = IngredientUnit::kg;
    entry.reason = reasonAt(reasonIndex);
    const QString note = notes.trimmed();
    entry.notes = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    entry.estimatedCost = Validators::readDecimal(costText).value_or(0);
    entry.date = app->get<Clock>().now();
    entry.createdAt = entry.date;
    entry.status = WastageStatus::active;
    run(
        logAction, [&] { return loggedWastage(&app->get<const WastageService>(), std::move(entry)); },
        [this] {
            emit logged();
            say(QStringLiteral("Wastage logged ✓"));
        },
        [this](const QString& error) {
            say(QStringLiteral("Failed to log wastage: ") + error, SnackBarTone::error);
        });
}
