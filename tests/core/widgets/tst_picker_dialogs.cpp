// The three picker dialogs as a page opens them: each hands its result, or null when left
// without one, to the caller's function and to `finished`, and loads without a QML warning.
#include "core/utils/report_period.h"
#include "core/widgets/date_range_picker_model.h"
#include "core/widgets/time_picker_model.h"
#include "support/qml_warnings.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

namespace {

// A page with one picker; `picked` holds what the caller's function received.
const char* pageSource = R"(
import QtQuick
import QtQuick.Controls.Material
import core.widgets
Item {
    width: 800; height: 700
    property var picked: "nothing yet"
    property alias range: range
    property alias day: day
    property alias time: time
    property alias darkDay: darkDay
    DatePicker { id: darkDay; Material.theme: Material.Dark }
    DateRangePicker { id: range }
    DatePicker { id: day }
    TimePicker { id: time }
    function openRange(first, start, end, last) {
        range.showCustomDateRangePicker(first, { start: start, end: end }, last, (result) => picked = result)
    }
    function openDay(first, initial, last) { day.showDatePicker(first, initial, last, (result) => picked = result) }
    function openDarkDay(first, initial, last) { darkDay.showDatePicker(first, initial, last, (result) => picked = result) }
    function openTime(initial) { time.showTimePicker(initial, (result) => picked = result) }
}
)";

// Midnight matches what the pickers return for a day, so results can be compared directly.
QDateTime dayAt(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

}

// Each test gets a fresh window and page from init and loses them in cleanup. Tests open a dialog
// by calling a function of the page, act on it through its view model or its buttons, then read
// the page's picked property. Dialogs open and close with a delay, hence the polling checks.
class TestPickerDialogs : public QObject
{
    Q_OBJECT

    QmlWarningCheck m_warnings;
    std::unique_ptr<QQuickView> m_view;
    // The view owns the page, so this pointer is good from init until cleanup resets the view.
    QQuickItem* m_page = nullptr;

    // The page exposes its dialogs as alias properties, so the name here is the alias and not an
    // object name.
    QObject* dialog(const char* name) const { return m_page->property(name).value<QObject*>(); }
    void click(const char* objectName)
    {
        QObject* button = nullptr;
        // The page's own object tree is searched first, then the window's content. If several
        // objects share the name, the last one found is used, which matters because the page holds
        // two day pickers.
        for (QObject* candidate : m_page->findChildren<QObject*>(QString::fromLatin1(objectName)))
            button = candidate;
        if (!button)
            for (QObject* candidate : m_view->contentItem()->findChildren<QObject*>(QString::fromLatin1(objectName)))
                button = candidate;
        QVERIFY2(button, objectName);
        // This sends the button's clicked signal directly. No mouse event is involved, so it says
        // nothing about whether the button is visible or within reach.
        QMetaObject::invokeMethod(button, "clicked");
    }
    // Before any result this is the text "nothing yet", which keeps a callback that never ran
    // apart from one that ran with null.
    QVariant picked() const { return m_page->property("picked"); }

private slots:
    void initTestCase() { m_warnings.initTestCase(); }

    void init()
    {
        m_warnings.init();
        m_view = std::make_unique<QQuickView>();
        // The page's import of core.widgets is looked up under this resource path.
        m_view->engine()->addImportPath("qrc:/qt/qml");
        QQmlComponent component(m_view->engine());
        component.setData(pageSource, QUrl("qrc:/tests/PickerPage.qml"));
        m_page = qobject_cast<QQuickItem*>(component.create());
        // A page that fails to load gives a null item; the check stops the test here and prints
        // the QML errors.
        QVERIFY2(m_page, qPrintable(component.errorString()));
        // The item already exists, so there is no source address or component to hand over.
        m_view->setContent(QUrl(), nullptr, m_page);
        m_view->resize(800, 700);
        m_view->show();
        // Mouse clicks and window grabs need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void cleanup()
    {
        // The window goes first, so the QML teardown has run by the time the warning check is
        // closed.
        m_view.reset();
        m_warnings.cleanup();
    }

    void theRangePickerSavesTheTappedRange()
    {
        // The dialog's type is defined in QML and has no C++ member to name, so the signal is
        // given as text.
        QSignalSpy finished(dialog("range"), SIGNAL(finished(QVariant)));
        // Untyped parameters of a QML function are variants, and the call finds no match unless
        // the arguments are passed as such. The two empty ones leave the range unset.
        QMetaObject::invokeMethod(m_page, "openRange", Q_ARG(QVariant, dayAt(2024, 1, 1)), Q_ARG(QVariant, QVariant()),
                                  Q_ARG(QVariant, QVariant()), Q_ARG(QVariant, dayAt(2024, 12, 31)));
        QTRY_VERIFY(dialog("range")->property("opened").toBool());
        auto* model = dialog("range")->property("viewModel").value<DateRangePickerModel*>();
        // The taps go straight to the view model and in reverse order; the saved range must still
        // run from the 5th to the 10th.
        model->tapDay(10);
        model->tapDay(5);
        click("rangeSave");
        QTRY_COMPARE(finished.size(), 1);
        const DateRange range = picked().value<DateRange>();
        QCOMPARE(range.start, dayAt(2024, 1, 5));
        QCOMPARE(range.end, dayAt(2024, 1, 10));
        // Hiding is polled because the dialog may still be playing its closing transition when the
        // result arrives.
        QTRY_VERIFY(!dialog("range")->property("visible").toBool());
    }

    void leavingTheRangePickerGivesNothing_data()
    {
        QTest::addColumn<bool>("closeButton");
        QTest::newRow("the close button") << true;
        QTest::newRow("a tap outside") << false;
    }
    void leavingTheRangePickerGivesNothing()
    {
        QFETCH(bool, closeButton);
        QSignalSpy finished(dialog("range"), SIGNAL(finished(QVariant)));
        QMetaObject::invokeMethod(m_page, "openRange", Q_ARG(QVariant, dayAt(2024, 1, 1)),
                                  Q_ARG(QVariant, dayAt(2024, 3, 4)), Q_ARG(QVariant, dayAt(2024, 3, 8)),
                                  Q_ARG(QVariant, dayAt(2024, 12, 31)));
        QTRY_VERIFY(dialog("range")->property("opened").toBool());
        // The point (5, 5) is in the corner of the 800 by 700 window, outside the dialog, so the
        // click lands on the shade.
        if (closeButton)
            click("rangeClose");
        else
            QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(5, 5));
        // Exactly one signal is expected: closing must not report the same departure twice.
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(finished[0][0].isNull());
        QVERIFY(picked().isNull());
    }

    void theTypedRangeIsSaved()
    {
        QMetaObject::invokeMethod(m_page, "openRange", Q_ARG(QVariant, dayAt(2024, 1, 1)),
                                  Q_ARG(QVariant, dayAt(2024, 3, 4)), Q_ARG(QVariant, dayAt(2024, 3, 8)),
                                  Q_ARG(QVariant, dayAt(2024, 12, 31)));
        QTRY_VERIFY(dialog("range")->property("opened").toBool());
        click("rangeEdit");
        QObject* startField = m_view->contentItem()->findChild<QObject*>("rangeStartField");
        QObject* endField = m_view->contentItem()->findChild<QObject*>("rangeEndField");
        QVERIFY(startField && endField);
        QTRY_COMPARE(startField->property("text").toString(), QString("4 Mar 2024"));
        // 2 March is before the start of 4 March, so the save is refused: the error appears at the
        // end field, the page's function isn't called, and the dialog stays open for the next
        // attempt.
        endField->setProperty("text", "2 Mar 2024");
        click("rangeSave");
        QCOMPARE(dialog("range")->property("viewModel").value<DateRangePickerModel*>()->endError(),
                 QString("Invalid range."));
        QCOMPARE(picked().toString(), QString("nothing yet"));
        endField->setProperty("text", "20 Apr 2024");
        click("rangeSave");
        // The starting text can't be converted to a range, so this waits until the callback has
        // delivered one.
        QTRY_VERIFY(picked().canConvert<DateRange>());
        QCOMPARE(picked().value<DateRange>().end, dayAt(2024, 4, 20));
    }

    void theDayPickerGivesTheDayOrNothing()
    {
        QMetaObject::invokeMethod(m_page, "openDay", Q_ARG(QVariant, dayAt(2024, 1, 1)), Q_ARG(QVariant, dayAt(2024, 2, 14)),
                                  Q_ARG(QVariant, dayAt(2024, 6, 30)));
        QTRY_VERIFY(dialog("day")->property("opened").toBool());
        // The initial day is already selected, so OK without a tap returns 14 February.
        click("dateOk");
        QTRY_COMPARE(picked().toDateTime(), dayAt(2024, 2, 14));
        // At this point picked still holds the day from the first round, so a null afterwards must
        // come from the cancel.
        QMetaObject::invokeMethod(m_page, "openDay", Q_ARG(QVariant, dayAt(2024, 1, 1)), Q_ARG(QVariant, dayAt(2024, 2, 14)),
                                  Q_ARG(QVariant, dayAt(2024, 6, 30)));
        QTRY_VERIFY(dialog("day")->property("opened").toBool());
        click("dateCancel");
        QTRY_VERIFY(picked().isNull());
    }

    // The shade over the page follows the dialog's theme: Material's own is near white in the
    // dark theme.
    void theShadeBehindAPickerFollowsItsTheme_data()
    {
        // The page function to call and the alias of the dialog it opens must name the same
        // picker, or the wait for it to open would time out.
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("name");
        QTest::newRow("light") << "openDay" << "day";
        QTest::newRow("dark") << "openDarkDay" << "darkDay";
    }
    void theShadeBehindAPickerFollowsItsTheme()
    {
        QFETCH(QString, opener);
        QFETCH(QString, name);
        QMetaObject::invokeMethod(m_page, opener.toLatin1().constData(), Q_ARG(QVariant, dayAt(2024, 1, 1)),
                                  Q_ARG(QVariant, dayAt(2024, 2, 14)), Q_ARG(QVariant, dayAt(2024, 6, 30)));
        QObject* picker = dialog(name.toLatin1().constData());
        QTRY_VERIFY(picker->property("opened").toBool());
        // The pixel at (4, 4) is in the window's corner, away from the dialog, so it shows the
        // shade blended over the background.
        const QColor corner = m_view->grabWindow().pixelColor(4, 4);
        // The first two hex digits are the opacity: 0xB3 is 179 of 255, about 0.70, and 0x99 is
        // 153 of 255, or 0.60.
        const QColor expected = name == "darkDay" ? QColor::fromRgba(0xB3020617) : QColor::fromRgba(0x99303030);
        const QColor page = m_view->color();
        // The shade over the window's own colour.
        const auto over = [&](int shade, int back) { return qRound(shade * expected.alphaF() + back * (1 - expected.alphaF())); };
        // Over a white window the light shade's red is 48 * 0.6 + 255 * 0.4, about 131, and the
        // dark one's is 2 * 0.7 + 255 * 0.3, about 77. The margin of 3 allows for rounding in the
        // rendering.
        QVERIFY2(qAbs(corner.red() - over(expected.red(), page.red())) <= 3, qPrintable(corner.name()));
        QVERIFY2(qAbs(corner.blue() - over(expected.blue(), page.blue())) <= 3, qPrintable(corner.name()));
        QMetaObject::invokeMethod(picker, "close");
        QTRY_VERIFY(!picker->property("visible").toBool());
    }

    void theTimePickerGivesTheTimeOrNothing()
    {
        QMetaObject::invokeMethod(m_page, "openTime", Q_ARG(QVariant, QTime(12, 30)));
        QTRY_VERIFY(dialog("time")->property("opened").toBool());
        auto* model = dialog("time")->property("viewModel").value<TimePickerModel*>();
        QCOMPARE(model->label(), QString("12:30 PM"));
        click("timeOk");
        // Both checks are needed: picked starts as a text that isn't null, so testing for null
        // alone would pass before the callback has run.
        QTRY_VERIFY(!picked().isNull() && picked().toString() != "nothing yet");
        QCOMPARE(model->time(), QTime(12, 30));
        QMetaObject::invokeMethod(m_page, "openTime", Q_ARG(QVariant, QTime(0, 5)));
        QTRY_VERIFY(dialog("time")->property("opened").toBool());
        // The model pointer was fetched during the first opening. It shows the new time because
        // the dialog loads each opening into the same model.
        QCOMPARE(model->label(), QString("12:05 AM"));
        click("timeCancel");
        QTRY_VERIFY(picked().isNull());
    }
};

// The dialogs need a window system, so this test uses the main function that creates a full GUI
// application.
QTEST_MAIN(TestPickerDialogs)
#include "tst_picker_dialogs.moc"
