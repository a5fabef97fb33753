#pragma once
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cstdlib>

// Pictures for the image preparation tests.
namespace {

// Left third red, middle green, right third blue: the centre square of a wide photo is green.
QImage banded(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x) {
        const QRgb colour = x < width / 3 ? qRgb(220, 0, 0) : x < 2 * width / 3 ? qRgb(0, 200, 0) : qRgb(0, 0, 220);
        for (int y = 0; y < height; ++y)
            image.setPixel(x, y, colour);
    }
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// A JPEG whose EXIF block says how to turn it: the orientation tag alone, big-endian TIFF.
QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation)
{
    QByteArray tiff("MM\0\x2A\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                       // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);  // orientation, SHORT, count 1
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xFF);
    tiff += QByteArray("\0\0\0\0\0\0", 6);               // value padding, no next IFD
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    const int length = body.size() + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    return jpeg.left(2) + segment + body + jpeg.mid(2);
}

QImage decoded(const QByteArray& bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image;
}

bool near(QRgb actual, QRgb wanted)
{
    return std::abs(qRed(actual) - qRed(wanted)) < 40 && std::abs(qGreen(actual) - qGreen(wanted)) < 40
        && std::abs(qBlue(actual) - qBlue(wanted)) < 40;
}

}  // namespace
