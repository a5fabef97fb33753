#pragma once
#include "core/providers/provider.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/permissions/providers/route_permission_provider.h"
#include "models/table_model.h"

#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class TableService;

// The add and edit form of a table: one table, a numbered range, or the given table's edit.
// The fields are checked when saving; the save button follows the create (adding) or update
// (editing) right on "/tables", read again when pressed. A single add past its 10 s limit
// counts as saved offline.
class AddTableDialogModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant table READ table WRITE setTable NOTIFY tableChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY tableChanged)
    Q_PROPERTY(QString title READ title NOTIFY tableChanged)
    Q_PROPERTY(QString saveText READ saveText NOTIFY tableChanged)
    Q_PROPERTY(bool bulk READ bulk WRITE setBulk NOTIFY bulkChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY runningActionsChanged)
    Q_PROPERTY(bool mayCancel READ mayCancel NOTIFY runningActionsChanged)
    Q_PROPERTY(bool maySave READ maySave NOTIFY rightsChanged)
    Q_PROPERTY(QString number MEMBER m_number NOTIFY fieldsChanged)
    Q_PROPERTY(QString label MEMBER m_label NOTIFY fieldsChanged)
    Q_PROPERTY(QString bulkFrom MEMBER m_bulkFrom NOTIFY fieldsChanged)
    Q_PROPERTY(QString bulkTo MEMBER m_bulkTo NOTIFY fieldsChanged)
    Q_PROPERTY(QString capacity MEMBER m_capacity NOTIFY fieldsChanged)
    Q_PROPERTY(QString floor MEMBER m_floor NOTIFY fieldsChanged)
    Q_PROPERTY(QString numberError READ numberError NOTIFY errorsChanged)
    Q_PROPERTY(QString bulkFromError READ bulkFromError NOTIFY errorsChanged)
    Q_PROPERTY(QString bulkToError READ bulkToError NOTIFY errorsChanged)
    Q_PROPERTY(QString capacityError READ capacityError NOTIFY errorsChanged)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar WRITE setSnackBar NOTIFY snackBarChanged)
public:
    // The form's one write, as its ActionButton names it.
    static inline const QString saveAction = QStringLiteral("save");

    explicit AddTableDialogModel(QObject* parent = nullptr);
    explicit AddTableDialogModel(const ServiceSet& services, QObject* parent = nullptr);
    ~AddTableDialogModel() override;

    QVariant table() const;
    // A table to edit; its values fill the fields.
    void setTable(const QVariant& table);
    bool editing() const { return m_table.has_value(); }
    QString title() const;
    QString saveText() const;
    bool bulk() const { return m_bulk; }
    void setBulk(bool bulk);
    bool saving() const { return isRunning(saveAction); }
    bool mayCancel() const { return !saving(); }
    // The right of the form's action, as watched.
    bool maySave() const;

    void setFields(const QString& number, const QString& label, const QString& capacity, const QString& floor);
    void setRange(const QString& from, const QString& to);

    QString numberError() const { return m_numberError; }
    QString bulkFromError() const { return m_bulkFromError; }
    QString bulkToError() const { return m_bulkToError; }
    QString capacityError() const { return m_capacityError; }

    // "Required" when blank, `notWhole` when not a whole number, else empty.
    static QString wholeNumberCheck(const QString& text, const QString& notWhole);
    static std::optional<qint64> wholeNumber(const QString& text);

    // The page's snack bar, which outlives the form: the form's messages show there.
    SnackBarHost* snackBar() const { return m_snackBar; }
    void setSnackBar(SnackBarHost* host);

    Q_INVOKABLE void save();

signals:
    void tableChanged();
    void bulkChanged();
    void rightsChanged();
    void fieldsChanged();
    void errorsChanged();
    void snackBarChanged();
    // The form is done: saved, saved offline, or a range with nothing in it.
    void closeRequested();

private:
    enum class SaveEnd { saved, offline, failed };
    struct SaveOutcome
    {
        SaveEnd end = SaveEnd::saved;
        QString error;
    };
    static QCoro::Task<SaveOutcome> outcomeOf(QCoro::Task<> write);

    void attach(const ServiceSet* services) override;
    bool validate();
    QCoro::Task<> write();

    std::optional<TableModel> m_table;
    bool m_bulk = false;
    QString m_number;
    QString m_label;
    QString m_bulkFrom;
    QString m_bulkTo;
    QString m_capacity = QStringLiteral("4");
    QString m_floor = QStringLiteral("0");
    QString m_numberError;
    QString m_bulkFromError;
    QString m_bulkToError;
    QString m_capacityError;

    TableService* m_service = nullptr;
    Clock* m_clock = nullptr;
    ProviderHandle<RoutePermissionProvider> m_rights;
    QPointer<SnackBarHost> m_snackBar;
};
