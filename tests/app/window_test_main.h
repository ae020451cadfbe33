#pragma once
// main() of a QtTest executable on the real window: the program's own application
// object (title, Russian translations, the standard error box for failures that
// escape a handler) instead of a plain QApplication.

#include "application.h"

#include <QTest>

#define ORTIN_WINDOW_TEST_MAIN(TestObject)            \
    int main(int argc, char* argv[])                  \
    {                                                 \
        ortin::Application app(argc, argv);           \
        TestObject test;                              \
        QTEST_SET_MAIN_SOURCE_PATH                    \
        return QTest::qExec(&test, argc, argv);       \
    }
