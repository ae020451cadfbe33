#pragma once
// What the window benchmarks share: choosing an archive through the window's own open
// dialog, as a user would, answered by the tests' ModalAnswerer.

#include "modal_answerer.h"
#include "tform_main.h"

#include <QAction>

namespace ortin::bench {

// Chooses `path` through the window's open dialog (F3); the choice is made when this
// returns.
inline void ChooseArchive(TForm_main& window, const QString& path)
{
    const test::ModalAnswerer answerer({test::ChooseInFileDialog(path)});
    window.findChild<QAction*>(QStringLiteral("AOpenFile"))->trigger();
}

}  // namespace ortin::bench
