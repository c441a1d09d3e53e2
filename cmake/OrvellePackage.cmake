# The Debian package, made by CPack: `cmake --build BUILD --target package` (configure with
# -DCMAKE_INSTALL_PREFIX=/usr). Its library dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvelle)
set(CPACK_PACKAGE_VENDOR "Tarnwick Programs")
set(CPACK_PACKAGE_CONTACT "Orvelle developers <orvelle@tarnwick.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fit a model formula to tabulated data")
# Lines of fewer than 80 characters, as lintian wants them.
set(CPACK_PACKAGE_DESCRIPTION
    "Orvelle fits a model formula to tabulated (x, y) data. You keep the points
in an editable table, write a formula with named parameters such as
a*sqr(x)+b*x+c, and Orvelle finds the parameters with a derivative-free
pattern search, writes a report and draws the curve over the points. The
command orvelle-fit runs the same engine without the window.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Read by the program at run time, not linked: the serif and sans faces its diagram and dialogs
# ask for first.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, cups-client")
if(TARGET orvelle_python)
  # The Python module is built for one version of Python's ABI; it imports NumPy, and its
  # cluster helper Dask's distributed scheduler.
  set(python_major ${ORVELLE_PYTHON_VERSION_MAJOR})
  math(EXPR python_next "${ORVELLE_PYTHON_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "python3 (>= ${python_major}.${ORVELLE_PYTHON_VERSION_MINOR}~), python3 (<< ${python_major}.${python_next})")
  string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", python3-numpy")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-distributed")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
