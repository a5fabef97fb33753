#pragma once
#include "core/providers/provider_base.h"
#include "core/widgets/screen_model.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class OnboardingProgressProvider;
class OnboardingService;

// The "Getting Started" card: shown only for a signed-in identity whose profile has been read,
// is not dismissed and still has an open step; "n/3" and the three lines with where each open
// one leads.
class OnboardingChecklistModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shows READ shows NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
public:
    static inline const QString title = QStringLiteral("Getting Started");
    Q_PROPERTY(QString titleText MEMBER title CONSTANT)

    explicit OnboardingChecklistModel(QObject* parent = nullptr);
    explicit OnboardingChecklistModel(const ServiceSet& services, QObject* parent = nullptr);
    ~OnboardingChecklistModel() override;

    bool shows() const;
    // "2/3".
    QString progressText() const;
    // Three maps in the card's order: "text", "done" and "route" (pushed while not done).
    QVariantList items() const;

    Q_INVOKABLE void dismiss();

signals:
    void changed();

private:
    void attach(const ServiceSet* services) override;
    // Loading until the profile has been read, then Ready while the card shows, else Empty.
    void follow();

    OnboardingService* m_service = nullptr;
    ProviderHandle<OnboardingProgressProvider> m_progress;
};
