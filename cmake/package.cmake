# Install rules (the layout is cmake/installLayout.cmake) and the Debian package, made by CPack's
# DEB generator from this same build: `cpack --config <build>/CPackConfig.cmake` after building.
# Besides the program and its resources the package carries what a Debian desktop expects: a
# desktop entry, icons under hicolor, AppStream metainfo, a manual page made from --help, the
# licences and a changelog. The files of packaging/ are the sources; the build makes the rest
# under <build>/packaging/.
set(BTW_APP_ID com.tarnwick.BriskTileWords)
set(BTW_ICON_NAME ${BTW_PACKAGE_NAME})
set(BTW_PROGRAM ${BTW_PACKAGE_NAME})
set(BTW_MAINTAINER "Brisk Tile Words team <team@example.invalid>")
# The release date of this version: the changelog, the metainfo and the manual page carry it,
# so a rebuild makes the same files.
set(BTW_RELEASE_DATE 2027-01-02)
set(BTW_RELEASE_DATE_RFC2822 "Sat, 02 Jan 2027 00:00:00 +0000")
set(BTW_ICON_SIZES 16 22 24 32 48 64 128 256 512)

set(pkg_src ${CMAKE_SOURCE_DIR}/packaging)
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${pkg_out})

# ---- files made at configure time from templates -------------------------------------------------
configure_file(${pkg_src}/brisk-tile-words.desktop.in ${pkg_out}/${BTW_APP_ID}.desktop @ONLY)
configure_file(${pkg_src}/metainfo.xml.in ${pkg_out}/${BTW_APP_ID}.metainfo.xml @ONLY)
configure_file(${pkg_src}/changelog.in ${pkg_out}/changelog @ONLY)
configure_file(${pkg_src}/copyright.in ${pkg_out}/copyright.head @ONLY)

# ---- files made by the build ---------------------------------------------------------------------
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP gzip REQUIRED)
set(icon_outputs)
foreach(size ${BTW_ICON_SIZES})
  set(icon ${pkg_out}/icons/${size}x${size}/${BTW_ICON_NAME}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pkg_out}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${icon}
            ${pkg_src}/brisk-tile-words.svg
    DEPENDS ${pkg_src}/brisk-tile-words.svg
    COMMENT "Drawing the ${size}x${size} icon" VERBATIM)
  list(APPEND icon_outputs ${icon})
endforeach()

# The manual page: its flags and script commands are the rows of the --help table, printed by
# the program just built (under the cross build's emulator when there is one) as roff.
set(man_page ${pkg_out}/${BTW_PROGRAM}.6.gz)
add_custom_command(OUTPUT ${man_page}
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:brisk-tile-words>
          "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DTEMPLATE=${pkg_src}/brisk-tile-words.6.in
          -DGZIP=${GZIP} -DVERSION=${PROJECT_VERSION} -DDATE=${BTW_RELEASE_DATE} -DOUT=${man_page}
          -P ${CMAKE_SOURCE_DIR}/cmake/manPage.cmake
  DEPENDS brisk-tile-words ${pkg_src}/brisk-tile-words.6.in ${CMAKE_SOURCE_DIR}/cmake/manPage.cmake
  COMMENT "Writing the manual page from the --help table" VERBATIM)

# Debian keeps the licences of a package in one file, `copyright`: the project's notice, then
# every licence text that ships with the resources, word for word.
set(licence_texts
  ${BTW_SHARED_DIR}/assets/data/WordNet-LICENSE.txt
  ${BTW_SHARED_DIR}/assets/data/SCOWL-LICENSE.txt
  ${BTW_SHARED_DIR}/assets/licenses/fonts-league-spartan.txt
  ${BTW_SHARED_DIR}/assets/licenses/fonts-materialdesignicons-webfont.txt)
string(REPLACE ";" "|" licence_list "${licence_texts}")
add_custom_command(OUTPUT ${pkg_out}/copyright ${pkg_out}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -DHEAD=${pkg_out}/copyright.head -DTEXTS=${licence_list}
          -DOUT=${pkg_out}/copyright -DCHANGELOG=${pkg_out}/changelog -DGZIP=${GZIP}
          -P ${CMAKE_SOURCE_DIR}/cmake/copyrightFile.cmake
  DEPENDS ${pkg_out}/copyright.head ${pkg_out}/changelog shared-resources
          ${CMAKE_SOURCE_DIR}/cmake/copyrightFile.cmake
  COMMENT "Writing the package's copyright file and changelog" VERBATIM)
add_custom_target(package-files ALL
  DEPENDS ${icon_outputs} ${man_page} ${pkg_out}/copyright ${pkg_out}/changelog.gz)

# ---- install rules -------------------------------------------------------------------------------
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS brisk-tile-words RUNTIME DESTINATION ${BTW_INSTALL_BINDIR})

# The resources: the shared generated parts (the build folder only links to them) and this
# build's configuration. The licence texts go to the documentation folder instead.
foreach(part bitmapFonts data images skins sounds)
  install(DIRECTORY ${BTW_SHARED_DIR}/assets/${part} DESTINATION ${BTW_INSTALL_DATADIR}/assets
          PATTERN "*-LICENSE.txt" EXCLUDE)
endforeach()
install(DIRECTORY ${BTW_ASSET_DIR}/config DESTINATION ${BTW_INSTALL_DATADIR}/assets)

install(FILES ${pkg_out}/copyright ${pkg_out}/changelog.gz ${BTW_SHARED_DIR}/assets/LICENSES.md
        DESTINATION ${BTW_INSTALL_DOCDIR})
install(FILES ${pkg_out}/${BTW_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${pkg_out}/${BTW_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${man_page} DESTINATION share/man/man6)
foreach(size ${BTW_ICON_SIZES})
  install(FILES ${pkg_out}/icons/${size}x${size}/${BTW_ICON_NAME}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${pkg_src}/brisk-tile-words.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME ${BTW_ICON_NAME}.svg)

# ---- the Debian package --------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${BTW_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brisk Tile Words team")
set(CPACK_PACKAGE_CONTACT ${BTW_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "word puzzle: spell seven-letter words from scrambled tiles")
set(CPACK_PACKAGE_DESCRIPTION
    "Each puzzle is a random seven-letter word shown as seven scrambled letter
tiles on a circle. Tap or click the tiles onto a row of seven slots to
spell any seven-letter word they make; quick words score a bonus. Three
modes race the clock, a fourth has none. Statistics, best scores and
achievements are kept per user.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies computed from the program's shared libraries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Set by the cross build (scripts/cross-arm64.sh); else CPack asks dpkg for the machine's.
set(BTW_DEB_ARCHITECTURE "" CACHE STRING "Debian architecture of the package (empty: this machine's)")
if(BTW_DEB_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${BTW_DEB_ARCHITECTURE})
endif()
include(CPack)
