/*
 * Checks how DocumentPaths::isWellFormed tells document paths from collection paths. Each data row
 * holds a path and two expected answers, and the test method asks about that path twice, once as a
 * document and once as a collection. No row expects both answers to be true, and a malformed path
 * gets false for both.
 */
#include "core/data/db/document_paths.h"

#include <QTest>

class TestDocumentPaths : public QObject
{
    Q_OBJECT
private slots:
    void wellFormedPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("document");
        QTest::addColumn<bool>("collection");
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("a collection") << "bills" << false << true;
        // Parity decides: "bills" has one segment and is a collection, "bills/b1" has two and is a
        // document.
        QTest::newRow("a document") << "bills/b1" << true << false;
        QTest::newRow("a subcollection") << "stores/s1/bills" << false << true;
        QTest::newRow("a document in it") << "stores/s1/bills/b1" << true << false;
        QTest::newRow("a lone slash") << "/" << false << false;
        QTest::newRow("a leading slash") << "/bills/b1" << false << false;
        QTest::newRow("a trailing slash") << "bills/b1/" << false << false;
        QTest::newRow("two slashes") << "bills//b1" << false << false;
        QTest::newRow("two slashes in a collection") << "stores//bills" << false << false;
        QTest::newRow("non-ASCII ids") << QString::fromUtf8("ग्राहक/राम") << true << false;
    }

    void wellFormedPaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, document);
        QFETCH(bool, collection);
        QCOMPARE(DocumentPaths::isWellFormed(path, true), document);
        QCOMPARE(DocumentPaths::isWellFormed(path, false), collection);
    }
};

QTEST_APPLESS_MAIN(TestDocumentPaths)
#include "tst_document_paths.moc"
