#pragma once
// The report of the history table in a window of its own: the text of `ortin4history
// report` for the same site and filters (caption, header, records and gaps), its
// columns on the report's tab stops, and printing it.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace ortin {

class HistoryReportDialog : public QDialog {
    Q_OBJECT

public:
    explicit HistoryReportDialog(QWidget* parent);

    // Shows `text`, the report of `site`.
    void showReport(const QString& text, const QString& site);
    QPlainTextEdit* textBox() const { return text_; }
    const QString& site() const { return site_; }

signals:
    // "Печать…": print the text shown.
    void printAsked();

private:
    QPlainTextEdit* text_;
    QPushButton* print_;
    QString site_;
};

// The font of the report, on the screen and on paper: the main window's report box's.
QFont HistoryReportFont();

}  // namespace ortin
