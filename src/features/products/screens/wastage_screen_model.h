#pragma once
#include "core/providers/record_list_model.h"
#include "features/products/providers/wastage_provider.h"
#include "features/products/screens/catalogue_page_model.h"
#include "models/wastage_model.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

// One wastage entry as its card shows it.
struct WastageRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString emoji MEMBER emoji)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString costText MEMBER costText)
public:
    QString id;
    QString emoji;      // the reason's
    QString name;
    QString subtitle;   // "Expired • 2.0 kg • 5/3/2025"
    QString costText;   // "₹120"

    static WastageRow of(const WastageModel& entry);
    friend bool operator==(const WastageRow&, const WastageRow&) = default;
};

Q_DECLARE_METATYPE(WastageRow)

// "/wastage": the 50 latest entries and the sheet that logs one. An entry logged here names
// what was wasted as free text, so it changes no stock.
class WastageScreenModel : public CataloguePageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* entries READ entries CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY statusChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY runningActionsChanged)
public:
    static inline const QString ownRoute = QStringLiteral("/wastage");

    explicit WastageScreenModel(QObject* parent = nullptr);
    explicit WastageScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~WastageScreenModel() override;

    RecordListModel* entries() { return &m_rows; }
    const QList<WastageRow>& shownEntries() const { return m_rows.records(); }
    // "Error: " and the error, or "No wastage recorded"; else empty.
    QString notice() const;
    // The form's write, named as its ActionButton names it.
    static inline const QString logAction = QStringLiteral("logWastage");
    bool submitting() const { return isRunning(logAction); }

    // The reason picker's choices in table order: "📅 Expired", …
    Q_INVOKABLE static QStringList reasonChoices();
    // Opening the sheet reads the rights again; without the right it says so.
    Q_INVOKABLE bool mayLog();
    // "Log Wastage": a blank name or a quantity that is no figure above 0 says "Name and
    // quantity are required"; a cost that is no figure counts as 0. `logged` closes the sheet.
    Q_INVOKABLE void logWastage(const QString& name, const QString& quantityText, const QString& costText,
                                const QString& notes, int reasonIndex);

signals:
    void logged();

private:
    void attach(const ServiceSet* services) override;
    void showEntries();

    ProviderHandle<WastageProvider> m_list;
    RecordList<WastageRow> m_rows;
};
