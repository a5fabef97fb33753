#include "core/async/stream.h"

#include <QTest>

namespace {
struct Recorder
{
    QStringList events;

    StreamSubscription listen(const Stream<int>& stream)
    {
        return stream.listen(
            [this](const int& value) { events << QString::number(value); },
            [this](const std::exception_ptr& error) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    events << QStringLiteral("error:%1").arg(QString::fromUtf8(e.what()));
                }
            },
            [this] { events << QStringLiteral("done"); });
    }
};

void settle()
{
    QCoreApplication::processEvents();
}
}

class TestStream : public QObject
{
    Q_OBJECT
private slots:
    void eventsAddedBeforeListeningArriveInOrder()
    {
        StreamController<int> controller;
        controller.add(1);
        controller.add(2);
        Recorder recorder;
        StreamSubscription subscription = recorder.listen(controller.stream());
        QVERIFY(recorder.events.isEmpty());   // never from inside listen()
        settle();
        controller.add(3);
        QVERIFY(recorder.events.size() == 2); // nor from inside add()
        settle();
        QCOMPARE(recorder.events, (QStringList{"1", "2", "3"}));
    }

    void errorsDoNotEndTheStreamCloseDoes()
    {
        StreamController<int> controller;
        Recorder recorder;
        StreamSubscription subscription = recorder.listen(controller.stream());
        controller.add(1);
        controller.addError(std::runtime_error("offline"));
        controller.add(2);
        controller.close();
        settle();
        QCOMPARE(recorder.events, (QStringList{"1", "error:offline", "2", "done"}));
        QVERIFY(!subscription.isActive());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, controller.add(3));
    }

    void pauseHoldsEventsBackAndTellsTheProducer()
    {
        StreamController<int> controller;
        QStringList producer;
        controller.setOnPause([&] { producer << "paused"; });
        controller.setOnResume([&] { producer << "resumed"; });
        Recorder recorder;
        StreamSubscription subscription = recorder.listen(controller.stream());
        controller.add(1);
        settle();
        subscription.pause();
        subscription.pause();
        QVERIFY(controller.isPaused());
        controller.add(2);
        controller.add(3);
        settle();
        QCOMPARE(recorder.events, (QStringList{"1"}));
        subscription.resume();
        QVERIFY(!controller.isPaused());
        settle();
        QCOMPARE(recorder.events, (QStringList{"1", "2", "3"}));
        QCOMPARE(producer, (QStringList{"paused", "resumed"}));
    }

    void cancelStopsDeliveryAndTellsTheProducerOnce()
    {
        StreamController<int> controller;
        int cancels = 0;
        controller.setOnCancel([&] { ++cancels; });
        Recorder recorder;
        StreamSubscription subscription = recorder.listen(controller.stream());
        controller.add(1);
        subscription.cancel();
        subscription.cancel();
        controller.add(2);
        controller.close();
        settle();
        QVERIFY(recorder.events.isEmpty());
        QCOMPARE(cancels, 1);
        QVERIFY(!controller.hasListener());
    }

    void cancelFromInsideTheListenerStopsTheRest()
    {
        StreamController<int> controller;
        StreamSubscription subscription;
        QList<int> seen;
        subscription = controller.stream().listen([&](const int& value) {
            seen << value;
            subscription.cancel();
        });
        controller.add(1);
        controller.add(2);
        settle();
        QCOMPARE(seen, QList<int>{1});
    }

    void droppingTheSubscriptionCancels()
    {
        StreamController<int> controller;
        bool cancelled = false;
        controller.setOnCancel([&] { cancelled = true; });
        {
            Recorder recorder;
            StreamSubscription subscription = recorder.listen(controller.stream());
        }
        QVERIFY(cancelled);
        controller.add(1);
        settle();
    }

    void listenTellsTheProducerAndOnlyOnce()
    {
        StreamController<int> controller;
        bool listened = false;
        controller.setOnListen([&] {
            listened = true;
            controller.add(42);   // "emits at once": the first value, queued for the loop
        });
        Recorder recorder;
        StreamSubscription subscription = recorder.listen(controller.stream());
        QVERIFY(listened);
        settle();
        QCOMPARE(recorder.events, QStringList{"42"});
        Recorder other;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, other.listen(controller.stream()));
    }
};

QTEST_GUILESS_MAIN(TestStream)
#include "tst_stream.moc"
