// Starts the program: the application, the main window, the event loop.
#include "application.h"
#include "message_boxes.h"
#include "tform_main.h"

#include <exception>

int main(int argc, char* argv[])
{
    ortin::Application app(argc, argv);
    try {
        ortin::TForm_main window;
        window.show();
        QApplication::exec();
    } catch (const std::exception& failure) {
        ortin::ShowErrorBox(nullptr, QString::fromUtf8(failure.what()));
    }
    return 0;
}
