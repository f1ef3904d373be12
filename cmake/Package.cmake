# The Debian package: cpack -G DEB in a build folder, after the build. Its contents are the
# install rules (packaging/CMakeLists.txt); its version is project()'s.
set(TAVRELO_PACKAGE_MAINTAINER "Tavrelo developers <tavrelo@example.org>"
  CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME tavrelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tavrelo")
set(CPACK_PACKAGE_CONTACT "${TAVRELO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "electronic control tape reader for fiscal cash registers")
# Debian's long description: paragraphs, each line will be indented by CPack.
set(CPACK_PACKAGE_DESCRIPTION
"Tavrelo connects to a fiscal cash register over TCP, fetches the receipts and
Z-reports of its electronic control tape by a range of document numbers or of
dates, and shows them as the fixed-width text the register printed on paper.
The text can be searched, printed and saved in Windows-1251. An archive keeps
every document once, synced from one register or a chain's many, searchable and
shown with no register connected: in an SQLite file, or in PostgreSQL.

The package holds three programs:
 - tavrelo, the desktop program (Russian interface);
 - tavrelo-cli, the same without windows: render a saved tape, fetch from a
   register, sync registers into the archive and search it, export as JSON
   or CSV, check a tape for inconsistencies;
 - tavrelo-register, a register emulator for demonstrations and training.
Sample tapes are installed in /usr/share/tavrelo.")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tavrelo_1.27_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVRELO_PACKAGE_MAINTAINER}")
# The libraries come from dpkg-shlibdeps. Beside them: the tape is laid out for a fixed-pitch
# font, and Liberation Mono is the one installed everywhere the package goes; Qt names its
# platform plugins (the window system) only as a recommendation, and without them the desktop
# program cannot start; Qt's own dialogs (files, printing) speak Russian only with Qt's
# translations installed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
if(TAVRELO_BUILD_GUI)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-qpa-plugins, qt6-translations-l10n")
endif()

include(CPack)
