# Packages of the program (cmake --build build --target package). Linux: a Debian
# package of everything `cmake --install` puts in place (programs, desktop files of
# data/, manual pages, completion). Other systems' generators go beside the DEB block.

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "documents the event archive of ORTIN-4 alarm devices")
set(CPACK_PACKAGE_CONTACT "${ORTIN_MAINTAINER}")

if(NOT WIN32)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # Programs stripped of their debug information in the package.
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORTIN_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORTIN_HOMEPAGE}")
  # Libraries the programs link, found by dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Qt's own dialogs in Russian; printing through the print server.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, cups")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # The long description, Russian and English; the summary line above comes first.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Документирование архива ОРТИН-4: программа открывает копию архива событий
прибора сигнализации ОРТИН-4 (файл .dat) и показывает его блоками по
шестнадцать записей, выбирает события одного входа или заданной даты,
составляет отчет по блоку или по всему архиву и печатает его. Команда
ortin4report делает те же отчеты из командной строки (также csv и json),
ortin4history собирает все считывания архива объекта в одно хранилище и
ведет историю объекта за любой срок, ortin4samplegen пишет образец архива
для знакомства с программой.

The window program opens a copy of the event archive of an ORTIN-4 alarm and
signalling device (a .dat file), shows it sixteen records at a time, selects
the events of one input or of a date, composes a report of one block or of
the whole archive and prints it. ortin4report makes the same reports from
the command line (also as csv and json); ortin4history merges every readout
of a site into one store and keeps the site's history for as long as needed;
ortin4samplegen writes a sample archive to try the program with. The archive files are only ever read.]=])
endif()

# Windows: a zip of ortin4report.exe (cmake/PackagingWindows.cmake).
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/PackagingWindows.cmake)
endif()

include(CPack)
