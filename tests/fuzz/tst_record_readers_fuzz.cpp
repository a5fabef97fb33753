#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdint>
#include <random>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// The fuzz entry without libFuzzer: the checked-in corpus, then a fixed stream of random
// inputs, so every build runs what the fuzzer runs.
class TestRecordReadersFuzz : public QObject
{
    Q_OBJECT
private slots:
    void corpus()
    {
        const QDir dir(testPath(FUZZ_CORPUS_DIR));
        const QStringList files = dir.entryList(QDir::Files);
        QVERIFY(!files.isEmpty());
        for (const QString& name : files) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
        }
    }

    // Each corpus entry cut short at every length and with each byte changed: the damage a
    // reader meets most, near the forms it takes.
    void corpusDamaged()
    {
        const QDir dir(testPath(FUZZ_CORPUS_DIR));
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray whole = file.readAll().left(4096);
            for (qsizetype length = 0; length < whole.size(); ++length)
                LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(whole.constData()), std::size_t(length));
            QByteArray changed = whole;
            for (qsizetype at = 0; at < changed.size(); ++at) {
                for (const char with : {char(0x00), char(0xff), char(0x1b), char(0x9f), char(whole.at(at) ^ 0x20)}) {
                    changed[at] = with;
                    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(changed.constData()),
                                           std::size_t(changed.size()));
                }
                changed[at] = whole.at(at);
            }
        }
    }

    void randomInputs()
    {
        std::mt19937_64 random(20261215);
        std::vector<std::uint8_t> bytes;
        for (int round = 0; round < 20000; ++round) {
            bytes.resize(random() % 512);
            for (auto& b : bytes)
                b = std::uint8_t(random());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordReadersFuzz)
#include "tst_record_readers_fuzz.moc"
