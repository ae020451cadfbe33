// The report panel and its two compositions.
#include "tform_main.h"

#include "ui_tform_main.h"

namespace ortin {

void TForm_main::connectReport() {}
void TForm_main::ToolButton6Click() {}
void TForm_main::But1Click() {}
void TForm_main::But3Click() {}

}  // namespace ortin
