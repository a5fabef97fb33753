/*
 * Keeps the services for later saves and signals the error line only when its text changes.
 */
#include "features/offers/screens/offers_form_model.h"

void OffersFormModel::attach(const ServiceSet* services)
{
    m_services = services;
    setStatus(Status::Ready);
}

void OffersFormModel::setFormError(const QString& error)
{
    if (m_formError == error)
        return;
    m_formError = error;
    emit formErrorChanged();
}
