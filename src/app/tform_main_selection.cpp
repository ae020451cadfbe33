// Entry-number and date selection, and the input-error signal.
#include "tform_main.h"

#include "ui_tform_main.h"

namespace ortin {

void TForm_main::connectSelection() {}
bool TForm_main::selectionEventFilter(QObject*, QEvent*) { return false; }
void TForm_main::Button7Click() {}
void TForm_main::EditBlocKeyDown(QLineEdit*, int) {}
void TForm_main::EditBlocExit(QLineEdit*) {}
void TForm_main::Button4Click() {}
void TForm_main::Button3Click() {}
void TForm_main::DateTimePicker2Change() {}
void TForm_main::SignalInputError(QLineEdit*) {}

}  // namespace ortin
