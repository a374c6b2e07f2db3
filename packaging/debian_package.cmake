# The Debian package that `make package` builds with CPack: its name, version, control fields and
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
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
if(PLUMEREAD_BUILD_APP)
  # The window cannot open without a platform plugin (xcb, wayland), which nothing links.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic, xdg-utils")
endif()
# The first line is the synopsis; CPack indents the rest and marks the empty line as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "mail source decoder for Japanese mail
Plumeread turns the raw source of an Internet mail message into readable
text. It unfolds the header and decodes its encoded words, cuts a multipart
body at its boundaries, undoes base64 and quoted-printable, and reads
ISO-2022-JP with the cp932 extensions, EUC-JP, Shift_JIS, UTF-7 and UTF-8,
mislabelled text and cut lines included. Attachment headers are kept with
their file names decoded.

The package holds the Qt window plumeread, which decodes a pasted, opened or
dropped source, and the command-line tool plumeread-cli, which decodes one
mail or a whole archive of files, Maildir folders and mbox files, with one
worker per core.")

include(CPack)
