// Printing the report, whole or the selected part.
#include "tform_main.h"

#include "ui_tform_main.h"

namespace ortin {

void TForm_main::connectPrint() {}
void TForm_main::But5Click() {}

}  // namespace ortin
