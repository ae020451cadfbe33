// What the user reads on the real window is whole: the caption line (shortened in the
// middle of the path where it does not fit, whole in its tooltip and in the report), its
// text rows not covered by the table, the report's columns lined up, the date picker's
// whole Russian date and calendar, the open dialog's listing in Russian, message boxes
// as wide as their titles. Runs under an English system locale (CTest sets LC_ALL): the
// program speaks Russian whatever the system's language.
#include "archive_builder.h"
#include "caption_label.h"
#include "message_boxes.h"
#include "tform_main.h"
#include "view_routine.h"
#include "window_test_main.h"
#include "window_test_support.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolButton>
#include <QTreeView>

#include <memory>

namespace ortin::layout_test {
// The caption's ending after the path.
enum class Suffix { None, Time, Date };
}  // namespace ortin::layout_test
Q_DECLARE_METATYPE(ortin::layout_test::Suffix)

namespace ortin {

namespace {

using layout_test::Suffix;
using test::AnswerMessageBox;
using test::ArchiveBuilder;
using test::BoxSeen;
using test::Control;
using test::ModalAnswerer;
using test::TempArchiveFile;

QString qs(const std::string& utf8) { return QString::fromStdString(utf8); }

bool dark(QRgb pixel) { return qGray(pixel) < 128; }

}  // namespace

class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void captions_data();
    void captions();
    void captionRowsUncovered();
    void reportColumnsLineUp();
    void datePickerShowsWholeRussianDate();
    void openDialogListsInRussian();
    void messageBoxAsWideAsItsTitle();

private:
    // A window on an archive of `bytes` under `name`, shown and chosen.
    void openWindow(const std::vector<std::uint8_t>& bytes, const std::string& name);
    void click(const char* button) { QTest::mouseClick(Control<QPushButton>(*window_, button), Qt::LeftButton); }
    // The date search for 24.05.18 through the picker, as a user changes the day.
    void searchDate();

    std::unique_ptr<TempArchiveFile> archive_;
    test::WindowFixture<TForm_main> window_;
};

void TestLayout::cleanup()
{
    window_.close();
    archive_.reset();
}

void TestLayout::openWindow(const std::vector<std::uint8_t>& bytes, const std::string& name)
{
    archive_ = std::make_unique<TempArchiveFile>(bytes, name);
    QVERIFY(window_.open());
    QVERIFY(test::ChooseArchive(*window_, qs(archive_->pathString())));
    QVERIFY(window_.activate());
}

void TestLayout::searchDate()
{
    click("Button4");
    click("Button3");
    auto* picker = Control<QDateEdit>(*window_, "DateTimePicker2");
    {
        ModalAnswerer quiet;
        picker->setDate(QDate(2018, 5, 23));
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(5, picker->height() / 2));
        picker->setCurrentSection(QDateTimeEdit::DaySection);
    }
    QTest::keyClick(picker, Qt::Key_Up);
    QTRY_VERIFY(!window_->viewState().DateSearchPending);
}

void TestLayout::captions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Suffix>("suffix");
    QTest::addColumn<bool>("shortened");
    const QString longName = qs(TempArchiveFile::LongCyrillicName(133));
    QTest::newRow("short path") << QStringLiteral("arhiv1.dat") << Suffix::None << false;
    QTest::newRow("short path, time") << QStringLiteral("arhiv1.dat") << Suffix::Time << false;
    QTest::newRow("short path, date") << QStringLiteral("arhiv1.dat") << Suffix::Date << false;
    QTest::newRow("133 characters") << longName << Suffix::None << true;
    QTest::newRow("133 characters, time") << longName << Suffix::Time << true;
    QTest::newRow("133 characters, date") << longName << Suffix::Date << true;
}

void TestLayout::captions()
{
    QFETCH(QString, name);
    QFETCH(Suffix, suffix);
    QFETCH(bool, shortened);
    openWindow(ArchiveBuilder().fillAll().writeOffset(8 * 300).bytes(), name.toStdString());
    const std::string path = archive_->pathString();
    QCOMPARE(qs(path).size(), shortened ? 133 : qs(path).size());

    click("Button8");
    QString expected = qs(PlainCaption(path));
    if (suffix == Suffix::Time) {
        click("Button6");
        expected += QStringLiteral("  время: ");
    } else if (suffix == Suffix::Date) {
        searchDate();
        expected = qs(DateCaption(path, "24.05.18"));
    }

    auto* label = Control<CaptionLabel>(*window_, "Label1");
    const QString caption = label->text();
    QVERIFY2(caption.startsWith(expected), qPrintable(caption));
    if (suffix == Suffix::Time)
        QVERIFY(caption.endsWith(QStringLiteral(" 24.05.18")));
    const QString shown = label->shownText();
    if (shortened) {
        // The path is shortened in its middle; the start of the caption, the file name and
        // the suffix stay whole, and the whole caption is in the tooltip.
        QVERIFY(shown != caption);
        QCOMPARE(shown.count(QChar(0x2026)), 1);
        QVERIFY(shown.startsWith(QStringLiteral("Архив: файл ") + qs(path).left(20)));
        QVERIFY2(shown.endsWith(caption.mid(caption.indexOf(QStringLiteral("arhiv1.dat")))), qPrintable(shown));
        QCOMPARE(label->toolTip(), caption);
    } else {
        QCOMPARE(shown, caption);
        QCOMPARE(label->toolTip(), QString());
    }
    // What is painted fits the label, and the label the window's client area.
    QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
    QVERIFY(label->geometry().right() < Control(*window_, "ClientArea")->width());

    // The report takes the whole caption. (Composed by its handler: a click on the button
    // would move the focus, which after a date changed by keys still lies in the hidden
    // picker, and leaving it shows the plain view again; that belongs to the selection.)
    Control<QAction>(*window_, "APrint")->trigger();
    window_->But1Click();
    QCOMPARE(Control<QPlainTextEdit>(*window_, "RichEdit1")->document()->firstBlock().text(), caption);
}

void TestLayout::captionRowsUncovered()
{
    // A caption with underscores in its path, at the edge of the label.
    openWindow(ArchiveBuilder().fillAll().writeOffset(8 * 300).bytes(), TempArchiveFile::LongCyrillicName(133));
    click("Button8");
    auto* label = Control<CaptionLabel>(*window_, "Label1");
    QWidget* table = Control(*window_, "StringGrid1");
    QWidget* client = Control(*window_, "ClientArea");
    QVERIFY(label->shownText().contains(QLatin1Char('_')));
    QVERIFY(label->height() >= label->fontMetrics().height());
    QVERIFY(!label->geometry().intersects(table->geometry()));
    QVERIFY(!label->geometry().intersects(Control(*window_, "ToolBar1")->geometry()));

    // Every pixel of the caption's text, as the label draws it alone, is on screen as drawn.
    const QImage alone = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage onScreen = client->grab(label->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(onScreen.size(), alone.size());
    int textPixels = 0;
    for (int y = 0; y < alone.height(); ++y) {
        for (int x = 0; x < alone.width(); ++x) {
            if (!dark(alone.pixel(x, y)))
                continue;
            ++textPixels;
            QVERIFY2(dark(onScreen.pixel(x, y)), qPrintable(QStringLiteral("text pixel %1,%2 covered").arg(x).arg(y)));
        }
    }
    QVERIFY(textPixels > 100);
}

void TestLayout::reportColumnsLineUp()
{
    // The longest event and entry texts, short ones and a blank record in one block.
    ArchiveBuilder builder;
    builder.fillAll();
    const std::array<std::pair<std::uint8_t, std::uint8_t>, 9> rows{
        {{29, 0}, {31, 0}, {22, 0}, {23, 0}, {0, 192}, {51, 255}, {3, 255}, {5, 9}, {255, 0}}};
    for (std::size_t i = 0; i < rows.size(); ++i)
        builder.slot(299 - i, ArchiveRecord{rows[i].first, rows[i].second, 5, 4, 3, 24, 5, 18});
    builder.slot(299 - rows.size(), ArchiveRecord{});
    openWindow(builder.writeOffset(8 * 300).bytes(), "arhiv1.dat");
    click("Button8");
    Control<QAction>(*window_, "APrint")->trigger();
    click("But1");

    // Where each cell starts, after its two tabs, in the header line and every row line.
    auto* report = Control<QPlainTextEdit>(*window_, "RichEdit1");
    QCOMPARE(report->document()->blockCount(), 4 + 16);
    std::array<QList<int>, 3> starts;
    for (QTextBlock line = report->document()->findBlockByNumber(3); line.isValid(); line = line.next()) {
        const QString text = line.text();
        qsizetype from = 0;
        for (std::size_t column = 0; column < starts.size(); ++column) {
            from = text.indexOf(QStringLiteral("\t\t"), from) + 2;
            QVERIFY2(from >= 2, qPrintable(text));
            QTextCursor cursor(line);
            cursor.setPosition(line.position() + static_cast<int>(from));
            starts[column] << report->cursorRect(cursor).left();
        }
    }
    for (std::size_t column = 0; column < starts.size(); ++column) {
        const auto [low, high] = std::minmax_element(starts[column].begin(), starts[column].end());
        QVERIFY2(*low == *high, qPrintable(QStringLiteral("column %1 starts at %2 .. %3").arg(column + 1).arg(*low).arg(*high)));
    }
    // The columns keep apart: each starts right of the one before.
    QVERIFY(starts[0].first() < starts[1].first() && starts[1].first() < starts[2].first());
}

void TestLayout::datePickerShowsWholeRussianDate()
{
    openWindow(ArchiveBuilder().fillAll().writeOffset(8 * 300).bytes(), "arhiv1.dat");
    click("Button4");
    click("Button3");
    auto* picker = Control<QDateEdit>(*window_, "DateTimePicker2");
    QVERIFY(picker->isVisible());
    {
        const QSignalBlocker quiet(picker);
        picker->setDate(QDate(2026, 12, 14));
    }
    auto* field = picker->findChild<QLineEdit*>();
    QVERIFY(field != nullptr);
    QCOMPARE(field->text(), QStringLiteral("14.12.2026"));
    QVERIFY(field->fontMetrics().horizontalAdvance(field->text()) < field->width());

    // On screen: the last digit ends before the field's right edge, which stays clear.
    const QImage image = picker->grab().toImage();
    const QRect inField = field->geometry();
    int lastTextColumn = -1;
    for (int x = inField.left(); x <= inField.right(); ++x) {
        for (int y = inField.top(); y <= inField.bottom(); ++y) {
            if (dark(image.pixel(x, y)))
                lastTextColumn = x;
        }
    }
    QVERIFY(lastTextColumn > inField.left());
    QVERIFY2(lastTextColumn < inField.right() - 1, qPrintable(QStringLiteral("%1 of %2").arg(lastTextColumn).arg(inField.right())));

    // The calendar names months and days in Russian.
    QCalendarWidget* calendar = picker->calendarWidget();
    QCOMPARE(calendar->locale().language(), QLocale::Russian);
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(month != nullptr);
    QCOMPARE(month->text(), QStringLiteral("декабрь"));
    QCOMPARE(calendar->locale().dayName(1, QLocale::ShortFormat), QStringLiteral("пн"));
}

// The open dialog's listing (its detail view) gives sizes, types and dates in Russian,
// as the rest of the dialog does, whatever the system's language.
void TestLayout::openDialogListsInRussian()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString archive = folder.filePath(QStringLiteral("arhiv1.dat"));
    {
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QByteArray(7940, '\x01')) == 7940);
    }
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("старые")));
    QVERIFY(window_.open());
    QVERIFY(test::ChooseArchive(*window_, archive));  // the dialog opens in its folder next time

    QMap<QString, QStringList> rows;  // name -> size, type, date as listed
    const auto readListing = [&rows](QWidget* modal) {
        auto* view = modal->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (view == nullptr || view->model() == nullptr) {
            modal->close();
            return;
        }
        const QAbstractItemModel* listing = view->model();
        const QModelIndex root = view->rootIndex();
        if (!QTest::qWaitFor([&] { return listing->rowCount(root) == 2; }))
            qWarning("the listing holds %d rows", listing->rowCount(root));
        for (int row = 0; row < listing->rowCount(root); ++row) {
            QStringList cells;
            for (int column = 1; column < 4; ++column)
                cells << listing->index(row, column, root).data().toString();
            rows[listing->index(row, 0, root).data().toString()] = cells;
        }
        static_cast<QDialog*>(modal)->reject();
    };
    BoxSeen cancelled;
    {
        ModalAnswerer answerer({readListing, AnswerMessageBox(&cancelled)});
        Control<QAction>(*window_, "AOpenFile")->trigger();
        QVERIFY(answerer.finished());
    }
    QCOMPARE(cancelled.Text, QStringLiteral("Файл архива не выбран"));

    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const auto listedDate = [&](const QString& path) {
        return russian.toString(QFileInfo(path).lastModified(), QLocale::ShortFormat);
    };
    QCOMPARE(rows.keys(), (QStringList{QStringLiteral("arhiv1.dat"), QStringLiteral("старые")}));
    const QStringList file = rows.value(QStringLiteral("arhiv1.dat"));
    QCOMPARE(file.at(0), russian.formattedDataSize(7940));  // "7,75 KiB", with the decimal comma
    QVERIFY(file.at(0).startsWith(QStringLiteral("7,75 ")));
    // The type of the file's contents, as the desktop's type database names it in Russian.
    QCOMPARE(file.at(1), QMimeDatabase().mimeTypeForFile(archive).comment());
    QVERIFY2(file.at(1).contains(QRegularExpression(QStringLiteral("[А-Яа-яЁё]"))), qPrintable(file.at(1)));
    QCOMPARE(file.at(2), listedDate(archive));
    const QStringList subfolder = rows.value(QStringLiteral("старые"));
    QCOMPARE(subfolder.at(0), QString());
    QCOMPARE(subfolder.at(1), QStringLiteral("Папка"));
    QCOMPARE(subfolder.at(2), listedDate(folder.filePath(QStringLiteral("старые"))));
    // The program's own widgets take the same locale.
    QCOMPARE(QLocale().name(), QStringLiteral("ru_RU"));
}

void TestLayout::messageBoxAsWideAsItsTitle()
{
    // A short text under the application's title: the box is wide enough for the title
    // in a bold title-bar font beside the title bar's icon and buttons.
    openWindow(ArchiveBuilder().fillAll().writeOffset(8 * 300).bytes(), "arhiv1.dat");
    QString title;
    int width = 0;
    QFont titleFont;
    ModalAnswerer script({[&](QWidget* modal) {
        title = modal->windowTitle();
        width = modal->width();
        titleFont = modal->font();
        modal->close();
    }});
    ShowPlainMessage(window_.get(), QStringLiteral("да"));
    QVERIFY(script.finished());
    QCOMPARE(title, ApplicationTitle());
    titleFont.setBold(true);
    titleFont.setPointSizeF(std::max<qreal>(titleFont.pointSizeF(), 10.0));
    constexpr int kTitleBarButtons = 100;
    QVERIFY2(width >= QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarButtons, qPrintable(QString::number(width)));
}

}  // namespace ortin

ORTIN_WINDOW_TEST_MAIN(ortin::TestLayout)
#include "tst_layout.moc"
