// Hashes the demo staff's PINs when the program is built, so that no demo start waits for
// argon2id: `demo_pin_hashes FIRST COUNT OUT` writes the salted hashes of the PINs FIRST to
// FIRST + COUNT - 1, in that order, as a C++ fragment.
#include "core/utils/pin_hash.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FIRST COUNT OUT\n", argv[0]);
        return 2;
    }
    const int first = QByteArray(argv[1]).toInt();
    const int count = QByteArray(argv[2]).toInt();
    QByteArray text = "// Made by demo_pin_hashes when the program was built.\n";
    text += "constexpr int hashedFirstPin = " + QByteArray::number(first) + ";\n";
    text += "constexpr const char* hashedPins[] = {\n";
    for (int j = 0; j < count; ++j)
        text += "    \"" + PinHash::hash(QString::number(first + j)).toLatin1() + "\",\n";
    text += "};\n";
    QSaveFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
