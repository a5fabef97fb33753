/*
 * Encodes single-colour pictures in memory and measures encoded ones, so tests need no image
 * files.
 */
#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

// A photo of the given size and colour, encoded in `format`.
inline QByteArray photoBytes(int width, int height, const char* format = "jpeg", QRgb colour = qRgb(200, 120, 40))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// Decodes the bytes; if that fails, the image stays null and the size is 0 by 0.
inline QSize imageSize(const QByteArray& bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image.size();
}
