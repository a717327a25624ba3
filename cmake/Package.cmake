# `make package`: Debian packages of the installed layout, made by CPack: the
# program (tallyo) and its image tools (tallyo-image-tools), whose libvips and
# OpenCV weigh more than the rest of what tallyo needs together.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallyo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The tallyo developers <dev@tallyo.app>")
# Each package's description starts with its own synopsis line (CPack would
# put a package-wide summary before both).
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tallyo image)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# xz on a few cores: the package test makes these packages on every CI run.
set(CPACK_THREADS 4)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tallyo.app)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the program and its desktop libraries link, as dpkg-shlibdeps
# finds them...
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_DEBIAN_TALLYO_PACKAGE_NAME tallyo)
set(CPACK_DEBIAN_TALLYO_DESCRIPTION "notch of tools at the top of the screen
tallyo lives at the top centre of the screen as a notch: collapsed it shows
the running task timer, music and short messages; expanded it is a panel of
tools in tabs (tasks and time tracking, reminders, clipboard, shelf, notes,
recording, meetings, messaging, passwords, disk clean-up), with a small cat
beside it.")
# ...the libraries it opens on first use instead of linking (crypto, PAM, the
# X extensions, Qt's SVG icon engine, without which a theme's SVG-only icons
# draw blank), and the services and data it calls at run time: the keyring,
# the sound theme, the media framework's base plugins,
# the fonts, the MIME and icon caches. (Kept in step with the README's list.)
set(TALLYO_RUNTIME_DEPENDS
  "libssl${TALLYO_OPENSSL_MAJOR}"
  "libpam0g"
  "libxtst6"
  "libxrandr2"
  "libxi6"
  "libxss1"
  "libqt6svg6"
  "gnome-keyring | keepassxc"
  "sound-theme-freedesktop"
  "gstreamer1.0-plugins-base"
  "gstreamer1.0-plugins-good"
  "gstreamer1.0-pulseaudio"
  "gstreamer1.0-x"
  "fonts-inter"
  "fonts-material-design-icons-iconfont"
  "fonts-noto-color-emoji"
  "shared-mime-info"
  "hicolor-icon-theme")
list(JOIN TALLYO_RUNTIME_DEPENDS ", " CPACK_DEBIAN_TALLYO_PACKAGE_DEPENDS)
# What one feature each needs, which says so where it is missing: the
# recording's encoders (bad, ugly, libav) and its screen source on Wayland
# (PipeWire's), the speech model, the calendar store, the file search.
set(CPACK_DEBIAN_TALLYO_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly, gstreamer1.0-libav, gstreamer1.0-pipewire, pocketsphinx-en-us, evolution-data-server, tracker, tracker-miner-fs, fonts-quicksand")
set(CPACK_DEBIAN_TALLYO_PACKAGE_SUGGESTS "tallyo-image-tools (= ${PROJECT_VERSION}), kdeconnect, flatpak")
# No maintainer scripts: dpkg's triggers of desktop-file-utils, the icon
# theme and shared-mime-info bring their caches up to date.

set(CPACK_DEBIAN_IMAGE_PACKAGE_NAME tallyo-image-tools)
set(CPACK_DEBIAN_IMAGE_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_IMAGE_DESCRIPTION "image tools of tallyo's shelf
The shelf's image tools: converting and resizing images, cropping, and taking
a photo's subject out of its background, through libvips and OpenCV.")
set(CPACK_DEBIAN_IMAGE_PACKAGE_DEPENDS "tallyo (= ${PROJECT_VERSION})")
include(CPack)
