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
