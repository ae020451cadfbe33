/*
 * Builds a window with a read-only, unwrapped text box and buttons to print and close. showReport
 * fills the box and brings the window forward, so one dialog can serve one report after another.
 * The print button only emits printAsked; the printing is left to the receiver.
 */
#include "history_report_dialog.h"

#include "report_layout.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

namespace ortin {

QFont HistoryReportFont()
{
    return QFont(QStringLiteral("MS Sans Serif"), 8);
}

HistoryReportDialog::HistoryReportDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HistoryReport"));
    setWindowTitle(QStringLiteral("Отчет"));
    auto* layout = new QVBoxLayout(this);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("ReportText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(HistoryReportFont());
    // The tab stops are computed from the box's font, so the font must be set before this.
    // defaultTextOption returns a copy, which takes effect only when it is set back.
    QTextOption option = text_->document()->defaultTextOption();
    option.setTabs(ReportTabs(text_->font()));
    text_->document()->setDefaultTextOption(option);
    layout->addWidget(text_);
    auto* buttons = new QDialogButtonBox(this);
    print_ = buttons->addButton(QStringLiteral("Печать…"), QDialogButtonBox::ActionRole);
    print_->setObjectName(QStringLiteral("ReportPrint"));
    QPushButton* close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("ReportClose"));
    layout->addWidget(buttons);
    connect(print_, &QPushButton::clicked, this, &HistoryReportDialog::printAsked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 560);
}

void HistoryReportDialog::showReport(const QString& text, const QString& site)
{
    site_ = site;
    setWindowTitle(QStringLiteral("Отчет — %1").arg(site));
    text_->setPlainText(text);
    show();
    // show alone does not bring forward a window that is already open behind others.
    raise();
    activateWindow();
}

}  // namespace ortin
