# The Debian package, built by CPack ("make package" at the top, or the build folder's "package"
# target). The runtime dependencies come from the libraries the programs actually link
# (dpkg-shlibdeps); Qt's window-system plugins for X11 come with libqt6gui6 itself.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velorix)
set(CPACK_PACKAGE_VENDOR "Velorix")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "analysis of the shape of voltammetric curves")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velorix maintainers <velorix@localhost>")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "analysis of the shape of voltammetric curves
 Velorix groups measured voltammetric curves (CSV files, instrument archives)
 into experiments, processes every curve inside the zones where peaks are
 expected (smoothing, inversion, base line, peak-shape parameters, average
 curves) and charts, tabulates and exports the results.
 .
 The package holds the desktop program velorix, the console export utility
 vlxexport, the export filters, example documents and the user manual.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Help opens the manual through the desktop's handler; the types and the entry register through
# these when they are there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
