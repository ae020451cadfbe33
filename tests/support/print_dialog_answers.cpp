/*
 * Turns a description of a user's choices into a step that works an open print dialog through its
 * child widgets, found by object name. The step first records what the dialog offers, then applies
 * the choices, then presses OK or Cancel. A modal widget without the expected children is closed.
 * Landscape needs two steps in a row, since the orientation sits in a second dialog opened from
 * the first.
 */
#include "print_dialog_answers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace ortin::test {

PrintDialogAnswer PrintDialogAnswer::asShown()
{
    PrintDialogAnswer answer;
    answer.Choice = Kind::AsShown;
    return answer;
}

// Leaves Choice at its default, Kind::Printer, so a page range, copies or landscape can be set on
// the result afterwards.
PrintDialogAnswer PrintDialogAnswer::onPrinter(const QByteArray& queue)
{
    PrintDialogAnswer answer;
    answer.Printer = QString::fromUtf8(queue);
    return answer;
}

PrintDialogAnswer PrintDialogAnswer::toFile(const QString& fileName)
{
    PrintDialogAnswer answer;
    answer.Choice = Kind::File;
    answer.FileName = fileName;
    return answer;
}

PrintDialogAnswer PrintDialogAnswer::cancelled()
{
    PrintDialogAnswer answer;
    answer.Choice = Kind::Cancel;
    return answer;
}

ModalAnswerer::Step AnswerPrintDialog(const PrintDialogAnswer& answer, PrintDialogSeen* seen, const QWidget* watched)
{
    // The answer is copied into the step, but `seen` and `watched` are kept as bare pointers:
    // whatever they point to must still exist when the step runs, not just when it is made.
    return [answer, seen, watched](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        auto* printers = dialog ? dialog->findChild<QComboBox*>(QStringLiteral("printers")) : nullptr;
        auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
        if (printers == nullptr || buttons == nullptr) {
            modal->close();
            return;
        }
        // Stands in when the caller passed no `seen`, so the recording below needs no null checks.
        PrintDialogSeen scratch;
        PrintDialogSeen& shown = seen != nullptr ? *seen : scratch;
        shown.PrintDialog = true;
        shown.WatchedVisible = watched != nullptr && watched->isVisible();
        const auto* selection = dialog->findChild<QRadioButton*>(QStringLiteral("printSelection"));
        // isHidden() asks whether the button itself was hidden.
        shown.SelectionOffered = selection != nullptr && !selection->isHidden();
        // Names are appended: a PrintDialogSeen used for two dialogs holds both lists.
        for (int i = 0; i < printers->count(); ++i)
            shown.Printers << printers->itemText(i);
        shown.PrintToFileOffered = dialog->testOption(QAbstractPrintDialog::PrintToFile);
        // Read before the switch below changes the selection, so this is the dialog's own first
        // choice.
        shown.PrinterShown = printers->currentText();
        auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
        shown.CopiesShown = copies ? copies->value() : 0;

        switch (answer.Choice) {
        case PrintDialogAnswer::Kind::AsShown:
            break;
        case PrintDialogAnswer::Kind::Cancel:
            // Returns at once, so copies and landscape play no part in a cancelled dialog.
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            return;
        case PrintDialogAnswer::Kind::File:
            // Printing to a file is the last entry of the printer list.
            printers->setCurrentIndex(printers->count() - 1);
            dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(answer.FileName);
            break;
        case PrintDialogAnswer::Kind::Printer:
            // The queue must equal an entry's whole text, case included.
            printers->setCurrentIndex(printers->findText(answer.Printer));
            if (answer.FromPage > 0) {
                dialog->findChild<QRadioButton*>(QStringLiteral("printRange"))->setChecked(true);
                auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
                auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
                from->setValue(answer.FromPage);
                to->setValue(answer.ToPage);
                // Read back from the boxes because setValue() clamps to their limits: with a
                // maximum of 5, asking for 2-9 records "2-5".
                shown.RangeChosen = QStringLiteral("%1-%2").arg(from->value()).arg(to->value());
            }
            break;
        }
        // asShown() passes here untouched, as its Copies is 0 and its Landscape false.
        if (answer.Copies > 0 && copies != nullptr)
            copies->setValue(answer.Copies);
        if (answer.Landscape) {
            // The orientation lies in the printer's properties: a dialog of its own,
            // answered by AnswerPropertiesLandscape.
            auto* properties = dialog->findChild<QPushButton*>(QStringLiteral("properties"));
            // Closing here keeps the dialog from being confirmed without the landscape setting.
            if (properties == nullptr) {
                modal->close();
                return;
            }
            QTest::mouseClick(properties, Qt::LeftButton);
        }
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    };
}

ModalAnswerer::Step AnswerPropertiesLandscape()
{
    // The dialog's type is not checked: a "landscape" radio button together with a button box is
    // what identifies it.
    return [](QWidget* modal) {
        auto* landscape = modal->findChild<QRadioButton*>(QStringLiteral("landscape"));
        auto* buttons = modal->findChild<QDialogButtonBox*>();
        if (landscape == nullptr || buttons == nullptr) {
            modal->close();
            return;
        }
        landscape->click();
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    };
}

}  // namespace ortin::test
