# The Debian packages that `make package` builds with CPack: their names, version, control fields and
# dependencies. The libraries the programs link are found by dpkg-shlibdeps; what they load at run
# time without linking it (Qt's platform plugins) is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plumeread)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Plumeread developers")
set(CPACK_PACKAGE_CONTACT "Plumeread developers <dev@plumeread.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
# Folders 0755 and files as installed (0644, programs 0755), whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_PACKAGE_RELEASE ${PLUMEREAD_PACKAGE_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SOURCE plumeread)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shlibs file of libplumeread1 (only that package holds a library with a SONAME).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

# One package per install component: the programs, the C library, its development files and the
# Python module. PLUMEREAD_DEBIAN_PACKAGES (packaging/CMakeLists.txt) names each component's package.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs)
if(PLUMEREAD_BUILD_LIBRARY)
  list(APPEND CPACK_COMPONENTS_ALL library development)
  if(PLUMEREAD_BUILD_PYTHON)
    list(APPEND CPACK_COMPONENTS_ALL python)
  endif()
endif()
set(exact_version "(= ${PLUMEREAD_PACKAGE_VERSION})")

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME plumeread)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION mail)
if(PLUMEREAD_BUILD_APP)
  # The window cannot open without a platform plugin (xcb, wayland), which nothing links.
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "qt6-qpa-plugins")
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic, xdg-utils")
endif()
# The first line is the synopsis; CPack indents the rest and marks the empty line as Debian wants.
set(decoder_paragraph "Plumeread turns the raw source of an Internet mail message into readable
text. It unfolds the header and decodes its encoded words, cuts a multipart
body at its boundaries, undoes base64 and quoted-printable, and reads
ISO-2022-JP with the cp932 extensions, EUC-JP, Shift_JIS, UTF-7 and UTF-8,
mislabelled text and cut lines included. Attachment headers are kept with
their file names decoded.")
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "mail source decoder for Japanese mail
${decoder_paragraph}

The package holds the Qt window plumeread, which decodes a pasted, opened or
dropped source, and the command-line tool plumeread-cli, which decodes one
mail or a whole archive of files, Maildir folders and mbox files, with one
worker per core.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libplumeread1)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# The ldconfig trigger in place of the maintainer scripts that call ldconfig.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/libplumeread1/triggers
    ${PROJECT_SOURCE_DIR}/packaging/libplumeread1/postinst ${PROJECT_SOURCE_DIR}/packaging/libplumeread1/postrm)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "mail source decoder for Japanese mail - shared library
${decoder_paragraph}

This package holds libplumeread, the C library that decodes a mail source
in memory into the Shift_JIS or the Unicode result.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libplumeread-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libplumeread1 ${exact_version}")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "mail source decoder for Japanese mail - development files
${decoder_paragraph}

This package holds what a C or C++ program needs to use libplumeread: the
header plumeread.h, the pkg-config file plumeread.pc and the CMake package
Plumeread.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-plumeread)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
# The compiled part is built for one Python 3 version's ABI.
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${PLUMEREAD_PYTHON_DEPENDS}")
# The cluster run needs Dask; `import plumeread` does not.
set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "python3-distributed")
set(CPACK_DEBIAN_PYTHON_DESCRIPTION "mail source decoder for Japanese mail - Python 3 module
${decoder_paragraph}

This package holds the Python 3 module plumeread: decode(), decode_file()
and iter_archive(), which walks files, folders, Maildirs and mbox files as
plumeread-cli does, and python3 -m plumeread.cluster, which decodes a whole
archive on a Dask cluster.")

include(CPack)
