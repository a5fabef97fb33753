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
