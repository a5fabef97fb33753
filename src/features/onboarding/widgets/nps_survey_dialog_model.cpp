/*
 * Holds the state of the recommendation dialog, from ask through chip choices to close. ask resets
 * the score and returns a task that ends when the request closes; submit hands the score to the
 * service first, then closes.
 */
#include "features/onboarding/widgets/nps_survey_dialog_model.h"

#include "core/modules/service_set.h"
#include "core/modules/service_set.h"
#include "features/onboarding/services/nps_survey_service.h"

NpsSurveyDialogModel::NpsSurveyDialogModel(QObject* parent) : ScreenModel(parent) {}

NpsSurveyDialogModel::NpsSurveyDialogModel(const ServiceSet& services, QObject* parent) : ScreenModel(parent)
{
    attachTo(&services);
}

void NpsSurveyDialogModel::attach(const ServiceSet* services)
{
    setStatus(Status::Ready);
    if (services)
        m_service = services->find<NpsSurveyService>();
}

QCoro::Task<> NpsSurveyDialogModel::ask(QString id)
{
    m_id = id;
    m_score = -1;
    // Opened before the signal, so bindings that read isOpen again find it true.
    QCoro::Task<> closed = m_request.openAndWait();
    emit changed();
    return closed;
}

void NpsSurveyDialogModel::toggleChip(int score)
{
    if (!m_request.isOpen() || score < 0 || score > 10)
        return;
    // With 7 chosen, tapping 7 gives -1 and tapping 9 gives 9.
    m_score = m_score == score ? -1 : score;
    emit changed();
}

void NpsSurveyDialogModel::submit()
{
    if (!canSubmit() || !m_request.isOpen())
        return;
    if (m_service)
        m_service->submitSurvey(m_id, m_score);
    close();
}

void NpsSurveyDialogModel::close()
{
    if (!m_request.isOpen())
        return;
    m_request.close();
    emit changed();
}
