#pragma once
#include "core/data/db/database_error.h"
#include "core/platform/camera.h"

#include <QBuffer>
#include <QImage>
#include <QStringList>
#include <memory>

// A camera a test drives: whether a start opens a controller, the picture it takes, and the
// order of what happened ("start", "shutter", "release", and whatever the test adds).
class FakeCamera final : public Camera
{
    Q_OBJECT
public:
    // A JPEG of the given size, for a picture.
    static QByteArray jpegOf(QSize size, QColor colour = Qt::darkGreen)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 90);
        return bytes;
    }

    QByteArray picture = jpegOf(QSize(640, 480));
    // Set: every start fails with it, as the desktop's does.
    QString unsupported;
    QStringList events;

    QCoro::Task<std::unique_ptr<CameraController>> start() override
    {
        events << QStringLiteral("start");
        if (!unsupported.isEmpty())
            throw DatabaseError::unsupported(unsupported);
        std::unique_ptr<CameraController> controller = std::make_unique<Controller>(*this);
        co_return controller;
    }

private:
    class Controller final : public CameraController
    {
    public:
        explicit Controller(FakeCamera& camera) : m_camera(camera) {}
        bool isInitialized() const override { return true; }
        double aspectRatio() const override { return 4.0 / 3.0; }
        QCoro::Task<QByteArray> takePicture() override
        {
            m_camera.events << QStringLiteral("shutter");
            co_return QByteArray(m_camera.picture);
        }
        QCoro::Task<> release() override
        {
            m_camera.events << QStringLiteral("release");
            co_return;
        }

    private:
        FakeCamera& m_camera;
    };
};
