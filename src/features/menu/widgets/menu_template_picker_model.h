#pragma once
#include "core/widgets/screen_model.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The template picker's state while it is open: the current choice (the store's template at
// first), whether a save runs and the last save's error. A save writes the choice for the
// store the picker was opened for; a write the cloud has not confirmed within its wait counts
// as saved, as it is queued.
class MenuTemplatePickerModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString storeId MEMBER m_storeId NOTIFY inputsChanged)
    Q_PROPERTY(QString initialTemplate READ initialTemplate WRITE setInitialTemplate NOTIFY inputsChanged)
    Q_PROPERTY(QString choice READ choice NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY runningActionsChanged)
    Q_PROPERTY(QString saveError READ saveError NOTIFY stateChanged)
public:
    // The picker's one write, as its ActionButton names it.
    static inline const QString saveAction = QStringLiteral("saveTemplate");

    explicit MenuTemplatePickerModel(QObject* parent = nullptr);
    MenuTemplatePickerModel(const ServiceSet& services, QString storeId, QString initialTemplate, QObject* parent = nullptr);

    QString initialTemplate() const { return m_initial; }
    void setInitialTemplate(const QString& key);
    QString choice() const { return m_choice; }
    bool saving() const { return isRunning(saveAction); }
    QString saveError() const { return m_error; }

    // Back to the initial template without an error, as the dialog opens.
    Q_INVOKABLE void reset();
    // Ignored while a save runs.
    Q_INVOKABLE void choose(const QString& key);
    Q_INVOKABLE void save();

signals:
    void inputsChanged();
    void stateChanged();
    // The key of the template now saved.
    void saved(const QString& key);

private:
    void attach(const ServiceSet* services) override;

    const ServiceSet* m_services = nullptr;
    QString m_storeId;
    QString m_initial;
    QString m_choice;
    QString m_error;
};
