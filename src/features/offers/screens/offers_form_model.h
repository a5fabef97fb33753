#pragma once
#include "core/widgets/screen_model.h"

#include <QtQml/qqmlregistration.h>

// What the offers page's forms share: the services their saves go through and the error line
// under their fields, which an entry error or a refusal fills while every entry stays as typed.
class OffersFormModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the offers page's forms")
    Q_PROPERTY(QString formError READ formError NOTIFY formErrorChanged)
public:
    using ScreenModel::ScreenModel;

    QString formError() const { return m_formError; }

signals:
    void formErrorChanged();

protected:
    void attach(const ServiceSet* services) override;
    const ServiceSet* services() const { return m_services; }
    void setFormError(const QString& error);
    // Starts the save named `action` with the error line cleared; its failure fills the line.
    template <typename Start, typename Done>
    void saveThrough(const QString& action, Start start, Done onDone)
    {
        run(action, std::move(start), std::move(onDone), [this](const QString& error) { setFormError(error); });
    }

private:
    const ServiceSet* m_services = nullptr;
    QString m_formError;
};
