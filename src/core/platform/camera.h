#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <memory>

// An opened camera: its preview's state, one picture, and its release.
class CameraController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isInitialized() const = 0;
    // Width over height of the preview.
    virtual double aspectRatio() const = 0;
    // The bytes of the picture file it takes.
    virtual QCoro::Task<QByteArray> takePicture() = 0;
    virtual QCoro::Task<> release() = 0;
};

// The device camera ("camera"): opens a controller, or fails saying why none can be opened. A
// start that fails releases what it opened before it fails.
class Camera : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<std::unique_ptr<CameraController>> start() = 0;
};
