/*
 * Gives a QML screen its state through properties, of which only asAdmin can be written from
 * there. Three notify signals group them: stateChanged covers the role, the busy flag and both
 * line texts, cameraChanged the camera, and imageChanged the title, source and note, so one
 * emission makes QML reread a whole group. Requests come back through setAsAdmin, startCheck and
 * showImage.
 */
#pragma once
#include "core/data/db/snapshot_stream.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "features/cleanliness/models/cleanliness_check.h"
#include "features/cleanliness/screens/cleanliness_camera_model.h"
#include "features/cleanliness/screens/cleanliness_check_row.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class DemoCleanlinessStore;

// "/cleanliness" during a demo: the sample history beside the checks taken in this demo, as
// the demo admin or demo staff, with the same camera; nothing is uploaded and no copy is kept.
class DemoCleanlinessScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool asAdmin READ asAdmin WRITE setAsAdmin NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString lineError READ lineError NOTIFY stateChanged)
    Q_PROPERTY(QString lineMessage READ lineMessage NOTIFY stateChanged)
    Q_PROPERTY(RecordListModel* checks READ checks CONSTANT)
    Q_PROPERTY(CleanlinessCameraModel* camera READ camera NOTIFY cameraChanged)
    Q_PROPERTY(QString imageTitle READ imageTitle NOTIFY imageChanged)
    Q_PROPERTY(QString imageSource READ imageSource NOTIFY imageChanged)
    Q_PROPERTY(QString imageNote READ imageNote NOTIFY imageChanged)
public:
    static inline const QString savedText = QStringLiteral("Demo photo saved in this session only.");

    explicit DemoCleanlinessScreenModel(QObject* parent = nullptr);
    // Takes the services directly, while the constructor above needs no arguments, which QML
    // requires to create the element itself.
    explicit DemoCleanlinessScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~DemoCleanlinessScreenModel() override;

    bool asAdmin() const { return m_asAdmin; }
    void setAsAdmin(bool asAdmin);
    bool busy() const { return m_busy; }
    QString lineError() const { return m_error; }
    QString lineMessage() const { return m_message; }
    // Points at a member, so the address stays the same for the model's whole life; that is what
    // lets the property be CONSTANT.
    RecordListModel* checks() { return &m_rows; }
    const QList<CleanlinessCheckRow>& shownChecks() const { return m_rows.records(); }
    CleanlinessCameraModel* camera() const { return m_camera.data(); }
    QString imageTitle() const { return m_imageTitle; }
    QString imageSource() const { return m_imageSource; }
    QString imageNote() const { return m_imageNote; }

    // "Take live image".
    Q_INVOKABLE void startCheck(const QString& area);
    // Tapping a row with a live photo or a sample image.
    Q_INVOKABLE void showImage(const QString& checkId);

signals:
    void stateChanged();
    void cameraChanged();
    void imageChanged();
    // Not the notify signal of a property: QML has to handle it as an event, apart from the
    // imageChanged that refreshes the bindings.
    void imageOpened();

private:
    void attach(const ServiceSet* services) override;
    void showChecks();
    void openCamera(const QString& checkId, const QString& area);
    void closeCamera();
    void saved();

    const ServiceSet* m_services = nullptr;
    DemoCleanlinessStore* m_store = nullptr;
    StreamSubscription m_listening;
    QList<CleanlinessCheck> m_checks;
    RecordList<CleanlinessCheckRow> m_rows;
    // QML that reads the role before setting it gets the admin.
    bool m_asAdmin = true;
    bool m_busy = false;
    QString m_error;
    QString m_message;
    // Turns null by itself when the camera object is destroyed, so camera() then returns null
    // instead of a dangling pointer.
    QPointer<CleanlinessCameraModel> m_camera;
    QString m_imageTitle;
    QString m_imageSource;
    QString m_imageNote;
};
