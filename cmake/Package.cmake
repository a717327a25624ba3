# `make package`: a Debian package of the installed layout, made by CPack.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallyo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The tallyo developers <dev@tallyo.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A notch of tools at the top of the screen")
set(CPACK_PACKAGE_DESCRIPTION "tallyo lives at the top centre of the screen as a notch: collapsed it shows
the running task timer, music and short messages; expanded it is a panel of
tools in tabs (tasks and time tracking, reminders, clipboard, shelf, notes,
recording, meetings, messaging, passwords, disk clean-up), with a small cat
beside it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program and its desktop libraries link, as dpkg-shlibdeps
# finds them...
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# ...and the services and data it calls at run time without linking them: the
# keyring, the sound theme and sound server tools, the media framework's
# plugins, the speech model, the fonts, the calendar store, the MIME and icon
# caches. (Kept in step with the README's list.)
set(TALLYO_RUNTIME_DEPENDS
  "gnome-keyring | keepassxc"
  "sound-theme-freedesktop"
  "pulseaudio-utils"
  "gstreamer1.0-plugins-base"
  "gstreamer1.0-plugins-good"
  "gstreamer1.0-plugins-bad"
  "gstreamer1.0-plugins-ugly"
  "gstreamer1.0-libav"
  "gstreamer1.0-pulseaudio"
  "gstreamer1.0-x"
  "pocketsphinx-en-us"
  "fonts-inter"
  "fonts-material-design-icons-iconfont"
  "fonts-noto-color-emoji"
  "evolution-data-server"
  "shared-mime-info"
  "hicolor-icon-theme")
list(JOIN TALLYO_RUNTIME_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tracker, tracker-miner-fs, flatpak, kdeconnect, desktop-file-utils")
# The maintainer scripts only refresh the desktop, icon and MIME caches.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/cmake/debian/postinst ${CMAKE_SOURCE_DIR}/cmake/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
