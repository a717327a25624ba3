# Removes what an install listed in its manifest (MANIFEST), then those of the
# folders it made (FOLDERS, written by the install) that are left empty, and
# brings the desktop, icon and MIME caches that other programs still use up
# to date again. A folder that was there before the install stays, empty or
# not. What it could not remove (run without the rights to) stays listed in
# the manifest, so running it again with them finishes the work, and it
# fails.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "nothing to uninstall: ${MANIFEST} is missing (install first)")
endif()
file(STRINGS "${MANIFEST}" files)
set(share "")
foreach(file ${files})
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  if(file MATCHES "^(.*)/share/(applications|icons/hicolor|mime)/")
    set(share "${CMAKE_MATCH_1}/share")
  endif()
endforeach()

# Deepest first: in descending order a folder comes before the one it is in.
set(folders "")
if(FOLDERS AND EXISTS "${FOLDERS}")
  file(STRINGS "${FOLDERS}" folders)
endif()
list(SORT folders ORDER DESCENDING)
foreach(folder ${folders})
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(GLOB left "${folder}/*")
    file(GLOB hidden "${folder}/.*")
    if(NOT left AND NOT hidden)
      message(STATUS "Removing ${folder}")
      file(REMOVE_RECURSE "${folder}")
    endif()
  endif()
endforeach()

# A cache is brought up to date where it is still there (one the install did
# not make) or where something is left to list, so a folder that held
# nothing before the install gets no cache of nothing.
if(share)
  file(GLOB_RECURSE entries "${share}/applications/*.desktop" "${share}/applications/mimeinfo.cache")
  file(GLOB types "${share}/mime/packages/*.xml" "${share}/mime/mime.cache")
  find_program(update_desktop update-desktop-database)
  find_program(update_icons gtk-update-icon-cache)
  find_program(update_mime update-mime-database)
  if(update_desktop AND entries)
    execute_process(COMMAND ${update_desktop} -q "${share}/applications")
  endif()
  if(update_icons AND EXISTS "${share}/icons/hicolor/index.theme")
    execute_process(COMMAND ${update_icons} -q -t -f "${share}/icons/hicolor")
  endif()
  if(update_mime AND types)
    execute_process(COMMAND ${update_mime} "${share}/mime")
  endif()
endif()
# What is left once the caches are brought up to date (which rewrites them).
set(kept "")
foreach(file ${files})
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    list(APPEND kept "${file}")
  endif()
endforeach()
if(kept)
  # The manifest keeps what is left; where it cannot be rewritten (an
  # install as root wrote it) it stays whole, which lists that too.
  list(JOIN kept "\n" text)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E touch "${MANIFEST}.left" RESULT_VARIABLE cannot
                  OUTPUT_QUIET ERROR_QUIET)
  if(NOT cannot)
    file(WRITE "${MANIFEST}.left" "${text}\n")
    file(RENAME "${MANIFEST}.left" "${MANIFEST}" RESULT cannot)
    file(REMOVE "${MANIFEST}.left")
  endif()
  list(LENGTH kept count)
  message(FATAL_ERROR "could not remove ${count} of the installed files (no right to?); they stay "
          "listed in ${MANIFEST}: run the uninstall again with the rights to remove them "
          "(sudo make uninstall)")
endif()
file(REMOVE "${MANIFEST}")
if(FOLDERS)
  file(REMOVE "${FOLDERS}")
endif()
