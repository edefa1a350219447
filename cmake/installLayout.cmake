# Where `cmake --install` and the Debian package put the game, relative to the install prefix,
# as Debian lays out games: the program in games/, its resources in share/games/<name>/, its
# licences in share/doc/<name>/. The program finds its resources from its own folder through
# BTW_INSTALLED_RESOURCE_DIR (platform/files.h), so an installed tree works under any prefix and
# in any root it is unpacked into.
set(BTW_PACKAGE_NAME brisk-tile-words)
set(BTW_INSTALL_BINDIR games CACHE STRING "Folder of the program, below the install prefix")
set(BTW_INSTALL_DATADIR share/games/${BTW_PACKAGE_NAME} CACHE STRING
    "Folder of the resources (holds assets/), below the install prefix")
set(BTW_INSTALL_DOCDIR share/doc/${BTW_PACKAGE_NAME} CACHE STRING
    "Folder of the licences and the changelog, below the install prefix")
foreach(dir BTW_INSTALL_BINDIR BTW_INSTALL_DATADIR BTW_INSTALL_DOCDIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the install prefix, not ${${dir}}")
  endif()
endforeach()
file(RELATIVE_PATH BTW_INSTALLED_RESOURCE_DIR /prefix/${BTW_INSTALL_BINDIR}
     /prefix/${BTW_INSTALL_DATADIR})
