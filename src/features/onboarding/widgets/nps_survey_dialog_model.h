#pragma once
#include "core/widgets/screen_model.h"
#include "features/onboarding/widgets/prompt_request.h"

#include <QtQml/qqmlregistration.h>

class NpsSurveyService;

// The recommendation question: eleven chips "0" to "10", one chosen at a time (choosing the
// chosen one again clears it); "Submit" sends the score without waiting, "Skip" and any other
// way out store nothing.
class NpsSurveyDialogModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    Q_PROPERTY(int score READ score NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
public:
    static inline const QString title = QStringLiteral("How likely are you to recommend us?");
    static inline const QString question = QStringLiteral(
        "On a scale of 0-10, how likely are you to recommend Quelmo Direvoridav to a friend or colleague?");
    Q_PROPERTY(QString titleText MEMBER title CONSTANT)
    Q_PROPERTY(QString questionText MEMBER question CONSTANT)

    explicit NpsSurveyDialogModel(QObject* parent = nullptr);
    explicit NpsSurveyDialogModel(const ServiceSet& services, QObject* parent = nullptr);

    // Opens the dialog for the profile, no chip chosen; ends when it has closed.
    QCoro::Task<> ask(QString id);

    bool isOpen() const { return m_request.isOpen(); }
    // -1 while no chip is chosen.
    int score() const { return m_score; }
    bool canSubmit() const { return m_score >= 0; }

    Q_INVOKABLE void toggleChip(int score);
    Q_INVOKABLE void submit();
    Q_INVOKABLE void skip() { close(); }
    // An outside tap or escape: nothing stored.
    Q_INVOKABLE void dismiss() { close(); }

signals:
    void changed();

private:
    void attach(const ServiceSet* services) override;
    void close();

    NpsSurveyService* m_service = nullptr;
    QString m_id;
    int m_score = -1;
    PromptRequest m_request;
};
