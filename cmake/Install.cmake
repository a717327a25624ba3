# Where an installation puts each part. Everything the program reads is found
# from its own folder: the desktop libraries through its RUNPATH, the rest in
# ../share/tallyo, so a relocated prefix works and nothing names the build.
include(GNUInstallDirs)
# Everything is the program's package but the image tools' library, which
# brings libvips and OpenCV (see Package.cmake).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME tallyo)
# The desktop libraries are the program's own, in its folder under the
# multiarch one, where no package's maintainer scripts need to run ldconfig.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(TALLYO_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/tallyo)
else()
  set(TALLYO_INSTALL_LIBDIR lib/tallyo)
endif()
set(TALLYO_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/tallyo)

# The folders an install makes, so that `make uninstall` takes away those and
# no folder that was there before, empty or not (a fresh system's empty
# /usr/local/bin). Checked before the first file is copied: each folder the
# rules below write into and those above it, up to the first that is there.
set(TALLYO_INSTALL_FOLDERS ${CMAKE_INSTALL_BINDIR} ${TALLYO_INSTALL_LIBDIR}
  ${TALLYO_INSTALL_DATADIR}/Backdrop ${TALLYO_INSTALL_DATADIR}/screenshots
  ${CMAKE_INSTALL_DATADIR}/applications ${CMAKE_INSTALL_DATADIR}/mime/packages
  ${CMAKE_INSTALL_DATADIR}/metainfo ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  ${CMAKE_INSTALL_DOCDIR} ${CMAKE_INSTALL_DATADIR}/doc/tallyo-image-tools)
foreach(size ${TALLYO_ICON_SIZES})
  list(APPEND TALLYO_INSTALL_FOLDERS ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(CODE "set(tallyo_folders \"${TALLYO_INSTALL_FOLDERS}\")
  set(tallyo_folders_file \"${CMAKE_BINARY_DIR}/install_folders.txt\")")
install(CODE [[
  set(tallyo_made "")
  foreach(folder ${tallyo_folders})
    set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${folder}")
    while(NOT IS_DIRECTORY "${folder}")
      list(APPEND tallyo_made "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
]])

# The build folder's program gets the same RUNPATH: CMake pads a build RUNPATH
# with empty entries to make room for the installed one, and the dynamic
# linker reads an empty entry as the working folder, where it would then
# look for every library first.
set_target_properties(tallyo PROPERTIES INSTALL_RPATH "$ORIGIN/../${TALLYO_INSTALL_LIBDIR}"
  BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS tallyo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tallyo_desktop tallyo_desktop_media tallyo_desktop_apps
  LIBRARY DESTINATION ${TALLYO_INSTALL_LIBDIR})
install(TARGETS tallyo_desktop_image LIBRARY DESTINATION ${TALLYO_INSTALL_LIBDIR} COMPONENT image)

# The information file: the version the settings page shows.
configure_file(${CMAKE_SOURCE_DIR}/data/info.json.in ${CMAKE_BINARY_DIR}/info.json @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/info.json DESTINATION ${TALLYO_INSTALL_DATADIR})
install(FILES ${backdrop_sound_files} DESTINATION ${TALLYO_INSTALL_DATADIR}/Backdrop)

# A software centre matches the metadata, the desktop entry and the icon by
# the application's id; the command stays `tallyo`.
set(TALLYO_APP_ID app.tallyo.tallyo)
install(FILES data/${TALLYO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/tallyo-n2n-invite.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES data/app.tallyo.tallyo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/icons/tallyo.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${TALLYO_APP_ID}.svg)
foreach(size ${TALLYO_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/tallyo-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${TALLYO_APP_ID}.png)
endforeach()
# The screenshots the metadata shows, made by scripts/screenshots.
install(DIRECTORY data/screenshots/ DESTINATION ${TALLYO_INSTALL_DATADIR}/screenshots FILES_MATCHING PATTERN "*.png")

# What Debian asks of every package's documentation: the terms it comes
# under and a changelog (compressed, as in a package).
install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The changelog is made from the metadata's list of releases.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -DMETAINFO=${CMAKE_SOURCE_DIR}/data/app.tallyo.tallyo.metainfo.xml
    -DVERSION=${PROJECT_VERSION} -DOUT=${CMAKE_BINARY_DIR}/changelog -P ${CMAKE_SOURCE_DIR}/cmake/Changelog.cmake
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/data/app.tallyo.tallyo.metainfo.xml ${CMAKE_SOURCE_DIR}/cmake/Changelog.cmake)
add_custom_target(tallyo_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES data/copyright ${CMAKE_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tallyo-image-tools COMPONENT image)

# Installed straight into a prefix (not staged for a package, whose own
# scripts do it), the desktop, icon and MIME caches are brought up to date.
# The files they made (none was there before) go into the manifest, so
# `make uninstall` takes them away again.
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "" AND NOT CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
    set(share "${CMAKE_INSTALL_PREFIX}/share")
    set(cached "${share}/applications" "${share}/icons/hicolor" "${share}/mime")
    set(before "")
    set(folders_before "")
    foreach(folder ${cached})
      file(GLOB_RECURSE found LIST_DIRECTORIES false "${folder}/*")
      list(APPEND before ${found})
      file(GLOB_RECURSE found LIST_DIRECTORIES true "${folder}/*")
      list(APPEND folders_before ${found})
    endforeach()
    find_program(update_desktop update-desktop-database)
    find_program(update_icons gtk-update-icon-cache)
    find_program(update_mime update-mime-database)
    if(update_desktop)
      execute_process(COMMAND ${update_desktop} -q "${share}/applications")
    endif()
    if(update_icons AND EXISTS "${share}/icons/hicolor/index.theme")
      execute_process(COMMAND ${update_icons} -q -t -f "${share}/icons/hicolor")
    endif()
    if(update_mime)
      execute_process(COMMAND ${update_mime} "${share}/mime" OUTPUT_QUIET)
    endif()
    foreach(folder ${cached})
      file(GLOB_RECURSE found LIST_DIRECTORIES false "${folder}/*")
      foreach(file ${found})
        list(FIND before "${file}" known)
        if(known EQUAL -1)
          list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
        endif()
      endforeach()
      # The caches' own folders (update-mime-database makes one a media type).
      file(GLOB_RECURSE found LIST_DIRECTORIES true "${folder}/*")
      foreach(made ${found})
        list(FIND folders_before "${made}" known)
        if(known EQUAL -1 AND IS_DIRECTORY "${made}")
          list(APPEND tallyo_made "${made}")
        endif()
      endforeach()
    endforeach()
  endif()
  if(NOT CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
    list(REMOVE_DUPLICATES tallyo_made)
    list(JOIN tallyo_made "\n" made)
    file(WRITE "${tallyo_folders_file}" "${made}\n")
  endif()
]])

# `make uninstall`: what the manifest of the last install lists.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
    -DFOLDERS=${CMAKE_BINARY_DIR}/install_folders.txt -P ${CMAKE_SOURCE_DIR}/cmake/Uninstall.cmake
  COMMENT "Removing what the last install put in place")
