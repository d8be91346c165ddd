# Installation and the Debian package (cpack -G DEB, or scripts/package).
#
# Everything the programs load lives in one folder, lib/ticket-office/, as in the build tree's
# bin/: the host finds the module beside itself, the programs find the platform library by
# their $ORIGIN run path, and the database scripts lie in database/ beside them. bin/ holds
# links to the programs; share/ the desktop entry and the icon.
include(GNUInstallDirs)
set(TOV_INSTALL_DIR lib/ticket-office)

install(TARGETS ticket-office tsql-shell tsql-server generate-sales RUNTIME DESTINATION ${TOV_INSTALL_DIR})
install(TARGETS platform LIBRARY DESTINATION ${TOV_INSTALL_DIR})
install(TARGETS Tovrask LIBRARY DESTINATION ${TOV_INSTALL_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/database/ DESTINATION ${TOV_INSTALL_DIR}/database
        FILES_MATCHING PATTERN "*.sql" PATTERN "tools" EXCLUDE)
foreach(program ticket-office tsql-shell tsql-server generate-sales)
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ../${TOV_INSTALL_DIR}/${program}
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\" SYMBOLIC)")
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/host/ticket-office.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/host/ticket-office.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME ticket-office)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Ticket office")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ticket office with the settlement and balancing module")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Ticket office of a scenic area with its settlement and balancing module (结账平帐).\n"
    "ticket-office shows the module in its window on an embedded database, created with demo\n"
    "data on first run, or on a SQL Server through ODBC. tsql-shell runs Transact-SQL on an\n"
    "embedded database; generate-sales fills one with generated sales.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Ticket office developers <ticket-office@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts the windows and the hand-over slip are drawn in; the SQL Server driver for --odbc.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tdsodbc")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
