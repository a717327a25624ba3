# Where an installation puts each part. Everything the program reads is found
# from its own folder: the desktop libraries through its RUNPATH, the rest in
# ../share/tallyo, so a relocated prefix works and nothing names the build.
include(GNUInstallDirs)
set(TALLYO_INSTALL_LIBDIR lib/tallyo)
set(TALLYO_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/tallyo)

set_target_properties(tallyo PROPERTIES INSTALL_RPATH "$ORIGIN/../${TALLYO_INSTALL_LIBDIR}")
install(TARGETS tallyo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tallyo_desktop tallyo_desktop_image tallyo_desktop_media tallyo_desktop_apps
  LIBRARY DESTINATION ${TALLYO_INSTALL_LIBDIR})

# The information file: the version the settings page shows.
configure_file(${CMAKE_SOURCE_DIR}/data/info.json.in ${CMAKE_BINARY_DIR}/info.json @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/info.json DESTINATION ${TALLYO_INSTALL_DATADIR})
install(FILES ${backdrop_sound_files} DESTINATION ${TALLYO_INSTALL_DATADIR}/Backdrop)

install(FILES data/tallyo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/tallyo-n2n-invite.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES data/app.tallyo.tallyo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/icons/tallyo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${TALLYO_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/tallyo-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tallyo.png)
endforeach()

# Installed straight into a prefix (not staged for a package, whose own
# scripts do it), the desktop, icon and MIME caches are brought up to date.
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "" AND NOT CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
    set(share "${CMAKE_INSTALL_PREFIX}/share")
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
      execute_process(COMMAND ${update_mime} "${share}/mime")
    endif()
  endif()
]])
