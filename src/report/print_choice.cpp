/*
 * Decides from the selected text alone whether a print covers the whole report or a selection, and
 * composes the selection's document. The functions share no state: JobTitleFor takes the scope
 * that ChoosePrintScope gives, and SelectionDocumentEntries gets its last entry from
 * SelectedTextAsLines.
 */
#include "print_choice.h"

namespace ortin {

namespace {

// U+2029 PARAGRAPH SEPARATOR and U+2028 LINE SEPARATOR in UTF-8.
constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";
constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";

}  // namespace

PrintScope ChoosePrintScope(std::string_view selectedText) {
    return selectedText.empty() ? PrintScope::WholeReport : PrintScope::Selection;
}

std::string_view JobTitleFor(PrintScope scope) {
    return scope == PrintScope::WholeReport ? kWholeReportJobTitle : kSelectionJobTitle;
}

std::string SelectedTextAsLines(std::string_view selectedText) {
    std::string lines;
    lines.reserve(selectedText.size());
    std::size_t pos = 0;
    while (pos < selectedText.size()) {
        const std::string_view rest = selectedText.substr(pos);
        if (rest.starts_with(kParagraphSeparator) || rest.starts_with(kLineSeparator)) {
            lines += '\n';
            // Both separators are three bytes long, so one size steps past either: "a", U+2029,
            // "b" is five bytes in and three out. The text never grows, so the room reserved above
            // is enough.
            pos += kParagraphSeparator.size();
        } else {
            lines += selectedText[pos];
            ++pos;
        }
    }
    return lines;
}

std::vector<std::string> SelectionDocumentEntries(std::string_view headerLine,
                                                  std::string_view selectedText) {
    return {std::string(kSelectionHeading), std::string(headerLine), SelectedTextAsLines(selectedText)};
}

bool CanPrintAnywhere(int installedPrinters, bool printToFileOffered) {
    return installedPrinters > 0 || printToFileOffered;
}

}  // namespace ortin
