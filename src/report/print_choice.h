#pragma once
// What "Печать " prints: the whole report when nothing is selected in it, or else the
// selection document (a heading, the report's header line, the selected text) composed
// in the scratch box. Plain decisions; the window shows the dialog and prints.

#include <string>
#include <string_view>
#include <vector>

namespace ortin {

// Job titles as the print queue shows them; the selection's has two blanks after the
// first word, unlike the heading printed on the page.
inline constexpr std::string_view kWholeReportJobTitle = "Печать всего архива";
inline constexpr std::string_view kSelectionJobTitle = "Печать  выделенной части архива";
inline constexpr std::string_view kSelectionHeading = "Печать выделенной части архива";

enum class PrintScope {
    WholeReport,  // nothing selected: the report box as it is
    Selection,    // the selection document, composed in the scratch box
};

// An empty selected text prints the whole report; any other text, blanks alone
// included, prints the selection.
PrintScope ChoosePrintScope(std::string_view selectedText);

// "Печать всего архива" or "Печать  выделенной части архива".
std::string_view JobTitleFor(PrintScope scope);

// A text box's selected text (UTF-8) as plain lines: the paragraph separators U+2029
// (and line separators U+2028) that a text cursor puts between lines become line
// feeds; nothing else changes, blanks and tabs included. A selection that ends after a
// line's end keeps that line feed.
std::string SelectedTextAsLines(std::string_view selectedText);

// The selection document as the three entries to append to the emptied scratch box:
// the heading, the report's header line (line 3), and the selected text as lines (which
// may begin or end inside a line and may span several lines).
std::vector<std::string> SelectionDocumentEntries(std::string_view headerLine,
                                                  std::string_view selectedText);

// Whether the print dialog has anything to offer: an installed printer or printing to
// a file. When neither is there, the user is told so and nothing is printed.
bool CanPrintAnywhere(int installedPrinters, bool printToFileOffered);

}  // namespace ortin
